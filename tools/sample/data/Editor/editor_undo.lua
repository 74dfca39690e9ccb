-- The editor's undo: the canvas reports each drag of an object and each
-- move of the whole level, and "doundo_editor" takes the last one back.
-- Other edits are not kept. Also the whole-level move itself, the delete
-- of a dragged object and the editor's info line.

sample.editorundo = {}

local function object(handle) return sample.object(handle) end

local function layer_cells(layer)
    if sample.objects.tilemap == nil then return nil end
    return TileMap.new(sample.objects.tilemap)[math.floor(layer or 0)]
end

local function room_size()
    local gen = object(sample.objects.general)
    if gen == nil then return 0, 0 end
    return math.floor(gen.values[11]), math.floor(gen.values[13])
end

-- The unit a map cell holds: its tile's key and kind, or nil.
local function tile_at(cells, x, y)
    local key = cells:get_x(x, y) .. "," .. cells:get_y(x, y)
    local tile = sample_tiles[key]
    if tile == nil then return nil end
    return key, tile
end

-- Puts a placed object (and its map cell) on another cell of its layer.
local function put(handle, x, y, layer, key)
    local obj = object(handle)
    if obj == nil then return end
    obj.values[4], obj.values[5] = x, y
    obj.x = math.floor(sample.room.x + (x + 0.5) * sample.room.tile)
    obj.y = math.floor(sample.room.y + (y + 0.5) * sample.room.tile)
    local cells = layer_cells(layer)
    if cells ~= nil and key ~= nil then
        local tx, ty = key:match("^(%d+),(%d+)$")
        cells:set(x, y, tonumber(tx), tonumber(ty))
    end
end

local function take_off(handle)
    local obj = object(handle)
    if obj == nil then return end
    obj.values[1] = 0
    obj.visible = false
end

-- Every unit of the level's inside moves by (dx, dy); one pushed onto the
-- border leaves the level.
function sample.editorshift(dx, dy)
    local width, height = room_size()
    for layer = 0, 2 do
        local cells = layer_cells(layer)
        if cells ~= nil then
            local found = {}
            for y = 1, height - 2 do
                for x = 1, width - 2 do
                    local key, tile = tile_at(cells, x, y)
                    if key ~= nil then
                        local handle = KS_findunit_editor(tile.type, x, y, layer)
                        found[#found + 1] = { x = x, y = y, key = key, handle = handle }
                    end
                end
            end
            for _, f in ipairs(found) do cells:unset(f.x, f.y) end
            for _, f in ipairs(found) do
                local x, y = f.x + dx, f.y + dy
                if x >= 1 and y >= 1 and x <= width - 2 and y <= height - 2 then
                    put(f.handle, x, y, layer, f.key)
                elseif f.handle ~= nil and f.handle ~= 0 then
                    take_off(f.handle)
                end
            end
        end
    end
end

local steps = { [0] = { 1, 0 }, [1] = { 0, -1 }, [2] = { -1, 0 }, [3] = { 0, 1 } }

function editor_moveall(direction)
    local step = steps[math.floor(tonumber(direction) or -1)]
    if step == nil then return end
    sample.editorshift(step[1], step[2])
    sample.editorundo[#sample.editorundo + 1] = { kind = "moveall", dx = step[1], dy = step[2] }
    sample.log("editor", "moveall", direction)
end

-- The history of the canvas's edits: each edit the canvas hands over opens
-- an entry, kept open (its changes gathering) until the canvas closes it.
editor_undo_history = editor_undo_history or {}
editor_undo_open = nil

-- At most this many entries are kept; the oldest go first.
local HISTORY_SIZE = 50

function addundo_editor(kind, data)
    if editor_undo_open == nil then
        editor_undo_open = {}
        table.insert(editor_undo_history, editor_undo_open)
        if #editor_undo_history > HISTORY_SIZE then table.remove(editor_undo_history, 1) end
    end
    local copy = { kind = kind }
    if type(data) == "table" then
        for i, v in ipairs(data) do copy[i] = v end
    end
    table.insert(editor_undo_open, copy)
    -- Drags are the edits the sample's undo takes back.
    if kind == "dragunit" and type(data) == "table" then
        sample.editorundo[#sample.editorundo + 1] = { kind = kind, data = data }
    end
end

function doundo_editor()
    local entry = table.remove(sample.editorundo)
    if entry == nil then return end
    if entry.kind == "moveall" then
        sample.editorshift(-entry.dx, -entry.dy)
    elseif entry.kind == "dragunit" then
        local name, x, y, layer, ox, oy, olayer = table.unpack(entry.data, 1, 7)
        local handle = KS_findunit_editor(name, x, y, layer)
        local cells = layer_cells(layer)
        if handle == nil or handle == 0 or cells == nil then return end
        local key = tile_at(cells, x, y)
        if key ~= nil then cells:unset(x, y) end
        local obj = object(handle)
        if obj ~= nil then obj.values[9] = olayer end
        put(handle, ox, oy, olayer, key)
    end
    sample.log("editor", "undo", entry.kind)
end

function resetundo_editor()
    sample.editorundo = {}
    editor_undo_history, editor_undo_open = {}, nil
end
function setundo_editor() end
function updateundo_editor()
    editor_undo_open = nil
end

-- A dragged object let go off the level: its map cell went with the drag.
function editordelete(handle) take_off(handle) end

-- The info line: the sample keeps the text it was given and spells it in
-- sprite letters along the canvas's bottom edge, under the name the game
-- gives it ("editorname"), by which play takes the letters away. The game
-- sends a hovered object's text every tick: the letters are made again
-- only when the text changes or they are gone.
function displaylevelname(text, second, _, name)
    sample.editorinfo = text
    sample.drawinfoline(tostring(text or ""), type(name) == "string" and name or "editorname")
end

local info_glyphs = "abcdefghijklmnopqrstuvwxyz0123456789-.?!,':_><()&+@"
-- The line's text, name and letters as last drawn.
sample.infoline = sample.infoline or { handles = {} }

local function letters_alive(line)
    local first = line.handles[1]
    if first == nil then return true end
    local ok, name = pcall(function() return object(first).strings[1] end)
    return ok and name == line.name
end

function sample.drawinfoline(text, name)
    local line = sample.infoline
    if text == line.text and name == line.name and letters_alive(line) then return end
    -- The game's letter clear also takes a timed message along.
    if line.name ~= nil and #line.handles > 0 then KS_letterclear(line.name) end
    line.text, line.name, line.handles = text, name, {}
    local lower = string.lower(text)
    for i = 1, math.min(#lower, 60) do
        local glyph = string.find(info_glyphs, string.sub(lower, i, i), 1, true)
        if glyph ~= nil then
            line.handles[#line.handles + 1] =
                KS_letter(glyph - 1, 0, name, 24 + (i - 1) * 12, 470, 3, false)
        end
    end
end

-- Off the canvas the line goes; back on it, it shows the edited level.
function sample.clearinfoline()
    local line = sample.infoline
    if line.name ~= nil and #line.handles > 0 then KS_letterclear(line.name) end
    sample.infoline = { handles = {} }
end

function sample.showlevelinfo()
    local gen = object(sample.objects.general)
    if gen == nil then return end
    local name, file = gen.strings[4] or "", gen.strings[3] or ""
    sample.drawinfoline(file ~= "" and name .. " (" .. file .. ")" or name, "editorname")
end

local info_changemenu, info_submenu, info_closemenu = changemenu, submenu, closemenu
local function info_after()
    local base = sample.menustack[1]
    if base ~= "editor" then
        sample.clearinfoline()
    elseif sample.currentmenu() == "editor"
        and (sample.infoline.text == nil or not letters_alive(sample.infoline)) then
        sample.showlevelinfo()
    end
end
function changemenu(...)
    info_changemenu(...)
    info_after()
end
function submenu(...)
    info_submenu(...)
    info_after()
end
function closemenu(...)
    info_closemenu(...)
    info_after()
end

-- A carried object's moves: the sample keeps no unit map and tiles no
-- neighbours by their sides, so there is nothing to bring up to date.
function updateunitmap() end
function dynamicat() end
function dynamic() end

-- The canvas's quick controls live in a file of their own.
dofile("Data/Editor/editor_quick.lua")
