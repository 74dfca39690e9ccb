-- The map cursor: the sample's map is entered through its level icons, so
-- there is no cursor unit to move.

function mapcursor_tofront() end
function mapcursor_setonlevel() end
function mapcursor_load() end
function mapcursor_hardset() end
function mapcursor_enter() end
