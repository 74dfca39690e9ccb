-- What a level's tiles become, and the units the game reports.

-- The game asks which object type a map cell's tileset position is.
function loadtile(tx, ty)
    local tile = sample_tiles[tostring(tx) .. "," .. tostring(ty)]
    if tile == nil then return "" end
    return tile.type
end

local function kind_of(obj)
    for _, tile in pairs(sample_tiles) do
        if tile.type == obj.className then return tile end
    end
    return nil
end

-- A unit made from a tile (or by the level's loader): remember its kind and
-- its cell, values D and E of the unit, and give it its place in the draw
-- order: value A 1 (it takes part), sublayer K 1, layer value O.
function addunit(handle)
    local obj = sample.object(handle)
    if obj == nil then return end
    local tile = kind_of(obj)
    if tile == nil then return end
    local unit = { handle = handle, kind = tile.kind, x = obj.values[4], y = obj.values[5] }
    sample.units[#sample.units + 1] = unit
    sample.byhandle[handle] = unit
    obj.values[1], obj.values[11], obj.values[15] = 1, 1, tile.layer
    KS_loadsprite(handle, tile.sprite, 0, false)
    KS_setcolour(handle, tile.colour[1], tile.colour[2])
end

function sample.unit_of(kind)
    for _, unit in ipairs(sample.units) do
        if unit.kind == kind then return unit end
    end
    return nil
end

function sample.unit_at(x, y, kind)
    for _, unit in ipairs(sample.units) do
        if unit.x == x and unit.y == y and (kind == nil or unit.kind == kind) then
            return unit
        end
    end
    return nil
end

-- A cell the player may enter: inside the room's edge ring, no wall.
function sample.free(x, y)
    if x < 1 or y < 1 or x > sample.room.width - 2 or y > sample.room.height - 2 then
        return false
    end
    return sample.unit_at(x, y, "wall") == nil
end

-- The player stands on a goal.
function sample.won()
    local player = sample.unit_of("player")
    return player ~= nil and sample.unit_at(player.x, player.y, "goal") ~= nil
end
