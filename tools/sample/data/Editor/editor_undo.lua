-- The editor's undo, the whole-level move, the delete of a dragged object
-- and the editor's info line.
--
-- What a save writes of a level is its map, so the undo keeps the map: each
-- step of the history holds the cells an edit changed, as they were and as
-- they became, found by comparing the map with the copy taken when the last
-- step closed. Every edit the canvas makes (a place, erase, fill, change,
-- line, rectangle, paste, cut, move or drag) is thus taken back the same
-- way: the cells get their old tiles and their units again. The canvas
-- also reports drags and turns with "addundo_editor"; those records go with
-- the step, for what the map does not hold (a level icon's cell, a unit's
-- direction).

local function object(handle) return sample.object(handle) end

local function tilemap()
    if sample.objects.tilemap == nil then return nil end
    return TileMap.new(sample.objects.tilemap)
end

local function layer_cells(layer)
    local map = tilemap()
    return map ~= nil and map[math.floor(layer or 0)] or nil
end

local function room_size()
    local gen = object(sample.objects.general)
    if gen == nil then return 0, 0 end
    return math.floor(gen.values[11]), math.floor(gen.values[13])
end

local LAYERS = 3

-- The unit a map cell holds: its tile's key and kind, or nil.
local function tile_at(cells, x, y)
    local key = cells:get_x(x, y) .. "," .. cells:get_y(x, y)
    local tile = sample_tiles[key]
    if tile == nil then return nil end
    return key, tile
end

-- A unit taken off the level for good: the canvas shows every object of
-- the level on every tick, so a hidden one would still be drawn.
local function take_off(handle)
    if object(handle) ~= nil then KS_cleanremove(handle) end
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

-- ---- The map as the history saw it last --------------------------------------

-- A cell of the map as the history keeps it: its tile's key and the data
-- byte beside it (the unit's direction), as "x,y,byte".
local function cell_text(key, byte) return key .. "," .. math.floor(byte or 0) end
local function cell_parts(text)
    if not text then return nil, 0 end
    local tx, ty, byte = text:match("^(%d+),(%d+),(-?%d+)$")
    if tx == nil then return nil, 0 end
    return tx .. "," .. ty, tonumber(byte)
end

-- The level's map, cell by cell: the cells that hold a tile by cell number,
-- with the size it was taken at.
local function snapshot()
    local width, height = room_size()
    local shot = { width = width, height = height, cells = {} }
    local map = tilemap()
    if map == nil then return shot end
    for layer = 0, LAYERS - 1 do
        local cells = map[layer]
        for y = 0, height - 1 do
            for x = 0, width - 1 do
                local tx, ty = cells:get_x(x, y), cells:get_y(x, y)
                if tx ~= 255 or ty ~= 255 then
                    shot.cells[(layer * height + y) * width + x] =
                        cell_text(tx .. "," .. ty, KS_getsublayer(layer, x, y))
                end
            end
        end
    end
    return shot
end

-- The history: a list of steps, oldest first. A step lists the records the
-- canvas handed over while it was open; its "cells" lists the map cells it
-- changed ({ layer, x, y, before, after }, cells as kept or false for
-- empty).
editor_undo_history = editor_undo_history or {}
editor_undo_open = nil
local undo_seen = nil

-- The history keeps at most this many changed cells; the oldest steps go
-- first.
local HISTORY_CELLS = 200000
local history_cells = 0

local function forget()
    editor_undo_history, editor_undo_open = {}, nil
    history_cells = 0
    undo_seen = snapshot()
end

-- The cells that differ from the last copy; the copy is brought up to date.
-- A level of another size starts the comparison afresh.
local function changed_cells()
    local now = snapshot()
    local seen = undo_seen
    undo_seen = now
    local changes = {}
    if seen == nil or seen.width ~= now.width or seen.height ~= now.height then
        return changes
    end
    local width, height = now.width, now.height
    for layer = 0, LAYERS - 1 do
        for y = 0, height - 1 do
            for x = 0, width - 1 do
                local n = (layer * height + y) * width + x
                local before, after = seen.cells[n] or false, now.cells[n] or false
                if before ~= after then
                    changes[#changes + 1] = { layer, x, y, before, after }
                end
            end
        end
    end
    return changes
end

-- Closes the open step with the cells changed since the last one; a step
-- that changed nothing and recorded nothing is no step.
local function close_step()
    local step = editor_undo_open or {}
    editor_undo_open = nil
    step.cells = changed_cells()
    if #step.cells == 0 and #step == 0 then return end
    editor_undo_history[#editor_undo_history + 1] = step
    history_cells = history_cells + #step.cells
    while history_cells > HISTORY_CELLS and #editor_undo_history > 1 do
        history_cells = history_cells - #table.remove(editor_undo_history, 1).cells
    end
end

-- ---- The script globals the canvas calls -----------------------------------------

function addundo_editor(kind, data)
    if editor_undo_open == nil then editor_undo_open = {} end
    local copy = { kind = kind }
    if type(data) == "table" then
        for i, v in ipairs(data) do copy[i] = v end
    end
    table.insert(editor_undo_open, copy)
end

function updateundo_editor() close_step() end

-- A fresh history from the level as it stands (a level loaded, resized, an
-- object deleted for good).
function setundo_editor() forget() end
function resetundo_editor() forget() end

-- One cell back as it was: the units on it go and the tile's unit comes
-- back; a cell whose tile stayed only gets its data byte back.
local function restore_cell(layer, x, y, before, after)
    local cells = layer_cells(layer)
    if cells == nil then return end
    local key, byte = cell_parts(before)
    if key ~= nil and key == cell_parts(after) then
        KS_setsublayer(0, x, y, layer, byte)
        return
    end
    for _, found in ipairs(sample.editorunits(x, y, layer)) do take_off(found.handle) end
    local tile = key and sample_tiles[key] or nil
    if tile == nil then
        cells:unset(x, y)
        return
    end
    local tx, ty = key:match("^(%d+),(%d+)$")
    cells:set(x, y, tonumber(tx), tonumber(ty))
    KS_setsublayer(0, x, y, layer, byte)
    placetile(tile.type, x, y, layer, byte, true)
end

-- A record's own part of taking a step back: what the map does not hold.
local function undo_record(record)
    if record.kind == "dragunit" then
        local name, x, y, layer, ox, oy, olayer = table.unpack(record, 1, 7)
        -- A unit came back with its cell; a level icon or special object
        -- has no cell in the map and is carried back here.
        for _, tile in pairs(sample_tiles) do
            if tile.type == name then return end
        end
        local handle = KS_findunit_editor(name, x, y, layer)
        local obj = handle ~= nil and handle ~= 0 and object(handle) or nil
        if obj == nil then return end
        obj.values[9] = olayer
        put(handle, ox, oy, olayer, nil)
    elseif record.kind == "changedir" then
        -- The map's byte came back with the cell; the unit faces as before.
        local name, x, y, layer, _, old = table.unpack(record, 1, 6)
        local handle = KS_findunit_editor(name, x, y, layer)
        local obj = handle ~= nil and handle ~= 0 and object(handle) or nil
        if obj == nil or type(old) ~= "number" then return end
        obj.values[6] = old
        obj.direction = math.floor(old) * 8
    end
end

-- Takes the last step back: an edit not yet closed is a step of its own.
function doundo_editor()
    close_step()
    local step = table.remove(editor_undo_history)
    if step == nil then return end
    history_cells = history_cells - #step.cells
    for i = #step.cells, 1, -1 do
        restore_cell(table.unpack(step.cells[i], 1, 5))
    end
    for i = #step, 1, -1 do undo_record(step[i]) end
    undo_seen = snapshot()
    sample.log("editor", "undo", #step.cells, #step)
end

-- ---- The whole-level move ----------------------------------------------------------

-- Every unit of the level's inside moves by (dx, dy); one pushed onto the
-- border leaves the level.
function sample.editorshift(dx, dy)
    local width, height = room_size()
    for layer = 0, LAYERS - 1 do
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

-- The move is a step of the history of its own.
function editor_moveall(direction)
    local step = steps[math.floor(tonumber(direction) or -1)]
    if step == nil then return end
    close_step()
    sample.editorshift(step[1], step[2])
    close_step()
    sample.log("editor", "moveall", direction)
end

-- A dragged object let go off the level: its map cell went with the drag.
function editordelete(handle) take_off(handle) end

-- The info line: the sample keeps the text it was given and writes it in
-- the sample's font along the canvas's bottom edge, under the name the game
-- gives it ("editorname"), by which play takes the line away. The game
-- sends a hovered object's text every tick: the text object is made again
-- only when the text changes or it is gone.
function displaylevelname(text, second, _, name)
    sample.editorinfo = text
    sample.drawinfoline(tostring(text or ""), type(name) == "string" and name or "editorname")
end

-- The line's text, name and text object as last drawn.
sample.infoline = sample.infoline or { handles = {} }

local function letters_alive(line)
    local first = line.handles[1]
    if first == nil then return true end
    local ok, name = pcall(function() return object(first).strings[2] end)
    return ok and name == line.name
end

function sample.drawinfoline(text, name)
    local line = sample.infoline
    if text == line.text and name == line.name and letters_alive(line) then return end
    -- The game's letter clear also takes a timed message along.
    if line.name ~= nil and #line.handles > 0 then KS_letterclear(line.name) end
    line.text, line.name, line.handles = text, name, {}
    if text == "" then return end
    -- Below the tool bar's brushes, along the bottom edge.
    sample.textline(text, name, 24, 470, line.handles)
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
