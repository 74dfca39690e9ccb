-- Colours, all from the palette: the game asks for a cell (column, row).

-- The border covers mask the frame's margins round the room. Beside a level
-- in play or on the editor's canvas they take the menus' backdrop colour,
-- which frames the room; but the game lays the title and the editor's lists
-- out as a room of 35 by 20 cells too, whose 7-pixel margins stand beside
-- no room: there the covers take the ground's colour, so the frame's edges
-- show the ground beside them. In play the ground is the room's floor, which
-- the level's load gives the frame from palette cell 0,4.
local FLOOR = { 0, 4 }
-- The game's mode (value C of the general holder): -1 before any, 0 play,
-- 2 the credits from the title, 3 the ending over the map, 4 the title, 5
-- the editor, 6 the closing thanks.
local function mode()
    local general = sample.object(sample.objects and sample.objects.general)
    return general ~= nil and general.values[3] or -1
end
local ROOMLESS = { [-1] = true, [2] = true, [4] = true, [6] = true }
local function played() return mode() == 0 or mode() == 3 end
function sample.roomshown()
    if mode() == 5 then return sample.menustack[1] == "editor" end
    return not ROOMLESS[mode()]
end

function getuicolour(name, second)
    if name == "menu_background" and second == nil and not sample.roomshown() then
        name = "background"
    end
    if name == "background" and second == nil and played() then return FLOOR[1], FLOOR[2] end
    local cell = sample_uicolours[second or ""] or sample_uicolours[name or ""]
        or sample_uicolours.default
    return cell[1], cell[2]
end

-- Each menu change or room layout that brings a room onto the screen or
-- takes it away colours the covers (and the rest of the interface) anew.
function sample.colourcovers()
    local shown = sample.roomshown()
    if shown == sample.coverroom then return end
    sample.coverroom = shown
    KS_setbackcolour()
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
