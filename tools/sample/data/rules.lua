-- What a level's tiles become, and the units the game reports.
--
-- The rules: the player walks one cell a move; walls and the edge ring stop
-- it; it pushes a block ahead of it when the cell beyond is free floor; a
-- block pushed into a hole fills it, and the filled hole is floor again;
-- the player cannot step into an open hole. Standing on a goal wins.

-- The game asks which object type a map cell's tileset position is, once
-- per cell of a map it loads: each whole-number position's key is made once.
local tile_keys = {}
local function tile_key(tx, ty)
    local column = tile_keys[tx]
    local key = column ~= nil and column[ty] or nil
    if key ~= nil then return key end
    key = tostring(tx) .. "," .. tostring(ty)
    if math.type(tx) == "integer" and math.type(ty) == "integer" then
        tile_keys[tx] = column or {}
        tile_keys[tx][ty] = key
    end
    return key
end
function loadtile(tx, ty)
    local tile = sample_tiles[tile_key(tx, ty)]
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
-- order: value A 1 (it takes part) and layer value O. Value K stays 0: it is
-- also the unit's motion, and 1 would bob it for ever, where the intro's end
-- leaves every unit standing on its cell. A map's level icons are units too.
function addunit(handle)
    local obj = sample.object(handle)
    if obj == nil then return end
    if obj.className == "level" then
        sample.addicon(handle, obj)
        return
    end
    local tile = kind_of(obj)
    if tile == nil then return end
    local unit = { handle = handle, kind = tile.kind, x = obj.values[4], y = obj.values[5],
                   epoch = sample.epoch }
    sample.units[#sample.units + 1] = unit
    sample.byhandle[handle] = unit
    obj.values[1], obj.values[15] = 1, tile.layer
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

-- Inside the room's edge ring.
function sample.inside(x, y)
    return x >= 1 and y >= 1 and x <= sample.room.width - 2 and y <= sample.room.height - 2
end

-- A cell a block may be pushed onto: inside, no wall, block or locked icon.
-- An open hole takes it too (the block fills it).
function sample.floor(x, y)
    return sample.inside(x, y) and sample.unit_at(x, y, "wall") == nil
        and sample.unit_at(x, y, "block") == nil and not sample.icon_blocks(x, y)
end

-- The player stands on a goal.
function sample.won()
    local player = sample.unit_of("player")
    return player ~= nil and sample.unit_at(player.x, player.y, "goal") ~= nil
end

-- Shows a unit as its kind. A block sunk into a hole stands in it, in the
-- filled hole's colour, and the hole it filled is hidden beneath it: a
-- sprite loaded for one unit is its type's, so the holes keep the hole's
-- picture for those still open.
function sample.show(unit)
    local obj = sample.object(unit.handle)
    if obj == nil then return end
    if unit.kind == "sunk" then
        obj.visible = true
        KS_setcolour(unit.handle, sample_filled.colour[1], sample_filled.colour[2])
    elseif unit.kind == "filled" then
        obj.visible = false
    else
        local tile = sample.tile_of_kind(unit.kind)
        obj.visible = true
        if tile ~= nil then
            KS_loadsprite(unit.handle, tile.sprite, 0, false)
            KS_setcolour(unit.handle, tile.colour[1], tile.colour[2])
        end
    end
end

function sample.tile_of_kind(kind)
    for _, tile in pairs(sample_tiles) do
        if tile.kind == kind then return tile end
    end
    return nil
end
