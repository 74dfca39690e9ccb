-- The map cursor: the sample's map is entered through its level icons, so
-- there is no cursor unit to move.

function mapcursor_tofront() end
function mapcursor_setonlevel() end
function mapcursor_load() end
function mapcursor_hardset() end
function mapcursor_enter() end

-- The map screen's calls: the sample's map has no cursor, unlock sequence,
-- gates, tree fix-ups or undo hint of its own.
function mapcursor_levelstart() end
function mapcursor_displayname() end
function mapcursor_idle() end
function revealpaths() end
function unlockeffect() end
function mapunlock() end
function getgates() end
function gateunlock() end
function undotooltip() end
function collapseleveltree() end
function hack_tuvo_world_langtext() return "" end
function rebuildleveltree() end
