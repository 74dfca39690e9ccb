-- The map cursor: the player unit walks the map; confirm on an open
-- level's icon enters that level.

function mapcursor_tofront() end
function mapcursor_setonlevel() end
function mapcursor_hardset() end
function mapcursor_idle() end
function mapcursor_levelstart() end
function mapcursor_displayname() end
function revealpaths() end

-- The map's unlock, map-clear and gate sequences: the sample's icons open
-- as they are drawn, so each sequence ends at once (values R, S and T of
-- the holder the game passes back to 0), and so does the hold on play the
-- game puts on while one runs (value S of the general data holder).
local function endsequence(handle)
    local holder = sample.object(handle)
    if holder == nil then return end
    holder.values[18], holder.values[19], holder.values[20] = 0, 0, 0
    local general = sample.object(sample.objects.general)
    if general ~= nil then general.values[19] = 0 end
    sample.refreshicons()
end
function unlockeffect(handle) endsequence(handle) end
function mapunlock(handle) endsequence(handle) end

-- Confirm on the map: the player on an open level's icon walks into it;
-- on a cell of two open icons the chooser asks which.
function mapcursor_enter(vars)
    local player = sample.unit_of("player")
    local holder = sample.object(vars)
    if player == nil or holder == nil then return end
    local open = {}
    for _, icon in ipairs(sample.icons_at(player.x, player.y)) do
        if (icon.state or 0) >= 2 then open[#open + 1] = icon end
    end
    if #open == 0 then return end
    if #open > 1 then
        sample.choose(open)
        return
    end
    holder.values[1] = open[1].handle
    KS_loop("enterlevel", 1)
end

-- The chooser "enterlevel_multiple": a "return" row, then one row per
-- level, its text the row's index twice (the entry and the number the game
-- copies for it). The game moves the cursor and closes the chooser; when it
-- enters a level it clears the map sequence's timer, which the chooser
-- set, and calls "closemenu" just before its level entry, so the number is
-- turned into the icon's handle there. Its rows go with the next tick.
function sample.choose(icons)
    submenu("enterlevel_multiple")
    local rows = { "return" }
    for n = 1, #icons do rows[#rows + 1] = n .. "," .. n end
    local top = 240 - 25 * #rows
    for row, text in ipairs(rows) do
        local obj = sample.object(KS_create("Editor_editorbutton"))
        if obj ~= nil then
            obj.x, obj.y = 427, top + 50 * (row - 1)
            obj.strings[1], obj.strings[2] = text, "MultipleLevels"
            -- Its caption: "return" or the name of the level it enters.
            local icon = icons[row - 1]
            obj.strings[5] = langtext(icon ~= nil and icon.file or text)
            obj.strings[6] = ""
            sample.fitcaption(obj)
            obj.flags[19] = true
            obj.visible = true
        end
    end
    local editor2 = sample.object(sample.menu and sample.menu.editor2)
    if editor2 ~= nil then editor2.values[5] = #icons end
    local general2 = sample.object(sample.objects.general2)
    if general2 ~= nil then general2.values[19] = 1 end
    sample.chooser = icons
    sample.log("chooser", #icons)
end

local menu_closemenu = closemenu
function closemenu()
    local general2 = sample.object(sample.objects.general2)
    local vars = sample.object(sample.objects.vars)
    if sample.chooser and sample.currentmenu() == "enterlevel_multiple" and general2 ~= nil
        and vars ~= nil then
        local icon = general2.values[19] == 0 and sample.chooser[vars.values[1]] or nil
        vars.values[1] = icon ~= nil and icon.handle or 0
        general2.values[19] = 0
    end
    menu_closemenu()
end

function sample.map_tick()
    if sample.chooser and sample.currentmenu() ~= "enterlevel_multiple" then
        KS_delete("MultipleLevels")
        sample.chooser = nil
    end
end

-- Back on the map after a level: the player stands on that level's icon.
-- The level just left is string 1 of the second general holder; the
-- placement is logged. A new game's intro or the ending may begin.
function mapcursor_load()
    local general2 = sample.object(sample.objects.general2)
    local player = sample.unit_of("player")
    if general2 ~= nil and player ~= nil and sample.onmap() then
        for _, icon in ipairs(sample.icons) do
            if icon.file == general2.strings[1] and icon.file ~= "" then
                sample.place(player, icon.x, icon.y)
            end
        end
    end
    if sample.onmap() then
        sample.place_counters()
        sample.showgates()
        if general2 ~= nil and general2.strings[1] ~= "" then sample.prize_from(general2.strings[1]) end
    end
    sample.numberlevel()
    sample.log("level", sample.levelname(), "units", #sample.units, "icons", #sample.icons,
               "player", sample.playercell())
    sample.story_on_map()
end

-- The top row of a level's title (string 6 of the general data holder;
-- string 7 is the language's code): "Level" and the number of its file,
-- none on the map.
function sample.numberlevel()
    local general = sample.object(sample.objects.general)
    if general == nil then return end
    local number = sample.levelname():match("^(%d+)level$")
    general.strings[7] = (number ~= nil and not sample.onmap())
        and langtext("levelnumber") .. " " .. number or ""
end

-- The map screen's calls the sample has nothing of its own for: no undo
-- hint, no level-tree fix-ups.
function undotooltip() end
function collapseleveltree() end
function hack_tuvo_world_langtext() return "" end
function rebuildleveltree() end
