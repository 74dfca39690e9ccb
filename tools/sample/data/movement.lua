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

-- One step of the player: "silent" when it cannot move, else "move" or
-- "push" (a block went ahead of it).
local function step(d)
    local player = sample.unit_of("player")
    if player == nil or d == nil then return "silent" end
    local x, y = player.x + d[1], player.y + d[2]
    if not sample.inside(x, y) or sample.unit_at(x, y, "wall") ~= nil
        or sample.unit_at(x, y, "hole") ~= nil or sample.icon_blocks(x, y) then
        return "silent"
    end
    local block = sample.unit_at(x, y, "block")
    if block ~= nil then
        local bx, by = x + d[1], y + d[2]
        if not sample.floor(bx, by) then return "silent" end
        sample.remember()
        sample.place(block, bx, by)
        local hole = sample.unit_at(bx, by, "hole")
        if hole ~= nil then
            block.kind, hole.kind = "sunk", "filled"
            sample.show(block)
            sample.show(hole)
        end
        sample.place(player, x, y)
        return "push"
    end
    sample.remember()
    sample.place(player, x, y)
    return "move"
end

-- The sound slot names of a turn's outcome.
sample_turnsounds = { move = "move1", push = "move2", silent = "silent" }

function command(what, ...)
    local d = sample_directions[what] or sample_directions[tonumber(what) or -1]
    if what == "idle" then
        KS_log("command", "idle", "")
        sample.turnsound = "silent"
        KS_update()
        sample.log("turn", "idle", sample.playercell())
    elseif what == "restart" then
        -- Asks first when the settings say so.
        KS_restart(false)
    elseif what == "restart_instant" then
        KS_restart(true)
    elseif what == "undo" then
        KS_loop("undo", 1)
    elseif d ~= nil then
        -- A replay of the play log sends the same command again.
        KS_log("command", tostring(what), "")
        local outcome = step(d)
        sample.turnsound = sample_turnsounds[outcome]
        if outcome ~= "silent" then
            KS_update()
            sample.log("turn", outcome, sample.playercell())
            local player = sample.unit_of("player")
            -- A small glow where the player lands, a burst of stars on a win:
            -- palette cell (3, 2), layer 1, the flat grid.
            KS_particles("glow", player.x, player.y, 3, 3, 2, 1, 0)
            if sample.won() and not sample.onmap() then
                KS_particles("win", player.x, player.y, 10, 4, 1, 1, 0)
                sample.log("won", sample.levelname())
                sample.markcomplete(sample.levelname())
                KS_win()
            end
        end
    end
end

-- The rhythm timer of levels that move by themselves: the sample has none.
function command_auto() end
