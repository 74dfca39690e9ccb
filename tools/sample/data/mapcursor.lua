-- The map cursor: the player unit walks the map; confirm on an open
-- level's icon enters that level.

function mapcursor_tofront() end
function mapcursor_setonlevel() end
function mapcursor_hardset() end
function mapcursor_idle() end
function mapcursor_levelstart() end
function mapcursor_displayname() end
function revealpaths() end
function getgates() end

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
function gateunlock(handle) endsequence(handle) end

-- Confirm on the map: the player on an open level's icon walks into it.
function mapcursor_enter(vars)
    local player = sample.unit_of("player")
    local holder = sample.object(vars)
    if player == nil or holder == nil then return end
    local icon = sample.icon_at(player.x, player.y)
    if icon == nil or (icon.state or 0) < 2 then return end
    holder.values[1] = icon.handle
    KS_loop("enterlevel", 1)
end

-- Back on the map after a level: the player stands on that level's icon.
-- The level just left is string 1 of the second general holder; the
-- placement is logged.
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
    sample.log("level", sample.levelname(), "units", #sample.units, "icons", #sample.icons,
               "player", sample.playercell())
end

-- The map screen's calls the sample has nothing of its own for: no undo
-- hint, no level-tree fix-ups.
function undotooltip() end
function collapseleveltree() end
function hack_tuvo_world_langtext() return "" end
function rebuildleveltree() end
