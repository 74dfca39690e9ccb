-- Placing and removing objects in the editor: an object is a unit of the
-- sample's rules, named by its kind ("wall") or, from a level's map, by its
-- object type; it stands on its cell as a level object of the grid (value A
-- 3, cell D and E, layer I), and the level's map holds its tile.

local function search_tile(name)
    for key, tile in pairs(sample_tiles) do
        if tile.kind == name or tile.type == name then return key, tile end
    end
    return nil
end

-- The tile a unit's kind or object type names, with its key in
-- sample_tiles. A map's load asks once per cell: the answer found is kept
-- by name, and taken again while sample_tiles still holds it under its key.
local tile_keys = {}
function sample.tileof(name)
    local key = tile_keys[name]
    local tile = key ~= nil and sample_tiles[key] or nil
    if tile ~= nil and (tile.kind == name or tile.type == name) then return key, tile end
    key, tile = search_tile(name)
    if name ~= nil then tile_keys[name] = key end
    return key, tile
end
local tile_of = sample.tileof

local function layer_of(layer)
    if sample.objects.tilemap == nil then return nil end
    return TileMap.new(sample.objects.tilemap)[math.floor(layer or 0)]
end

-- The handle of the unit placed last on each cell, by sample.unitkey: a
-- hint for finding a unit without asking the game to search the level
-- (sample.unitat checks it against the unit itself).
sample.unithandles = sample.unithandles or {}
function sample.unitkey(x, y, layer) return (math.floor(layer) * 1024 + y) * 1024 + x end

-- The unit of the type on a cell of a layer, or nil.
function sample.unitat(type, x, y, layer)
    local handle = sample.unithandles[sample.unitkey(x, y, layer)]
    local obj = handle ~= nil and sample.object(handle) or nil
    if obj ~= nil and obj.values[1] == 3 and obj.values[4] == x and obj.values[5] == y
        and obj.values[9] == layer and obj.className == type then
        return handle
    end
    handle = KS_findunit_editor(type, x, y, layer)
    return handle ~= nil and handle ~= 0 and handle or nil
end

-- Brushes that place something else than a unit, by name: each is called
-- with placetile's arguments after the name instead of the unit's
-- placement.
sample.placers = {}

-- Loading a level passes true last: its map has the tile already.
function placetile(name, x, y, layer, facing, loading, ...)
    local placer = sample.placers[name]
    if placer ~= nil then return placer(x, y, layer, facing, loading, ...) end
    local key, tile = tile_of(name)
    if tile == nil then return end
    -- A level object of the grid on its cell, shown: made without a proxy,
    -- which a map's load of 100,000 cells would make one a unit.
    local room = sample.room
    local handle = KS_create(tile.type, math.floor(room.x + (x + 0.5) * room.tile),
                             math.floor(room.y + (y + 0.5) * room.tile), x, y, layer)
    if handle == nil then return end
    sample.unithandles[sample.unitkey(x, y, layer)] = handle
    -- The sprite chosen for the unit, if one was: the type shows one.
    sample.loadunitsprite(handle, tile.kind)
    KS_setcolour(handle, tile.colour[1], tile.colour[2])
    if loading ~= true then
        local tx, ty = key:match("^(%d+),(%d+)$")
        local cells = layer_of(layer)
        if cells ~= nil then cells:set(x, y, tonumber(tx), tonumber(ty)) end
        sample.log("placed", tile.kind, x .. "," .. y)
    end
end

-- The object leaves the level and the map's cell is empty again. It goes
-- for good: the canvas shows every object of the level on every tick, so
-- one only hidden would still be drawn where the map has nothing.
function removetile(handle, x, y)
    local obj = sample.object(handle)
    if obj == nil then return end
    local cells = layer_of(obj.values[9])
    if cells ~= nil then cells:unset(x, y) end
    sample.forgetunit(handle)
    KS_cleanremove(handle)
    sample.log("removed", x .. "," .. y)
end

-- The grid objects of a cell on a layer (value A 3), each as its handle and
-- its unit's kind. The map's tile of the cell names the one unit the cell
-- holds: its handle is the one kept for the cell, else the game is asked
-- for units of that one type, so an edit costs what its cells hold, not
-- what the level holds.
function sample.editorunits(c, r, layer)
    local cells = layer_of(layer)
    if cells == nil then return {} end
    local tx = cells:get_x(c, r)
    local tile = tx ~= 255 and sample_tiles[tx .. "," .. cells:get_y(c, r)] or nil
    local handle = tile ~= nil and sample.unitat(tile.type, c, r, layer) or nil
    if handle == nil then return {} end
    local obj = sample.object(handle)
    if obj == nil or obj.values[1] ~= 3 then return {} end
    sample.unithandles[sample.unitkey(c, r, layer)] = handle
    return { { handle = handle, kind = tile.kind } }
end

-- A unit taken off the level is no longer the one kept for its cell: it
-- lasts to the tick's end, so its handle would still answer.
function sample.forgetunit(handle)
    local obj = sample.object(handle)
    if obj == nil then return end
    local key = sample.unitkey(obj.values[4], obj.values[5], obj.values[9])
    if sample.unithandles[key] == handle then sample.unithandles[key] = nil end
end

function editor_autopick() end
function grid_3d() end

-- The drawing tools' calls.
dofile("Data/Editor/editor_drawing.lua")
