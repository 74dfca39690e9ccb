-- A world map's level icons and paths in the editor.
--
-- The icon's menu ("addlevel") gets the rest of its buttons beside the
-- colour and style ones: "changelevel" (showing the level the icon leads
-- to), the number steps "y--" to "y++" and "removelevel". "changelevel"
-- opens the level list ("levelselect"): a level button per level of the
-- world, which the pointer highlights and a click chooses, "sort", which
-- turns the order round, and "return".
--
-- The palette's path brush places a path on the map; its "brush_pathsetup"
-- opens the path menu ("setpath") on the path placed last, whose buttons
-- the menu cursor walks: "hidden", "visible", the gates "s1" to "s5", the
-- requirement's steps and "return", with the requirement shown beside.
--
-- The game's own button events act on all of these menus.

local function object(handle) return sample.object(handle) end
local function holder(name) return object(sample.menu and sample.menu[name]) end

-- A shown button, known by name while its menu is open.
local function make(kind, name, menu, x, y)
    local obj = sample.makebutton(kind, name, menu, x, y)
    if obj ~= nil and sample.buttons ~= nil then sample.buttons[name] = obj end
    return obj
end

-- ---- the icon's menu and the level list ----------------------------------------

local addlevel_more = { "changelevel", "y--", "y-", "y+", "y++", "removelevel" }

-- The icon's menu and the list take presses, which want the menu cursor's
-- mode; neither has a grid for the cursor to walk. The icon's menu keeps
-- the button last pressed as the one under the cursor, so a colour pick
-- begun by a click goes on under the arrows, and confirm ends it.
sample.menus.addlevel.own_cursor = nil
sample.menus.levelselect = { rows = {}, back = "return" }
local menu_menu_position = menu_position
function menu_position(name, ...)
    local editor2 = holder("editor2")
    if name ~= "addlevel" or editor2 == nil then return menu_menu_position(name, ...) end
    return editor2.strings[3], 1, 1, 0, 0, ""
end

-- The column beside the colour and style buttons; "changelevel" shows the
-- name of the icon's level.
local function lay_out_addlevel()
    local editor = holder("editor")
    local icon = editor ~= nil and object(editor.values[13]) or nil
    for i, name in ipairs(addlevel_more) do
        local b = make("Editor_editorbutton", name, "addlevel", 300, 40 + 40 * (i - 1))
        if b ~= nil and name == "changelevel" and icon ~= nil and icon.strings[5] ~= "" then
            b.strings[5] = icon.strings[5]
            b.flags[19] = true
        end
    end
end

-- One page: the world's levels, named, in rows of three, last first when the sort
-- order (value U of the second editor holder) is 1; the sort and the way
-- back below.
local function lay_out_levelselect()
    local editor2, editor3 = holder("editor2"), holder("editor3")
    if editor3 ~= nil then editor3.values[18] = 0 end
    local levels = sample.editorlevels()
    if editor2 ~= nil and editor2.values[21] == 1 then
        for i = 1, #levels // 2 do
            levels[i], levels[#levels + 1 - i] = levels[#levels + 1 - i], levels[i]
        end
    end
    sample.makelevelbuttons(levels, "levelselect")
    make("Editor_editorbutton", "sort", "levelselect", 327, 430)
    make("Editor_editorbutton", "return", "levelselect", 427, 430)
end

-- ---- paths ------------------------------------------------------------------------

sample.menus.setpath = { rows = { "hidden", "visible", "s1", "s2", "s3", "s4", "s5",
                                  "y--", "y-", "y+", "y++", "return" },
                         columns = 2, back = "return" }

-- The path menu edits the path placed last, while it is still on the map.
local function edited_path()
    local path = object(sample.lastpath)
    if path == nil or path.values[1] ~= 3 then return nil end
    return sample.lastpath
end

local function lay_out_setpath()
    local editor = holder("editor")
    local number = make("Editor_number", "", "", 700, 240)
    if number ~= nil then number.strings[2] = "PathSetup" end
    local path = edited_path()
    if editor ~= nil and path ~= nil then editor.values[13] = path end
end

local function lay_out(opened)
    local name = sample.currentmenu()
    if name == "addlevel" then
        lay_out_addlevel()
    elseif name == "levelselect" then
        lay_out_levelselect()
    elseif name == "setpath" and opened then
        lay_out_setpath()
    end
end

local maps_submenu, maps_closemenu, maps_changemenu = submenu, closemenu, changemenu
function submenu(name, ...)
    maps_submenu(name, ...)
    lay_out(true)
end
function closemenu(...)
    maps_closemenu(...)
    lay_out(false)
end
function changemenu(name, ...)
    maps_changemenu(name, ...)
    lay_out(false)
end

-- A button of a shown menu takes its new text at once.
local menu_updatebuttontext = updatebuttontext
function updatebuttontext(button, text, menu, ...)
    menu_updatebuttontext(button, text, menu, ...)
    local b = sample.buttons and sample.buttons[button]
    if b ~= nil and b.strings[2] == menu then
        b.strings[5] = tostring(text)
        b.flags[19] = true
    end
end

-- The icons and paths placed on the map: they are no tiles of its layers,
-- and their removal takes them away whole.
sample.mapobjects = sample.mapobjects or {}

-- The path brush: a path on the cell, remembered for the path menu. The
-- level brush's icon is the one the icon's menu opens on.
local maps_placelevel = sample.placers.level
sample.placers.level = function(...)
    maps_placelevel(...)
    local editor = holder("editor")
    if editor ~= nil and editor.values[13] ~= 0 then
        sample.mapobjects[editor.values[13]] = true
    end
end
sample.placers.path = function(x, y, layer)
    local handle = KS_create("path")
    local path = object(handle)
    if path == nil then return end
    path.values[1], path.values[4], path.values[5], path.values[9] = 3, x, y, layer
    path.x = math.floor(sample.room.x + (x + 0.5) * sample.room.tile)
    path.y = math.floor(sample.room.y + (y + 0.5) * sample.room.tile)
    path.visible = true
    sample.lastpath = handle
    sample.mapobjects[handle] = true
end

local objectlist_removetile = removetile
function removetile(handle, x, y, ...)
    if not sample.mapobjects[handle] then return objectlist_removetile(handle, x, y, ...) end
    sample.mapobjects[handle] = nil
    if sample.lastpath == handle then sample.lastpath = nil end
    KS_cleanremove(handle)
end

-- The info line over a path: its gate and what it asks.
function getpathdetails(name, style, gate, requirement)
    return "path, gate " .. tostring(gate) .. ", needs " .. tostring(requirement)
end

-- The palette's way to the path menu, below the direction buttons.
local menudata_editorpalette = sample.editorpalette
function sample.editorpalette(...)
    menudata_editorpalette(...)
    make("Editor_editorbutton", "brush_pathsetup", "currobjlist", 790, 310)
end
