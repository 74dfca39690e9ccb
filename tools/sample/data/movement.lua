-- "command": the game hands over each input of level play.

-- The level's units are placed where the game made them.
function poscorrect() end

-- The size of one cell on screen: the tile size times the room's scale.
function sample.cell_size()
    local general = sample.object(sample.objects.general)
    local sprite = sample.object(sample.objects.sprite)
    if general == nil or sprite == nil then return sample.room.tile end
    local scale = sprite.values[3]
    if scale == 0 then scale = 1 end
    return general.values[10] * scale
end

-- Puts a unit on a cell and moves its object there.
function sample.place(unit, x, y)
    local obj = sample.object(unit.handle)
    if obj ~= nil then
        local size = sample.cell_size()
        obj.x = obj.x + (x - unit.x) * size
        obj.y = obj.y + (y - unit.y) * size
        obj.values[4], obj.values[5] = x, y
    end
    unit.x, unit.y = x, y
end

local function step(direction)
    local player = sample.unit_of("player")
    local d = sample_directions[direction] or sample_directions[tonumber(direction) or -1]
    if player == nil or d == nil then return false end
    local x, y = player.x + d[1], player.y + d[2]
    if not sample.free(x, y) then return false end
    sample.remember()
    sample.place(player, x, y)
    return true
end

function command(what, ...)
    if what == "idle" then
        sample.turnsound = "silent"
        KS_update()
    elseif what == "restart" then
        KS_restart(1)
    elseif what == "undo" then
        KS_loop("undo", 1)
    elseif sample_directions[what] ~= nil or sample_directions[tonumber(what) or -1] ~= nil then
        local moved = step(what)
        sample.turnsound = moved and "move1" or "silent"
        if moved then
            KS_update()
            local player = sample.unit_of("player")
            -- A small glow where the player lands, a burst of stars on a win:
            -- palette cell (3, 2), layer 1, the flat grid.
            KS_particles("glow", player.x, player.y, 3, 3, 2, 1, 0)
            if sample.won() then
                KS_particles("win", player.x, player.y, 10, 4, 1, 1, 0)
                KS_win()
            end
        end
    end
end
