-- Colours, all from the palette: the game asks for a cell (column, row).

function getuicolour(name, second)
    local cell = sample_uicolours[second or ""] or sample_uicolours[name or ""]
        or sample_uicolours.default
    return cell[1], cell[2]
end

function updatecolours()
    for _, unit in ipairs(sample.units) do updateunitcolour(unit.handle) end
end

function updateunitcolour(handle)
    local unit = sample.byhandle[handle]
    if unit == nil then return end
    for _, tile in pairs(sample_tiles) do
        if tile.kind == unit.kind then KS_setcolour(handle, tile.colour[1], tile.colour[2]) end
    end
end

-- A switch in a menu was flipped: its caption shows the new state.
function updatebuttoncolour(handle, value, texts)
    local button = sample.object(handle)
    if button == nil or sample.toggles[button.strings[1]] == nil then return end
    button.strings[5] = sample.togglecaption(button.strings[1], value, texts)
    sample.fitcaption(button)
end
