-- Worlds, maps and the levels on them.

-- Folder of a level's palettes: 1 the game's, 0 the current world's.
function getpath(root)
    if root == 0 and sample.world ~= nil then
        return "Data\\Worlds\\" .. sample.world .. "\\"
    end
    return "Data\\"
end

-- The world whose game is loaded (string 2 of the general data holder):
-- the main world or a level pack.
function worldinit()
    local general = sample.object(sample.objects.general)
    local world = general ~= nil and general.strings[2] or nil
    sample.world = (type(world) == "string" and world ~= "") and world or "tuvo"
end

-- The level a world's game begins on: the main world's map, or the one a
-- level pack's world_data.txt names ([general] "firstlevel", else its
-- start map "start"). A pack that names neither is told so and gets the
-- main world's map, which the level load then reports missing.
local function world_first_level(general)
    local world = general ~= nil and general.strings[2] or nil
    if world == nil or world == "" or world == general.strings[9] then
        return "106level"
    end
    for _, key in ipairs({ "firstlevel", "start" }) do
        local name = KS_read("world", "general", key)
        if type(name) == "string" and name ~= "" then return name end
    end
    sample.log("world", world .. " names no first level")
    return "106level"
end

-- A new game starts on the map: it becomes the level the game builds.
function firstlevel()
    local general = sample.object(sample.objects.general)
    local first = world_first_level(general)
    if general ~= nil then
        general.strings[3] = first
        -- The main game's slot is started: the game opens it at once next
        -- time rather than asking about the intro, whose answer starts over.
        local world = general.strings[2]
        if world ~= nil and world == general.strings[9] and
            (tonumber(KS_read("save", world, "0level")) or 0) <= 0 then
            KS_store("save", world, "0level", "3")
        end
    end
    return first
end

-- Leaving a level: the named one becomes the level the game builds next
-- (string 2 of the general data holder), and the one just left is the
-- answer, so the map's cursor can stand on its icon again.
local function leave_for(name)
    local general = sample.object(sample.objects.general)
    if general == nil then return "" end
    local left = general.strings[3] or ""
    general.strings[3] = name
    return left
end

-- The map the sample's puzzles belong to: leaving one goes back to it.
function uplevel()
    return leave_for("106level")
end

function changelevel(name)
    if type(name) ~= "string" or name == "" then name = "106level" end
    return leave_for(name)
end

function handlecustomparent(name)
    if type(name) ~= "string" or name == "" or name == "<win>" then name = "106level" end
    return leave_for(name)
end

-- Entering a level from the map: it becomes the level the game builds next
-- (string 2 of the general data holder), and the map it is entered from is
-- the area its win counts for (string 4, the prize key).
function sublevel(name)
    local general = sample.object(sample.objects.general)
    if general ~= nil and type(name) == "string" and name ~= "" then
        general.strings[5] = general.strings[3]
        general.strings[3] = name
    end
end
function storeleveltree() end
function getlevelsurrounds() return "" end
function getleveltree() return "106level" end
function getleveltree_id() return "" end
function refreshleveltree() end
function checkmaplevel() end
function unlocklevels() sample.refreshicons() end
function hiddendata() end
function loadlevelcompletion() sample.refreshicons() end
function loadpathgate() end
function addpath() end
function addspecial() end
function handlespecial() end
function createcobjectlist() end
function createobjectpalette() end
function loadcustomobjects() end
function setfixedrandom() end
function levelborder() end
function specialroomscale() end
function handleconvertedlevels() end
function getlevelcopyname(name) return name end

local next_id = 0
function newid()
    next_id = next_id + 1
    return next_id
end

-- The room's size and place on screen, after each level load.
function updateroomsize(tile, width, height)
    sample.room.tile, sample.room.width, sample.room.height = tile, width, height
end

function updatescreen(x, y)
    sample.room.x, sample.room.y = x, y
    -- Each layout of a room ends with its covers (colours.lua).
    sample.colourcovers()
end

-- A sign or a gate on a map: the sample has neither.
function displaysigntext() return false end
function gateindicatorcheck() return false end

-- The map: its level icons are units of their own. An icon is done (state
-- 3) once its level is won, open (2) once every level it needs is won, and
-- hidden (0) until then; a hidden icon blocks the map's path, so winning a
-- level opens the way on to the next.
sample.icons = sample.icons or {}

function sample.onmap()
    return KS_read("level", "general", "leveltype") == "1"
end

function sample.done(file)
    return KS_read("save", sample.world or "tuvo", file) == "3"
end

function sample.iconstate(file)
    if sample.done(file) then return 3 end
    for _, need in ipairs(sample_levelneeds[file] or {}) do
        if not sample.done(need) then return 0 end
    end
    return 2
end

-- A level icon's layer value (O) below the player's, so the player stands
-- in front of the icon it stands on: the icon is where it enters the level.
local ICON_LAYER = 3

-- Its number and the style of its label (values M and N), which the map's
-- intro overwrites with the anchors of its scatter, are kept as the load
-- gives them and put back with its state.
local ICON_NUMBER, ICON_STYLE = 13, 14

function sample.addicon(handle, obj)
    local icon = { handle = handle, x = obj.values[4], y = obj.values[5],
                   file = obj.strings[4], epoch = sample.epoch,
                   number = obj.values[ICON_NUMBER], style = obj.values[ICON_STYLE] }
    sample.icons[#sample.icons + 1] = icon
    sample.showicon(icon)
end

function sample.showicon(icon)
    local obj = sample.object(icon.handle)
    if obj == nil then return end
    icon.state = sample.iconstate(icon.file)
    obj.values[12] = icon.state
    obj.values[ICON_NUMBER], obj.values[ICON_STYLE] = icon.number, icon.style
    obj.values[15] = ICON_LAYER
    obj.visible = icon.state > 0
end

function sample.refreshicons()
    for _, icon in ipairs(sample.icons) do sample.showicon(icon) end
end

-- The game puts an icon's number label in front of everything the draw
-- order sorts by layer value on the icon's layer, the player among them.
-- On a map the player stands in front of the label too: its layer value
-- is one the draw order leaves alone, and each tick, before the draw
-- order runs, it goes to the front of its layer.
local UNSORTED = 31

function sample.frontplayer()
    if #sample.icons == 0 then return end
    local player = sample.unit_of("player")
    local obj = player and sample.object(player.handle)
    if obj == nil then return end
    obj.values[15] = UNSORTED
    obj.moveToFront()
end

sample_hooks = sample_hooks or {}
local earlier_always = sample_hooks.always
sample_hooks.always = function(...)
    if earlier_always ~= nil then earlier_always(...) end
    sample.frontplayer()
end

function sample.icon_at(x, y)
    for _, icon in ipairs(sample.icons) do
        if icon.x == x and icon.y == y then return icon end
    end
    return nil
end

-- Every icon of a cell (the chooser's cell holds two).
function sample.icons_at(x, y)
    local found = {}
    for _, icon in ipairs(sample.icons) do
        if icon.x == x and icon.y == y then found[#found + 1] = icon end
    end
    return found
end

-- A level not open yet stands in the way, and so does a closed gate.
function sample.icon_blocks(x, y)
    local icon = sample.icon_at(x, y)
    if icon ~= nil and (icon.state or 0) < 2 then return true end
    local gate = sample.unit_at(x, y, "gate")
    return gate ~= nil and not gate.open
end

-- The map's gate opens once its levels are won. Value L below -1 asks the
-- game for the gate sequence: it calls "getgates", then "gateunlock" every
-- tick until the sequence ends; the slot remembers the open gate, so it
-- opens once.
local GATE_TICKS = 40

function sample.gate_ready()
    for _, need in ipairs(sample_gateneeds) do
        if not sample.done(need) then return false end
    end
    return true
end

function sample.showgates()
    local opened = (sample.editorplay() and sample.gateopened) or KS_read("save", sample.world or "tuvo", "gate") == "1"
    for _, unit in ipairs(sample.units) do
        local obj = unit.kind == "gate" and sample.object(unit.handle) or nil
        if obj ~= nil then
            unit.open = opened
            obj.visible = not opened
            obj.values[12] = (not opened and sample.gate_ready()) and -2 or 0
        end
    end
end

function getgates()
    sample.log("gate", "opening")
end

function gateunlock(handle)
    local holder = sample.object(handle)
    if holder == nil then return end
    holder.values[19] = holder.values[19] + 1
    if holder.values[19] < GATE_TICKS then return end
    -- A play of the editor's opens the gate for the editor's plays alone.
    if sample.editorplay() then
        sample.gateopened = true
    else
        KS_store("save", sample.world or "tuvo", "gate", "1")
    end
    sample.showgates()
    holder.values[18], holder.values[19] = 0, 0
    sample.log("gate", "open")
end

-- Back on the map after a win: a prize leaves the won level's icon and
-- flies to the counter (the game steers it), once per level.
function sample.prize_from(file)
    local world = sample.world or "tuvo"
    if not sample.done(file) or KS_read("save", world, file .. "_prized") == "1" then return end
    for _, icon in ipairs(sample.icons) do
        local obj = icon.file == file and sample.object(icon.handle) or nil
        if obj ~= nil then
            local prize = sample.object(KS_create("Prize"))
            if prize ~= nil then
                -- In the counters' layer (the second): only objects of one
                -- layer meet.
                prize.layer = 2
                prize.x, prize.y, prize.direction = obj.x, obj.y, 0
                prize.values[1], prize.values[4], prize.values[5] = 1, obj.x, obj.y
                prize.scale = 0.2
                if not sample.editorplay() then
                    KS_store("save", world, file .. "_prized", "1")
                end
                sample.log("prize", file)
            end
            return
        end
    end
end

-- The counters' icons along the top right: the game keeps each at the
-- frame's width less its value B times a cell, so B names its place from
-- the right edge. The icons are drawn round their middles, so at the edge
-- itself (B 0) half of each would lie outside the picture, and with it the
-- end of its count; one cell in, they stand whole.
local COUNTER_ICONS = { Hud_prize = true, Hud_clear = true, Hud_bonus = true }
local COUNTER_PLACE = 2 -- value B

-- The clears counter's count alone says nothing of what it counts: the
-- language file's word for it stands left of the count, its right end
-- clear of two digits, on the icon's row, in the palette's light cell.
local FRAME_WIDTH, CELL = 854, 24
local CLEARS_WORD_RIGHT, CLEARS_WORD_SIZE = FRAME_WIDTH - 3 * CELL - 4, 16

function sample.clearsword(icon)
    KS_delete("clearsword")
    local text = sample.object(KS_create("Hud_customtext"))
    if text == nil then return end
    local word = langtext("clearscount")
    text.strings[1] = word
    text.strings[2] = "clearsword"
    text.values[4] = CLEARS_WORD_SIZE -- D: size
    text.values[12] = 4               -- L, M: palette cell (4, 0)
    text.values[13] = 0
    local wide = tonumber(KS_gettextwidth(word, CLEARS_WORD_SIZE)) or 0
    text.x, text.y = CLEARS_WORD_RIGHT - math.floor(wide), icon.y - CLEARS_WORD_SIZE // 2
    sample.log("clearsword", word)
end

function sample.place_counters()
    for _, handle in ipairs(KS_findspecial("") or {}) do
        local obj = sample.object(handle)
        if obj ~= nil and COUNTER_ICONS[obj.className] then
            obj.values[COUNTER_PLACE] = 1
            if obj.className == "Hud_clear" then sample.clearsword(obj) end
        end
    end
end

-- A prize reached its counter, which the game has read again.
function prizeget()
    sample.prizes_counted = (sample.prizes_counted or 0) + 1
    sample.log("prize", "counted")
end

-- The world's levels are all open to the map's own rules above.
function openlevels() end
