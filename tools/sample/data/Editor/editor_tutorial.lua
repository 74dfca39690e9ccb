-- The editor's tutorials: none in the sample. The start menu offers the
-- introduction on the first visit, and the help page offers all ten; each
-- goes straight back to the start menu.

function tutorial_start(kind)
    sample.log("tutorial", tostring(kind))
    changemenu("editor_start")
end
function tutorial_buttonpress() end
dofile("Data/Editor/editor_maps.lua")
