-- The editor's palette menu and a world map's level icons.
--
-- The level settings (F1) list "palette", which opens the palette menu: one
-- button per palette, "name,1" for the game's (Data/Palettes) and "name,0"
-- for the world's own, a colour selector the game previews them on, and
-- "return". On a map the "level" brush places a level icon and opens the
-- add-level menu for it: "setcolour" and "setclearcolour" arm a palette
-- picker that the arrows then move.
--
-- Until the game's own buttons of the palette menu act, "buttonclicked"
-- does what they do, changing nothing else; the palette buttons hand their
-- name to the game's palette change. The add-level menu's buttons are the
-- game's own (editor_iconpaths.lua lays out the rest of them).

local function object(handle) return sample.object(handle) end
local function holder(name) return object(sample.menu and sample.menu[name]) end

sample.menus.editorsettingsmenu = sample.menus.editorsettingsmenu
    or { rows = { "palette" }, back = "" }
sample.menus.paletteload = { rows = {}, back = "return" }
sample.menus.addlevel = { rows = {}, back = "", own_cursor = true }

local function palettes(folder, root, rows)
    local files = KS_filelist(folder, "*.png")
    if type(files) ~= "table" then return end
    for _, file in ipairs(files) do
        local name = tostring(file)
        if name:match("^[%w_%-]+%.png$") then
            rows[#rows + 1] = name .. "," .. root
            -- The row says which palette it is: its file's name.
            sample.listcaptions[rows[#rows]] = name:gsub("%.png$", "")
            sample.log("palette", sample.listcaptions[rows[#rows]])
        end
    end
end

sample.menubuilders.paletteload = function()
    local rows = {}
    palettes("Data/Palettes/", 1, rows)
    if sample.editorworld ~= nil then
        palettes("Data/Worlds/" .. sample.editorworld .. "/Palettes/", 0, rows)
    end
    rows[#rows + 1] = "return"
    return rows
end

local function make(kind, menu, x, y)
    local handle = KS_create(kind)
    local obj = object(handle)
    if obj == nil then return nil end
    obj.x, obj.y = x, y
    obj.strings[2] = menu
    if kind == "Editor_editorbutton" then obj.strings[6] = "" end
    obj.visible = true
    return obj, handle
end

-- The add-level menu's buttons, its palette (7 by 5 cells) with the two
-- pickers, and the preview of the icon's marker.
local addlevel_buttons = { "setcolour", "setclearcolour", "l1", "l2", "l3", "l4", "l5",
                           "s1", "s2", "s3", "return" }
local function lay_out_addlevel()
    for i, name in ipairs(addlevel_buttons) do
        local b = make("Editor_editorbutton", "addlevel", 120, 40 + 40 * (i - 1))
        if b ~= nil then b.strings[1] = name end
    end
    local selector, handle = make("Editor_colourselector", "addlevel", 560, 200)
    if selector ~= nil then
        selector.values[1], selector.values[2] = 6, 4
        KS_loadcolourselector(handle, "Data\\Palettes\\default.png")
    end
    make("Editor_palettepicker", "addlevel", 0, 0)
    make("Editor_palettepicker 2", "addlevel", 0, 0)
    local preview = make("Editor_levelnum", "addlevel", 560, 360)
    if preview ~= nil then preview.values[1] = 0 end
end

local function lay_out()
    local name = sample.currentmenu()
    if name == "paletteload" then
        local selector = make("Editor_colourselector", "paletteload", 700, 240)
        if selector ~= nil then selector.strings[1] = "" end
    elseif name == "addlevel" then
        lay_out_addlevel()
    end
end

local menu_submenu, menu_closemenu = submenu, closemenu
function submenu(name, ...)
    menu_submenu(name, ...)
    lay_out()
end
function closemenu(...)
    menu_closemenu(...)
    lay_out()
end

-- The level brush: a level icon on the cell, and its menu.
sample.placers.level = function(x, y, layer)
    local handle = KS_create("level")
    local icon = object(handle)
    local editor = holder("editor")
    if icon == nil or editor == nil then return end
    icon.values[1], icon.values[4], icon.values[5], icon.values[9] = 3, x, y, layer
    icon.values[12], icon.values[13], icon.values[14] = 2, 1, 0
    icon.x = math.floor(sample.room.x + (x + 0.5) * sample.room.tile)
    icon.y = math.floor(sample.room.y + (y + 0.5) * sample.room.tile)
    icon.visible = true
    editor.values[13] = handle
    submenu("addlevel")
end

-- What the game's buttons of these menus do.
local clicks = {
    editorsettingsmenu = function(name)
        if name == "palette" then submenu("paletteload") end
    end,
    paletteload = function(name)
        local editor, editor2, editor3 = holder("editor"), holder("editor2"), holder("editor3")
        if name == "return" then
            closemenu()
        elseif name:match(",%d$") and editor ~= nil and editor.values[8] == 0 and editor2 ~= nil
            and editor3 ~= nil then
            editor3.values[16], editor2.values[8] = 1, 1
            KS_parsestring(name)
            KS_loop("changepalette", 1)
        end
    end,
}

sample.onclicks(clicks)

-- The level brush joins the tool bar.
sample.editorbrushes[#sample.editorbrushes + 1] = "level"

dofile("Data/Editor/editor_iconpaths.lua")
