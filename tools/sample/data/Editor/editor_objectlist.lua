-- Placing and removing objects in the editor: an object is a unit of the
-- sample's rules, named by its kind ("wall") or, from a level's map, by its
-- object type; it stands on its cell as a level object of the grid (value A
-- 3, cell D and E, layer I), and the level's map holds its tile.

local function tile_of(name)
    for key, tile in pairs(sample_tiles) do
        if tile.kind == name or tile.type == name then return key, tile end
    end
    return nil
end

local function layer_of(layer)
    if sample.objects.tilemap == nil then return nil end
    return TileMap.new(sample.objects.tilemap)[math.floor(layer or 0)]
end

-- Loading a level passes true last: its map has the tile already.
function placetile(name, x, y, layer, facing, loading)
    local key, tile = tile_of(name)
    if tile == nil then return end
    local handle = KS_create(tile.type)
    local obj = sample.object(handle)
    if obj == nil then return end
    obj.values[1], obj.values[4], obj.values[5], obj.values[9] = 3, x, y, layer
    obj.x = math.floor(sample.room.x + (x + 0.5) * sample.room.tile)
    obj.y = math.floor(sample.room.y + (y + 0.5) * sample.room.tile)
    obj.visible = true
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
    KS_cleanremove(handle)
end

-- The grid objects of a cell on a layer (value A 3), each as its handle and
-- its unit's kind, ordered by kind.
function sample.editorunits(c, r, layer)
    local found = {}
    for _, tile in pairs(sample_tiles) do
        for _, handle in ipairs({ KS_findunit_editor(tile.type, c, r, layer) }) do
            local obj = handle ~= 0 and sample.object(handle) or nil
            if obj ~= nil and obj.values[1] == 3 then
                found[#found + 1] = { handle = handle, kind = tile.kind }
            end
        end
    end
    table.sort(found, function(a, b) return a.kind < b.kind end)
    return found
end

function editor_autopick() end
function grid_3d() end

-- The drawing tools' calls.
dofile("Data/Editor/editor_drawing.lua")
