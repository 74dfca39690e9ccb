-- Editor thumbnails and cursor.


-- The cursor's preview: the held unit's picture from the game's sprites
-- ("<name>_1_1.png"); nothing for the empty tile.
function updatecursorthumbnail(name, handle)
    local icon = sample.object(handle)
    if icon == nil then return end
    local tile = nil
    for _, t in pairs(sample_tiles) do
        if t.kind == name then tile = t end
    end
    icon.strings[1] = tile ~= nil and tile.sprite or ""
    icon.values[6], icon.values[8] = 1, 1
    -- The unit a level loaded into the editor puts back in hand.
    if tile ~= nil then sample.lastbrush = name end
    -- A new brush in hand: its button is marked.
    if sample.refreshmarks ~= nil then sample.refreshmarks() end
end

-- The object palette: Tab opens the current object list, one object button
-- per unit of the sample on the grid's first row; a click picks the unit.
-- Each button's record is "number,name,number" as the game splits it.
sample.palette = { "wall", "player", "goal", "block", "hole", "gate" }
-- The grid's first cell, where the game's list selector rests.
sample.palettecorner = { x = 54, y = 120 }

local function unit_tile(name)
    for key, tile in pairs(sample_tiles) do
        if tile.kind == name then return key, tile end
    end
    return nil
end

-- Each entry shows the unit it places: its first picture, tinted as on the
-- canvas, a thumbnail that follows the entry's button while the palette
-- slides in. The backing button keeps its own colours.
local function clear_palette_pictures() KS_clearthumbnails("currobjlist") end

local function lay_out_palette()
    local corner = sample.palettecorner
    KS_setobjlisttopleft(corner.x, corner.y)
    clear_palette_pictures()
    for i, name in ipairs(sample.palette) do
        local key, tile = unit_tile(name)
        local handle = KS_create("Editor_objlistbutton")
        local obj = sample.object(handle)
        if obj ~= nil and tile ~= nil then
            local column, row = (i - 1) % 15, (i - 1) // 15
            local x, y = corner.x + 36 * column, corner.y + 36 * row
            obj.x, obj.y = x, y
            obj.values[4], obj.values[5], obj.values[18], obj.values[19] = x, y, x, y
            obj.values[7], obj.values[8] = column, row
            obj.strings[1] = i .. "," .. name .. "," .. (i + 100)
            obj.strings[2] = "currobjlist"
            obj.strings[4] = tile.colour[1] .. "," .. tile.colour[2]
            obj.strings[5] = name
            -- The entry says what it is, as the bar's brush of its unit does.
            obj.strings[6] = langtext("tip_brush_" .. name)
            obj.visible = true
            -- A frame slot per entry: a slot holds one picture for every
            -- thumbnail that shows it.
            KS_thumbnail("Sprites\\", tile.sprite .. "_1", i, x, y, handle,
                         tile.colour[1], tile.colour[2], 0, 0, "currobjlist", name)
        end
    end
end

-- The hotbar: ten slots along the top edge, left of the layer buttons, each
-- a button with a picture over it, made once for the session; the slot
-- number is value B. A level's clear marks them for removal (flag 15), and
-- E over a map's icon opens the canvas again before the mark takes them:
-- marked slots are gone already.
local function hotbar_alive()
    if sample.hotbar == nil then return false end
    local ok, live = pcall(function()
        local first = sample.object(sample.hotbar[1])
        return first.values[2] == 0 and first.flags[15] == false
    end)
    return ok and live
end

local function make_hotbar()
    if hotbar_alive() then return end
    sample.hotbar, sample.hotbarthumbs = {}, {}
    for slot = 0, 9 do
        local x, y = 150 + 36 * slot, 24
        local handle = KS_create("Editor_hotbarbutton")
        local button = sample.object(handle)
        local thumb = sample.object(KS_create("Editor_thumbnail_hotbar"))
        if button ~= nil and thumb ~= nil then
            button.x, button.y, thumb.x, thumb.y = x, y, x, y
            -- Home position (R, S), where a menu's slide puts the buttons
            -- back: the canvas's slides move the hotbar with the menus.
            button.values[18], button.values[19] = x, y
            button.values[2], thumb.values[2] = slot, slot
            button.values[4], button.values[5] = -1, -1
            button.strings[1], button.strings[2] = "", ""
            button.visible, thumb.visible = true, false
            -- The unit's 24-pixel picture at three quarters, inside the
            -- slot's rim.
            thumb.scaleX, thumb.scaleY = 0.75, 0.75
            sample.hotbar[#sample.hotbar + 1] = handle
            sample.hotbarthumbs[#sample.hotbarthumbs + 1] = thumb
        end
    end
end

-- The slot's picture is its unit's first picture, in the unit's colour,
-- in the frame of the thumbnails' picture that belongs to the slot; an
-- empty slot shows none.
function hotbar_updatethumbnail(target, handle, slot)
    local thumb = sample.object(handle)
    if thumb == nil then return end
    local _, tile = unit_tile(target)
    if tile ~= nil then
        KS_thumbnail_loadimage(handle, 0, slot, "Data/Sprites/" .. tile.sprite .. "_1.png")
        KS_setcolour(handle, tile.colour[1], tile.colour[2])
    end
    thumb.visible = tile ~= nil
    sample.log("hotbar", slot, target ~= "" and target or "-")
end

function editor_pickobj(number, name)
    return name, 0, 0
end

-- The object under the cursor becomes the held one: its unit, read from
-- the level's map at its cell.
function copytile(placerhandle, handle)
    local placer, obj = sample.object(placerhandle), sample.object(handle)
    if placer == nil or obj == nil or sample.objects.tilemap == nil then return end
    local cells = TileMap.new(sample.objects.tilemap)[math.floor(obj.values[9] or 0)]
    if cells == nil then return end
    local x, y = obj.values[4], obj.values[5]
    local tile = sample_tiles[cells:get_x(x, y) .. "," .. cells:get_y(x, y)]
    if tile == nil then return end
    placer.strings[1] = tile.kind
    placer.values[4], placer.values[5] = 0, 0
end

-- On the canvas and its palette the slots stand in the layer of the
-- level's covers, in front of the top one that a smaller level's room puts
-- under the row (the slot, then its picture over it); under the other
-- menus over the canvas they go back below the menus' backdrop.
local function hotbar_layer(menu)
    if not hotbar_alive() then return end
    local layer = (menu == "editor" or menu == "currobjlist") and 2 or 1
    for i, handle in ipairs(sample.hotbar) do
        pcall(function()
            local button, thumb = sample.object(handle), sample.hotbarthumbs[i]
            if button ~= nil then button.layer = layer end
            if thumb ~= nil then thumb.layer = layer end
        end)
    end
end

local palette_submenu, palette_changemenu, palette_closemenu = submenu, changemenu, closemenu
local function after_menu()
    local menu = sample.currentmenu()
    if menu == "currobjlist" then
        lay_out_palette()
    else
        clear_palette_pictures()
        if menu == "editor" then make_hotbar() end
    end
    hotbar_layer(menu)
end
function submenu(name, ...)
    palette_submenu(name, ...)
    after_menu()
end
function changemenu(name, ...)
    palette_changemenu(name, ...)
    after_menu()
end
function closemenu(...)
    palette_closemenu(...)
    after_menu()
end


-- The editor menu's themes and the object-edit menu.
dofile("Data/Editor/editor_objectedit.lua")
