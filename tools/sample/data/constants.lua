-- The tiles of the sample's levels: the tileset position a level's map
-- stores, the unit it becomes (an object type's authored name, as the game
-- creates it by name), the sprite it shows, its palette cell and its layer
-- value (a higher one is drawn in front).
sample_tiles = {
    ["1,0"] = { kind = "wall", type = "object001", sprite = "wall", colour = { 3, 0 }, layer = 1 },
    ["2,0"] = { kind = "player", type = "object002", sprite = "player", colour = { 3, 1 }, layer = 4 },
    ["3,0"] = { kind = "goal", type = "object000", sprite = "goal", colour = { 3, 2 }, layer = 2 },
    ["4,0"] = { kind = "block", type = "object003", sprite = "block", colour = { 5, 1 }, layer = 3 },
    ["5,0"] = { kind = "hole", type = "object004", sprite = "hole", colour = { 6, 0 }, layer = 1 },
    -- The map's gate: bars of their own colour until its levels are won.
    ["6,0"] = { kind = "gate", type = "object005", sprite = "gate", colour = { 4, 2 }, layer = 1 },
}
-- A hole a block was pushed into: floor again, drawn in its own colour.
sample_filled = { sprite = "filled", colour = { 2, 0 } }

-- Move commands: the direction words and numbers "command" accepts, as
-- cell steps (0 right, 1 up, 2 left, 3 down).
sample_directions = {
    right = { 1, 0 }, up = { 0, -1 }, left = { -1, 0 }, down = { 0, 1 },
    [0] = { 1, 0 }, [1] = { 0, -1 }, [2] = { -1, 0 }, [3] = { 0, 1 },
}

-- The interface colours the game asks for, as palette cells (column, row).
sample_uicolours = {
    background = { 0, 0 },
    backparticles = { 1, 0 },
    menu_background = { 1, 0 },
    edge = { 2, 0 },
    intro = { 4, 0 },
    dash = { 3, 0 },
    presents = { 3, 0 },
    default = { 4, 0 },
    -- The editor's and the menus' buttons keep the colours they are drawn
    -- in (white leaves them so), whenever the game colours them anew.
    editorui = { 6, 4 },
}

-- The levels each level of the map needs won before its icon opens.
sample_levelneeds = {
    ["1level"] = {},
    ["2level"] = { "1level" },
    ["3level"] = { "2level" },
    ["4level"] = { "2level" },
    ["5level"] = { "3level", "4level" },
    ["6level"] = { "5level" },
}

-- The levels the map's gate needs won before it opens.
sample_gateneeds = { "1level", "2level", "3level" }
