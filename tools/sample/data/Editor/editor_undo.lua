-- The editor's undo, the whole-level move, the delete of a dragged object
-- and the editor's info line.
--
-- What a save writes of a level is its map, so the undo keeps the map: each
-- step of the history holds the cells an edit changed, as they were and as
-- they became, as the game's tile map recorded every write of them since
-- the last step closed. Every edit the canvas makes (a place, erase, fill, change,
-- line, rectangle, paste, cut, move, drag or whole-level move) is thus taken back the same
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

-- A unit taken off the level for good: the canvas shows every object of
-- the level on every tick, so a hidden one would still be drawn.
local function take_off(handle)
    if object(handle) == nil then return end
    sample.forgetunit(handle)
    KS_cleanremove(handle)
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

-- ---- The history ----------------------------------------------------------------

-- The history: a list of steps, oldest first. A step lists the records the
-- canvas handed over while it was open; its "pages" list the map cells it
-- changed, as the game's tile map recorded them since the step before
-- (map:changes, in one list or several): nine numbers a cell, its layer,
-- column and row, then its tile-set x, y and data byte before and after. So a step costs what its
-- edit changed, whatever the size of the map.
editor_undo_history = editor_undo_history or {}
editor_undo_open = nil
local FIELDS = 9

-- The history keeps at most this many changed cells; the oldest steps go
-- first. An edit of more cells than that is no step: the history before
-- it goes too, as taking it back would leave the edit's cells half done.
local HISTORY_CELLS = 200000
local history_cells = 0

-- The tile map records anew from the map as it is now.
local function mark()
    local map = tilemap()
    if map ~= nil then map:mark() end
end

-- The closing of a step over several calls (see sample.closestepwork),
-- while it goes on.
local closing = nil

local function forget()
    editor_undo_history, editor_undo_open = {}, nil
    sample.work, closing = nil, nil
    history_cells = 0
    mark()
end

-- An edit that cannot be taken back: the player is told on screen, and the
-- log says why ("full": more cells than the history keeps).
local function lost(why)
    sample.log("editor", "undo", "lost", why)
    timedmessage(langtext("editor_undolost"))
end

-- The map's record gave no cells (why says why): the history is lost,
-- unless the map was never marked and had none yet.
local function unrecorded(why)
    if why ~= "unmarked" then
        forget()
        lost(why)
    end
end

-- The step with the cells changed since the last one goes in the history;
-- a step that changed nothing and recorded nothing is no step.
local function keep_step(step, pages, count, resized)
    -- The layers took another size since: the steps before are of a level
    -- that is gone (the game starts a history afresh then).
    if resized and #editor_undo_history > 0 then
        forget()
        lost("resized")
    end
    step.pages, step.count = pages, count
    if count == 0 and #step == 0 then return end
    editor_undo_history[#editor_undo_history + 1] = step
    history_cells = history_cells + count
    sample.log("editor", "step", count, #step)
    while history_cells > HISTORY_CELLS and #editor_undo_history > 1 do
        history_cells = history_cells - table.remove(editor_undo_history, 1).count
    end
end

-- A page of a closing is at most this many cells of the map's record; it
-- counts for the work (see editor_work) as a fill's cell per this many:
-- its cells cost the budget 10 instructions each, a fill's cell some
-- 3,000. The step keeps the pages as they come (one list of the whole
-- level's cells would be rebuilt whole each time it outgrows itself).
local CLOSE_PAGE, CLOSE_CELL_SHARE = 4000, 8

-- One page of the closing: its changed cells join the step's; after the
-- last the step is kept and the record starts afresh.
local function close_page(work)
    local map = tilemap()
    if map == nil then
        closing = nil
        return false
    end
    local cells, count, resized, next = map:changes(CLOSE_PAGE, work.from)
    if cells ~= nil and work.count + count > HISTORY_CELLS then cells, count = nil, "full" end
    if cells == nil then
        closing = nil
        map:mark()
        unrecorded(count)
        return false
    end
    if count > 0 then work.pages[#work.pages + 1] = cells end
    work.count, work.from = work.count + count, next
    if next ~= nil then return true, CLOSE_PAGE // CLOSE_CELL_SHARE end
    closing = nil
    map:mark()
    keep_step(work.records, work.pages, work.count, resized)
    return false
end

-- The work of an edit spread over calls closes its step over further calls
-- of the work: a step of the whole level is more than one call can list.
-- True (and the call to end) while the closing goes on.
function sample.closestepwork(work)
    work.records, editor_undo_open = editor_undo_open or {}, nil
    work.step, work.from, work.pages, work.count = close_page, 0, {}, 0
    closing = work
    return true, math.huge
end

-- Closes the open step with the cells changed since the last one (a
-- closing under way ends first, in this call).
local function close_step()
    if closing ~= nil then
        local work = closing
        while close_page(work) do end
        if sample.work == work then sample.work = nil end
    end
    local step = editor_undo_open or {}
    editor_undo_open = nil
    local map = tilemap()
    if map == nil then return end
    local cells, count, resized = map:changes(HISTORY_CELLS)
    map:mark()
    if cells == nil then return unrecorded(count) end
    keep_step(step, { cells }, count, resized)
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
function setundo_editor()
    sample.shifting = nil
    forget()
end
function resetundo_editor()
    sample.shifting = nil
    forget()
end

local function key_of(tx, ty)
    if tx == 255 and ty == 255 then return nil end
    return tx .. "," .. ty
end

-- One cell back as it was: the unit of its tile now goes and the unit of
-- its tile before comes back; a cell whose tile stayed only gets its data
-- byte back.
local function restore_cell(cells, at)
    local layer, x, y = cells[at], cells[at + 1], cells[at + 2]
    local before, byte = key_of(cells[at + 3], cells[at + 4]), cells[at + 5]
    local after = key_of(cells[at + 6], cells[at + 7])
    local row = layer_cells(layer)
    if row == nil then return end
    if before == after then
        KS_setsublayer(0, x, y, layer, byte)
        return
    end
    local now = after and sample_tiles[after] or nil
    if now ~= nil then
        -- The unit's handle is the one kept for its cell, else the game
        -- finds it: a search of the level costs a step of thousands of
        -- cells more than the script budget.
        local handle = sample.unitat(now.type, x, y, layer)
        if handle ~= nil then take_off(handle) end
    end
    if before == nil then
        row:unset(x, y)
        return
    end
    row:set(x, y, cells[at + 3], cells[at + 4])
    KS_setsublayer(0, x, y, layer, byte)
    -- A tile of no unit the sample knows keeps its cell, as loading does.
    local tile = sample_tiles[before]
    if tile ~= nil then placetile(tile.type, x, y, layer, byte, true) end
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
        local handle = sample.unitat(name, x, y, layer)
        local obj = object(handle)
        if obj == nil then return end
        obj.values[9] = olayer
        put(handle, ox, oy, olayer, nil)
    elseif record.kind == "changedir" then
        -- The map's byte came back with the cell; the unit faces as before.
        local name, x, y, layer, _, old = table.unpack(record, 1, 6)
        local handle = sample.unitat(name, x, y, layer)
        local obj = object(handle)
        if obj == nil or type(old) ~= "number" then return end
        obj.values[6] = old
        obj.direction = math.floor(old) * 8
    end
end

-- One cell of a step taken back, the last first; after the first cell the
-- records, and the map's record is marked afresh, so the undo is no step
-- itself.
local function undo_cell(work)
    local step = work.undo
    while work.left == 0 and work.page > 1 do
        work.page = work.page - 1
        work.left = #step.pages[work.page] // FIELDS
    end
    if work.left > 0 then
        restore_cell(step.pages[work.page], (work.left - 1) * FIELDS + 1)
        work.left = work.left - 1
        work.cells_left = work.cells_left - 1
        return true
    end
    for i = #step, 1, -1 do undo_record(step[i]) end
    mark()
    sample.log("editor", "undo", step.count, #step)
    return false
end

-- Takes the last step back: an edit not yet closed is a step of its own.
-- A step of more cells than one call can take back goes on through the
-- game's editor_work (true then).
function doundo_editor()
    -- The game asks for no undo while an edit goes on: one left is of a
    -- call the budget stopped, and its cells so far are in the step.
    sample.work = nil
    close_step()
    local step = table.remove(editor_undo_history)
    if step == nil then
        sample.log("editor", "undo", "none")
        timedmessage(langtext("editor_nothingtoundo"))
        return false
    end
    history_cells = history_cells - step.count
    sample.work = { step = undo_cell, undo = step, page = #step.pages + 1, left = 0,
                    what = "undo", cells_left = step.count,
                    progress = function(w) return step.count - w.cells_left, step.count end }
    return editor_work()
end

-- ---- The whole-level move ----------------------------------------------------------

-- The move is planned a row at a time, each row before it writes: every
-- unit of the row with its cell, tile, data byte (its facing) and handle,
-- and what its new cell held then, in an order where each unit's new cell
-- is free when it moves (rows and cells from the side it moves towards).
-- The plan is kept in sample.shifting from the first write to the last,
-- with the count of units moved, so a move the script budget stops
-- part-way is taken back whole, last unit first, by editor_moveall_stopped,
-- which the game calls then.
sample.shifting = nil

local function shift_plan(dx, dy)
    local width, height = room_size()
    local plan = { dx = dx, dy = dy, done = 0, width = width, height = height, layer = 0,
                   rows = 0 }
    plan.x0, plan.x1, plan.xs = 1, width - 2, 1
    if dx > 0 then plan.x0, plan.x1, plan.xs = width - 2, 1, -1 end
    plan.y0, plan.y1, plan.ys = 1, height - 2, 1
    if dy > 0 then plan.y0, plan.y1, plan.ys = height - 2, 1, -1 end
    plan.y = plan.y0
    return plan
end

-- The next row's units join the plan; false once every row of every layer
-- is planned. The walk visits every cell: the empty ones cost one read.
local function plan_row(plan)
    local cells
    while true do
        if plan.layer >= LAYERS then return false end
        cells = layer_cells(plan.layer)
        if cells ~= nil and (plan.y - plan.y1) * plan.ys <= 0 then break end
        plan.layer, plan.y = plan.layer + 1, plan.y0
    end
    local layer, y, dx, dy = plan.layer, plan.y, plan.dx, plan.dy
    local get_x, get_y, get_data = cells.get_x, cells.get_y, cells.get_data
    local n = #plan
    for x = plan.x0, plan.x1, plan.xs do
        local tx = get_x(cells, x, y)
        local tile = tx ~= 255 and sample_tiles[tx .. "," .. get_y(cells, x, y)]
        if tile then
            local nx, ny = x + dx, y + dy
            n = n + 1
            plan[n] = { layer = layer, x = x, y = y, tx = tx, ty = get_y(cells, x, y),
                        data = get_data(cells, x, y),
                        handle = sample.unitat(tile.type, x, y, layer),
                        type = tile.type,
                        was = { get_x(cells, nx, ny), get_y(cells, nx, ny),
                                get_data(cells, nx, ny) } }
        end
    end
    plan.y, plan.rows = y + plan.ys, plan.rows + 1
    return true
end

local function inside(plan, x, y)
    return x >= 1 and y >= 1 and x <= plan.width - 2 and y <= plan.height - 2
end

-- One unit of the plan to its new cell with its facing; one pushed onto
-- the border leaves the level. False once every unit has moved.
local function shift_unit(plan, layers)
    local i = plan.done + 1
    local u = plan[i]
    if u == nil then return false end
    local cells = layers[u.layer]
    local x, y = u.x + plan.dx, u.y + plan.dy
    cells:unset(u.x, u.y)
    if inside(plan, x, y) then
        cells:set(x, y, u.tx, u.ty, u.data)
        put(u.handle, x, y, u.layer, nil)
        sample.unithandles[sample.unitkey(x, y, u.layer)] = u.handle
    elseif u.handle ~= nil then
        -- Marked first: an object taken off lasts to the tick's end,
        -- so a stop cannot tell by it whether it went.
        u.gone = true
        take_off(u.handle)
    end
    plan.done = i
    return true
end

local function shift_layers()
    local layers = {}
    for layer = 0, LAYERS - 1 do layers[layer] = layer_cells(layer) end
    return layers
end

-- The move as work over calls (see editor_work), a row's plan or a unit a
-- part; once every unit moved its step closes over further calls.
local function shift_work(work)
    local plan = work.plan
    if plan.done < #plan then return shift_unit(plan, work.layers) end
    if plan_row(plan) then return true, plan.width end
    sample.shifting = nil
    return sample.closestepwork(work)
end

-- A move stopped part-way is taken back, last unit first (the one it
-- stopped on too): each new cell gets what it held, each unit its cell,
-- facing and object again (one taken off the level is made anew). Safe to
-- run again on what it left.
function editor_moveall_stopped()
    local plan = sample.shifting
    if plan == nil then return end
    local layers = {}
    for layer = 0, LAYERS - 1 do layers[layer] = layer_cells(layer) end
    for i = math.min(plan.done + 1, #plan), 1, -1 do
        local u = plan[i]
        local cells = layers[u.layer]
        local x, y = u.x + plan.dx, u.y + plan.dy
        if inside(plan, x, y) then
            cells:set(x, y, u.was[1], u.was[2], u.was[3])
            local key = sample.unitkey(x, y, u.layer)
            if sample.unithandles[key] == u.handle then sample.unithandles[key] = nil end
        end
        cells:set(u.x, u.y, u.tx, u.ty, u.data)
        if u.gone then
            -- Gone or about to go: a unit of its own is made in its place.
            take_off(u.handle)
            placetile(u.type, u.x, u.y, u.layer, u.data, true)
            u.handle, u.gone = sample.unithandles[sample.unitkey(u.x, u.y, u.layer)], nil
        elseif u.handle ~= nil then
            put(u.handle, u.x, u.y, u.layer, nil)
            sample.unithandles[sample.unitkey(u.x, u.y, u.layer)] = u.handle
        end
        plan.done = i - 1
    end
    sample.shifting = nil
    mark()
    sample.log("editor", "moveall", "undone")
end

local steps = { [0] = { 1, 0 }, [1] = { 0, -1 }, [2] = { -1, 0 }, [3] = { 0, 1 } }

-- The move is a step of the history of its own. Planned in this call, it
-- goes on through the game's editor_work (true then): a level full of
-- units is more than one call can move.
function editor_moveall(direction)
    local step = steps[math.floor(tonumber(direction) or -1)]
    if step == nil then return false end
    close_step()
    local plan = shift_plan(step[1], step[2])
    sample.shifting = plan
    sample.log("editor", "moveall", direction)
    sample.work = { step = shift_work, plan = plan, layers = shift_layers(), what = "move",
                    progress = function() return plan.rows, LAYERS * (plan.height - 2) end }
    return editor_work()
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
    -- A timed message the clear takes along is put back.
    if line.name ~= nil and #line.handles > 0 then sample.letterclear(line.name) end
    line.text, line.name, line.handles = text, name, {}
    if text == "" then return end
    -- Below the tool bar's brushes, along the bottom edge.
    sample.textline(text, name, 24, 470, line.handles)
end

-- Off the canvas the line goes; back on it, it shows the edited level.
function sample.clearinfoline()
    local line = sample.infoline
    if line.name ~= nil and #line.handles > 0 then sample.letterclear(line.name) end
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

-- A carried object's moves: a unit dragged to another cell is the one kept
-- for it (see sample.editorunits). The sample tiles no neighbours by their
-- sides, so there is nothing else to bring up to date.
function updateunitmap(handle, _, _, x, y)
    local obj = object(handle)
    if obj == nil or obj.values[1] ~= 3 or type(x) ~= "number" or type(y) ~= "number" then
        return
    end
    sample.unithandles[sample.unitkey(x, y, obj.values[9])] = handle
end
function dynamicat() end
function dynamic() end

-- The canvas's quick controls live in a file of their own.
dofile("Data/Editor/editor_quick.lua")
