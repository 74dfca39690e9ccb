-- The editor's drawing tools on the sample's units: the line's cell
-- walker, the cells a line or rectangle commits, the change of an object
-- into the held one, the flood fill and its preview, and the selection the
-- cursor carries, stamps, rotates and flips. Only the inner cells change:
-- the level's outer ring stays its edge.

local function object(handle) return sample.object(handle) end

-- The level's size in cells, values K and M of the general data holder.
local function inner(c, r)
    local general = object(sample.objects.general)
    if general == nil then return false end
    return c >= 1 and r >= 1 and c <= general.values[11] - 2 and r <= general.values[13] - 2
end

local function tile_of(name)
    for _, tile in pairs(sample_tiles) do
        if tile.kind == name or tile.type == name then return tile end
    end
    return nil
end

-- The grid objects of a cell on a layer (value A 3), by handle and kind.
local objects_at = sample.editorunits

-- What a cell holds on a layer, as one word ("" when empty).
local function content(c, r, layer)
    local kinds = {}
    for _, found in ipairs(objects_at(c, r, layer)) do kinds[#kinds + 1] = found.kind end
    return table.concat(kinds, "+")
end

local function empty_cell(c, r, layer)
    for _, found in ipairs(objects_at(c, r, layer)) do removetile(found.handle, c, r) end
end

-- The cell then holds the named object alone; the empty name empties it.
local function put(name, c, r, layer, facing)
    local tile = tile_of(name)
    local kind = tile ~= nil and tile.kind or ""
    if content(c, r, layer) == kind then return end
    empty_cell(c, r, layer)
    if tile ~= nil then placetile(tile.kind, c, r, layer, facing) end
end

local function unsaved()
    local editor3 = object(sample.menu and sample.menu.editor3)
    if editor3 ~= nil then editor3.values[16] = 1 end
end

-- The line's point has stepped to (h, i) on its way to the target cell:
-- the cell it is in is reported once, when it is new and inside the ring,
-- and the line is done once the point is in the target cell.
function editor_drawline(h, i, target_c, target_r, last_c, last_r)
    local c, r = math.floor(h), math.floor(i)
    local new = (c ~= last_c or r ~= last_r) and inner(c, r)
    return c == target_c and r == target_r, new, c, r
end

-- A line or rectangle: the held object on every listed cell.
function placetile_table(name, cells, layer, facing)
    if type(cells) ~= "table" then return end
    for _, cell in ipairs(cells) do
        local c, r = cell[1], cell[2]
        if type(c) == "number" and type(r) == "number" and inner(c, r) then
            put(name, c, r, layer, facing)
        end
    end
end

-- The normal tool over an object: it becomes the held one.
function changetile(name, c, r, layer, facing, handle)
    local obj, tile = object(handle), tile_of(name)
    if obj == nil or tile == nil or not inner(c, r) then return end
    if obj.className == tile.type then return end
    removetile(handle, c, r)
    placetile(tile.kind, c, r, layer, facing)
end

-- The kind a cell's tile on a layer stands for, with the tile ("" and nil
-- for an empty cell or a tile of no unit the sample knows).
local function cell_kind(cells, x, y)
    local tx = cells:get_x(x, y)
    local tile = tx ~= 255 and sample_tiles[tx .. "," .. cells:get_y(x, y)] or nil
    return tile ~= nil and tile.kind or "", tile
end

local function map_layer(layer)
    if sample.objects.tilemap == nil then return nil end
    return TileMap.new(sample.objects.tilemap)[math.floor(layer or 0)]
end

-- The cells joined to (c, r) through their sides whose map cell holds
-- what it holds, inside the ring (the game walks the map: a walk of the
-- whole level is more than one call of the scripts could make), as one
-- flat list of columns and rows; with what (c, r) holds and its tile.
local function area(c, r, layer)
    local cells = map_layer(layer)
    local general = object(sample.objects.general)
    if cells == nil or general == nil then return {}, "" end
    local want, tile = cell_kind(cells, c, r)
    return cells:area(c, r, 1, 1, general.values[11] - 2, general.values[13] - 2), want, tile
end

-- A fill changes at most this many cells in one call of the scripts, and
-- stops sooner once a call has run this long (seconds; a busy machine
-- does less in it); the rest waits for the game's next "editor_work". The
-- preview marks at most the first cells of an area, nearest the cursor.
local WORK_CELLS, WORK_TIME = 1000, 0.025
local PREVIEW_CELLS = 4000

-- What the player is told of each kind of work while it goes on and once
-- it is done (language file keys).
local WORDS = {
    fill = { going = "editor_filling", done = "editor_filldone" },
    undo = { going = "editor_undoing", done = "editor_undodone" },
    move = { going = "editor_moving", done = "editor_movedone" },
}

-- The edit the game goes on with, a part a tick.
sample.work = nil

-- Goes on with the edit spread over ticks: true while some of it is left.
-- A part of the work is true while more is left, and may say what it cost
-- in cells (one without).
function editor_work()
    local work = sample.work
    if work == nil then return false end
    local started, done, parts = platformtime(), 0, 0
    while true do
        local more, cost = work.step(work)
        if not more then break end
        done, parts = done + (cost or 1), parts + 1
        if done >= WORK_CELLS or ((cost ~= nil or parts % 20 == 0)
                                  and platformtime() - started >= WORK_TIME) then
            work.spread = true
            sample.showprogress(work)
            return true
        end
    end
    sample.work = nil
    if work.spread and work.told ~= nil then timedmessage(langtext(WORDS[work.what].done)) end
    return false
end

-- Work spread over ticks says how far it is, each tenth of it, in the
-- language file's words ("$1" the share done): the keys pressed meanwhile
-- act after it.
function sample.showprogress(work)
    if work.progress == nil then return end
    local done, total = work.progress(work)
    if total == nil or total <= 0 then return end
    local share = math.min(99, math.floor(done * 100 / total))
    local tenth = share // 10
    if work.told ~= nil and tenth <= work.told then return end
    work.told = tenth
    local text = langtext(WORDS[work.what].going)
    timedmessage((text:gsub("%$1", tostring(share))))
    sample.log("editor", "progress", work.what or "fill", share)
end

-- One cell of a fill: its unit goes (found by the tile the area was
-- walked by), and the held one comes.
local function fill_cell(work)
    local at = work.at
    local x, y = work.cells[at], work.cells[at + 1]
    -- A fill spread over calls closes its undo step over calls too.
    if x == nil then
        if work.spread then return sample.closestepwork(work) end
        return false
    end
    work.at = at + 2
    if work.was ~= nil then
        local handle = sample.unitat(work.was.type, x, y, work.layer)
        if handle ~= nil then removetile(handle, x, y) end
    end
    if work.tile ~= nil then placetile(work.tile.kind, x, y, work.layer, work.facing) end
    return true
end

-- The fill: the area under the cursor becomes the held object (the empty
-- name erases it). The test marks the cells a fill would change. True when
-- the game is to go on with it through editor_work.
function flood_fill(name, c, r, layer, facing, test)
    if not inner(c, r) or (test and sample.work ~= nil) then return false end
    local tile = tile_of(name)
    local cells, want, was = area(c, r, layer)
    if want == (tile ~= nil and tile.kind or "") then return false end
    if test then
        for at = 1, math.min(#cells, PREVIEW_CELLS * 2), 2 do
            KS_editormarker(cells[at], cells[at + 1])
        end
        return false
    end
    sample.work = { step = fill_cell, cells = cells, at = 1, layer = layer, facing = facing,
                    tile = tile, was = was, what = "fill",
                    progress = function(w) return (w.at - 1) // 2, #w.cells // 2 end }
    return editor_work()
end

-- ---- The carried selection --------------------------------------------------

-- The selection: its width and height, and each object in it with its
-- kind, layer and cell within it; "copy" is the handle of its carried copy.
sample.selection = sample.selection or { width = 0, height = 0, items = {} }

local function editor4() return object(sample.menu and sample.menu.editor4) end

-- A carried copy (value A 2) at its cell within the selection (D, E); the
-- game moves it with the cursor.
local function carry(item)
    local tile = tile_of(item.kind)
    local handle = KS_create(tile.type)
    local obj = object(handle)
    if obj == nil then return end
    obj.values[1], obj.values[4], obj.values[5], obj.values[9] = 2, item.x, item.y, item.layer
    obj.visible = false
    sample.loadunitsprite(handle, tile.kind)
    KS_setcolour(handle, tile.colour[1], tile.colour[2])
    item.copy = handle
end

local function place_copies()
    for _, item in ipairs(sample.selection.items) do
        local copy = object(item.copy)
        if copy ~= nil then copy.values[4], copy.values[5] = item.x, item.y end
    end
end

-- Picks the objects of the rectangle; the level keeps them.
function editor_setselectionrect(left, top, width, height)
    local sel = { width = width, height = height, items = {} }
    sample.selection = sel
    local general = object(sample.objects.general)
    if general == nil then return end
    -- Only the part inside the level is walked, whatever the numbers say.
    for x = math.max(0, 1 - left), math.min(width, general.values[11] - 1 - left) - 1 do
        for y = math.max(0, 1 - top), math.min(height, general.values[13] - 1 - top) - 1 do
            for layer = 0, 2 do
                for _, found in ipairs(objects_at(left + x, top + y, layer)) do
                    sel.items[#sel.items + 1] = { kind = found.kind, x = x, y = y, layer = layer }
                end
            end
        end
    end
    for _, item in ipairs(sel.items) do carry(item) end
    sample.log("selection", left .. "," .. top, width .. "x" .. height, #sel.items)
end

-- Stamps the selection with its bottom-right cell at (right, bottom): the
-- cells it covers become its cells, empty ones included; with Shift only
-- the empty cells of the level take its objects.
function editor_selectionrect_place(right, bottom, keep)
    local sel = sample.selection
    local left, top = right - (sel.width - 1), bottom - (sel.height - 1)
    if not keep then
        for x = 0, sel.width - 1 do
            for y = 0, sel.height - 1 do
                if inner(left + x, top + y) then
                    for layer = 0, 2 do empty_cell(left + x, top + y, layer) end
                end
            end
        end
    end
    for _, item in ipairs(sel.items) do
        local c, r = left + item.x, top + item.y
        if inner(c, r) and content(c, r, item.layer) == "" then
            placetile(item.kind, c, r, item.layer, 0)
        end
    end
    unsaved()
    -- The canvas closes no undo step for a stamp: it is one of its own.
    updateundo_editor()
end

-- A quarter turn, 1 clockwise and -1 the other way: the width and height
-- change places, in the game's geometry too, before it redraws the outline.
function editor_rotateselection(way)
    local sel = sample.selection
    for _, item in ipairs(sel.items) do
        if way == 1 then
            item.x, item.y = sel.height - 1 - item.y, item.x
        else
            item.x, item.y = item.y, sel.width - 1 - item.x
        end
    end
    sel.width, sel.height = sel.height, sel.width
    local geometry = editor4()
    if geometry ~= nil then geometry.values[20], geometry.values[21] = sel.width, sel.height end
    place_copies()
end

-- A mirror image: 1 left to right, 2 top to bottom.
function editor_flipselection(way)
    local sel = sample.selection
    for _, item in ipairs(sel.items) do
        if way == 1 then item.x = sel.width - 1 - item.x else item.y = sel.height - 1 - item.y end
    end
    place_copies()
end

