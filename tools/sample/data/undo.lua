-- Undo: each move first remembers every unit's cell and kind; "undo" puts
-- them back.

function sample.remember()
    local cells = {}
    for i, unit in ipairs(sample.units) do cells[i] = { unit.x, unit.y, unit.kind } end
    sample.history[#sample.history + 1] = cells
end

-- Called by the game's undo loop; 1 when a move was taken back, so the
-- game plays its undo sound.
function undo()
    local cells = table.remove(sample.history)
    if cells == nil then return 0 end
    for i, unit in ipairs(sample.units) do
        local cell = cells[i]
        if cell ~= nil then
            sample.place(unit, cell[1], cell[2])
            if unit.kind ~= cell[3] then
                unit.kind = cell[3]
                sample.show(unit)
            end
        end
    end
    sample.log("undo", sample.playercell())
    return 1
end

-- The turn's own undo bookkeeping: the sample remembers before the move.
function newundo() end
function setundo() end
function undostate() end
function overrideundoseeding() end
function resetundo_editor() end
function setundo_editor() end
function addundo_editor() end
function updateundo_editor() end
