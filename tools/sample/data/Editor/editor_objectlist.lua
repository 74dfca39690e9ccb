-- Placing and removing objects in the editor.

function placetile() end
function placetile_table() end
function removetile() end
function copytile() end
function flood_fill() end
function editor_pickobj() end
function editor_autopick() end
function editor_drawline() end
function grid_3d() end
