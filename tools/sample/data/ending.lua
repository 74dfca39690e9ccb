-- The story around the puzzles: a short intro on the map when a new game
-- begins, and the ending on the map once every puzzle is won. The game
-- scatters and settles the units, fades the sounds and grows the flowers;
-- these scripts only step the stages on and count their ticks (values E
-- and B of the ending holder for the intro, A and B for the ending).

sample.story = sample.story or {}

-- Values of the game's ending holder, by letter.
local STAGE, TICKS, INTRO = 1, 2, 5

local function holder_of(handle)
    local holder = sample.object(handle)
    if holder ~= nil then sample.story.holder = handle end
    return holder
end

-- A new game plays the intro once: the first start, or a new slot whose
-- player said yes to it (the slot's "intro" is 0 then, 1 after a no). It is
-- marked as seen when it begins, so a restart of the map does not play it
-- again.
function sample.wants_intro()
    return KS_read("save", "tuvo", "introseen") ~= "1" and KS_read("save", "tuvo", "intro") ~= "1"
end

-- Every puzzle of the map won.
function sample.all_won()
    for file in pairs(sample_levelneeds) do
        if not sample.done(file) then return false end
    end
    return true
end

-- Called as a map is built: the intro for a new game, the ending once all
-- is won (the slot's "end" mark, set by the game, keeps it to once). A map
-- played from the editor is no game of the player's: it has neither.
function sample.story_on_map()
    if not sample.onmap() or sample.editorplay() then return end
    if sample.all_won() and KS_read("save", "tuvo", "end") ~= "1" then
        sample.log("ending", 1)
        KS_end(0, 0)
    elseif sample.wants_intro() then
        KS_store("save", "tuvo", "introseen", "1")
        sample.log("intro", 1)
        KS_intro()
    end
end

-- The intro's stages: 2 the units drift (the game calls "dointro" each
-- tick of it), 6 the soot fades, 7 the units settle and the hints pop up;
-- then play begins. Stage 6 starts late so the game's clearing of the soot
-- at its tick 100 comes soon.
local intro_ticks = { [2] = 240, [6] = 100, [7] = 150 }
local intro_next = { [2] = 6, [6] = 7 }
local intro_from = { [6] = 80, [7] = 0 }

-- Every unit and map icon exactly on its cell, where a load puts them: the
-- game eases the scattered units home only to within a few pixels.
local function settle()
    local size = sample.cell_size()
    local left, top = math.floor(sample.room.x or 0), math.floor(sample.room.y or 0)
    local function home(handle, x, y)
        local obj = sample.object(handle)
        if obj ~= nil then
            obj.x = math.floor(left + x * size + size * 0.5)
            obj.y = math.floor(top + y * size + size * 0.5)
        end
    end
    for _, unit in ipairs(sample.units) do home(unit.handle, unit.x, unit.y) end
    for _, icon in ipairs(sample.icons) do home(icon.handle, icon.x, icon.y) end
end

local function intro_step(holder)
    local stage, ticks = holder.values[INTRO], holder.values[TICKS] + 1
    local last = intro_ticks[stage]
    if last == nil then return end
    if ticks <= last then
        holder.values[TICKS] = ticks
        return
    end
    local after = intro_next[stage]
    if after == nil then
        -- The end: play is free again and the units show their colours.
        holder.values[INTRO], holder.values[TICKS] = 0, 0
        local general = sample.object(sample.objects.general)
        if general ~= nil then general.values[19] = 0 end
        updateallcolours()
        -- The scatter kept its anchors in the units' values, over the map
        -- icons' states among them, and left the units near their cells:
        -- all is set again as a fresh load of the map sets it.
        settle()
        if sample.onmap() then
            sample.refreshicons()
            KS_updatelevelcolours()
        end
        sample.log("intro", "done")
        return
    end
    holder.values[INTRO], holder.values[TICKS] = after, intro_from[after]
    sample.log("intro", after)
end

function dointro(handle)
    local holder = holder_of(handle)
    if holder ~= nil then intro_step(holder) end
end

-- The ending's stages and the ticks each runs, from a first tick that
-- comes just before the game's own moments in it: the ending loop starts at
-- 204 of stage 1; prizes leave the counter from 180 of stage 2; the flower
-- file is read at 5 of stage 3, the flowers sparkle to 120 and the sprouts
-- count down from 200; stage 4 brings the music back, 5 rolls the credits
-- and 6 holds them.
local ending_steps = {
    { from = 200, to = 232 },
    { from = 176, to = 200 },
    { from = 0, to = 215 },
    { from = 0, to = 40 },
    { from = 0, to = 90 },
    { from = 0 },
}

-- The ending's title: its letters' size, the plate's drawn width and the
-- margin kept either side of the words.
THEEND_SIZE, THEEND_PLATE, THEEND_MARGIN = 24, 192, 24

local function ending_begins(stage)
    sample.log("ending", stage)
    if stage == 3 then
        -- The flower the sprouts of the flower file grow from, and the title.
        local flower = sample.object(KS_create("Flower_center"))
        if flower ~= nil then
            flower.x, flower.y, flower.visible = 427, 300, true
            flower.strings[2] = "endingflower"
        end
        -- The title on its dark plate, which keeps it readable over the
        -- map's walls and floor: the language file's words, in the gold of
        -- palette cell (4, 1), the plate as wide as they need. The game's
        -- title object stays for the moments it times, its picture clear.
        local word = langtext("theend")
        local wide = tonumber(KS_gettextwidth(word, THEEND_SIZE)) or 0
        local plate = sample.object(KS_create("Ending_theend_back"))
        if plate ~= nil then
            plate.x, plate.y, plate.visible = 427, 200, true
            plate.scaleX = math.max(1, (wide + 2 * THEEND_MARGIN) / THEEND_PLATE)
        end
        local title = sample.object(KS_create("Ending_theend"))
        if title ~= nil then
            title.x, title.y, title.visible = 427, 200, true
        end
        local text = sample.object(KS_create("Hud_customtext"))
        if text ~= nil then
            text.x, text.y = 427, 200
            text.strings[1] = word
            text.strings[2] = "main"      -- gone with the credits
            -- An effect of its own name keeps the ending's drift, which
            -- scatters the letters of effectless texts, off the title.
            text.strings[3] = "still"
            text.values[2] = 1            -- B: centred on its place
            text.values[4] = THEEND_SIZE  -- D: size
            text.values[12], text.values[13] = 4, 1
            sample.log("theend", word)
        end
    elseif stage == 5 then
        local credits = sample.object(KS_create("Ending_credits"))
        if credits ~= nil then
            -- In the second layer, in front of the map's units and the
            -- player, who goes to the front of the first each tick.
            credits.layer = 2
            credits.x, credits.y, credits.visible = 427, 480, true
        end
    end
end

function ending(handle)
    local holder = holder_of(handle)
    if holder == nil then return end
    local stage = holder.values[STAGE]
    local step = ending_steps[stage]
    if step == nil then return end
    local ticks = math.max(holder.values[TICKS], step.from) + 1
    if step.to ~= nil and ticks > step.to then
        stage = stage + 1
        ticks = ending_steps[stage].from
        ending_begins(stage)
    end
    holder.values[STAGE], holder.values[TICKS] = stage, ticks
end

-- The intro's later stages have no call of their own: the game's per-tick
-- hook steps them (and lets the map tidy its chooser).
sample_hooks = sample_hooks or {}
local earlier_always = sample_hooks.always
sample_hooks.always = function(...)
    if earlier_always ~= nil then earlier_always(...) end
    sample.map_tick()
    local holder = sample.story.holder and sample.object(sample.story.holder)
    if holder ~= nil and holder.values[INTRO] > 2 then intro_step(holder) end
end

-- The colours the intro's settling gave every unit go back to its kind's.
function updateallcolours()
    for _, unit in ipairs(sample.units) do
        local tile = sample.tile_of_kind(unit.kind)
        if tile ~= nil and sample.object(unit.handle) ~= nil then
            KS_setcolour(unit.handle, tile.colour[1], tile.colour[2])
        end
    end
end

function customending_win() end
function allisdone() end
function clearletters() end
function writetext() end
function particles() end
