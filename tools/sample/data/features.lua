-- Special features: the main menu's "continue", for a player with a save.
--
-- A level started records its world and slot in the settings file's
-- [savegame] (one the editor plays does not); while a save is recorded the main menu starts with
-- "continue", and the box beside it shows the world's icon and, from
-- "continuetext", one custom text naming the slot.

sample_hooks = sample_hooks or {}

local function saved_world()
    local world = KS_read("settings", "savegame", "world")
    return type(world) == "string" and world or ""
end

-- The main menu's rows are kept in step with the save while the main menu
-- is not open, so the rows the cursor walks are the buttons shown.
local function keep_continue_row()
    local main = sample.menus and sample.menus.main
    if main == nil or (sample.currentmenu and sample.currentmenu() == "main") then return end
    local has = main.rows[1] == "continue"
    local wants = saved_world() ~= ""
    if wants and not has then table.insert(main.rows, 1, "continue") end
    if has and not wants then table.remove(main.rows, 1) end
end

-- Other files hook the same tick: run theirs too.
local earlier_always = sample_hooks.always
sample_hooks.always = function(...)
    if earlier_always ~= nil then earlier_always(...) end
    keep_continue_row()
end

sample_hooks.level_start = function()
    if sample.editorplay() then return end
    local general2 = sample.object(sample.objects and sample.objects.general2)
    local slot = general2 ~= nil and general2.values[23] or 0
    KS_store("settings", "savegame", "world", sample.world or "tuvo")
    KS_store("settings", "savegame", "slot", tostring(math.floor(slot)))
end

-- The box's text: the slot's name, or its number when it has none, in the
-- palette's light cell, right of the icon. Motion is taken as started
-- (value G), so values H and I stay the offsets from the box.
function continuetext(box, icon)
    local b = sample.object(box)
    local text = sample.object(KS_create("Hud_customtext"))
    if b == nil or text == nil then return end
    local name = b.strings[2]
    if name == nil or name == "" then
        name = langtext("slot") .. " " .. math.floor(b.values[2] + 1)
    end
    text.strings[1] = name
    text.strings[2] = "ContinueText"
    text.values[4] = 16           -- D: size
    text.values[7] = 1            -- G: no start position to take
    text.values[8] = 44           -- H: x offset from the box
    text.values[9] = 10           -- I: y offset
    text.values[12] = 4           -- L, M: palette cell (4, 0)
    text.values[13] = 0
    sample.log("continue", b.strings[1], name)
end
