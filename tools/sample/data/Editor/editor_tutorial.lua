-- The editor's tutorial: none in the sample. The start menu offers it on
-- the first visit; the offer goes straight back to the start menu.

function tutorial_start(kind)
    if kind == "intro" then changemenu("editor_start") end
end
function tutorial_buttonpress() end
dofile("Data/Editor/editor_maps.lua")
