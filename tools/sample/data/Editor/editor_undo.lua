-- The editor's undo: the sample keeps the game's own.

-- The canvas's quick controls live in a file of their own.
dofile("Data/Editor/editor_quick.lua")
