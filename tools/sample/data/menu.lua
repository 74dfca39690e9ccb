-- Menus: the sample keeps the game's own; the game tells the scripts when a
-- menu changes and asks them for a few texts.

function setupmenu(editor, editor2, editor3, editor4, levelplacer, tileplacer)
    sample.menu = { editor = editor, editor2 = editor2, editor3 = editor3,
                    editor4 = editor4, levelplacer = levelplacer, tileplacer = tileplacer }
end

-- The sample's menus: a column of generic buttons each, made by name. A
-- button keeps its name in its first string and its menu in the second, so
-- KS_delete takes a menu's buttons away again. back names the button the
-- back input presses ("" for none).
sample.menus = sample.menus or {}
sample.menus.main = { rows = { "start", "settings", "credits", "exit" }, back = "exit" }
-- The open menu's buttons, by name.
sample.buttons = sample.buttons or {}

local function holder(name)
    local handle = sample.menu and sample.menu[name]
    if name == "general2" then handle = sample.objects and sample.objects.general2 end
    return sample.object(handle)
end

local function open_menu(name)
    local menu = sample.menus[name]
    if sample.currentmenu ~= nil then KS_delete(sample.currentmenu) end
    sample.buttons = {}
    sample.currentmenu = name
    local editor = holder("editor")
    if editor ~= nil then editor.strings[3] = name end
    if menu == nil then return end
    for row, button in ipairs(menu.rows) do
        local handle = KS_create("Editor_editorbutton")
        local obj = sample.object(handle)
        if obj ~= nil then
            obj.x = 427
            obj.y = 180 + 50 * (row - 1)
            obj.strings[1] = button
            obj.strings[2] = name
            obj.visible = true
            sample.buttons[button] = handle
        end
    end
    local editor3 = holder("editor3")
    if editor3 ~= nil then editor3.strings[5] = menu.back or "" end
    -- The cursor drives the menu: cursor mode 1.
    local general2 = holder("general2")
    if general2 ~= nil then general2.values[6] = 1 end
end

function submenu(name) open_menu(name) end
function changemenu(name) open_menu(name) end
function closemenu()
    if sample.currentmenu ~= nil then KS_delete(sample.currentmenu) end
    sample.buttons = {}
    sample.currentmenu = nil
    local editor = holder("editor")
    if editor ~= nil then editor.strings[3] = "" end
end
function buttonclicked(name) sample.clicked = name end
function makeselection() end
-- The button at the cursor's cell, the grid's size, the cursor's offset
-- and its kind (the default look, left of the button).
function menu_position(name, column, row, flavour)
    local menu = sample.menus[name]
    if menu == nil then return "", 1, 1, 0, 0, "" end
    return menu.rows[(row or 0) + 1] or "", 1, #menu.rows, 0, 0, ""
end
function tutomenu_position() return "", 1, 1, 0, 0 end
function menusetx() return 0 end
function findmenupos(name)
    local menu = sample.menus[sample.currentmenu or ""]
    local editor2 = holder("editor2")
    if menu == nil or editor2 == nil then return end
    for row, button in ipairs(menu.rows) do
        if button == name then editor2.values[3] = row - 1 end
    end
end
function hidecursor() end
function scrollarea() end
function menudebug() end
function timedmessage() end
function displaybigtext() end
function rewritecontrolicontext() end
-- The control rows the game binds: the keyboard's 17 and the gamepad's 11,
-- in the order of the game's roles (two direction sets, then idle, undo,
-- restart, confirm, pause and the second idle, undo, restart, confirm).
sample.controls = {
    [0] = { "right", "up", "left", "down", "right2", "up2", "left2", "down2", "idle",
            "undo", "restart", "confirm", "pause", "idle2", "undo2", "restart2",
            "confirm2" },
    [1] = { "move", "move2", "idle", "undo", "restart", "confirm", "pause", "idle2",
            "undo2", "restart2", "confirm2" },
}
function getinputcount(group)
    local rows = sample.controls[(group or 0) - 1]
    return rows and #rows or 0
end
function getcontrolname(group, row)
    local rows = sample.controls[group or -1]
    return rows and rows[(row or 0) + 1] or ""
end
function getcontrolid(group, name)
    local column = group == "gamepad" and 1 or 0
    for row, n in ipairs(sample.controls[column]) do
        if n == name then return column, row - 1 end
    end
    return 0, 0
end
function geteditorkey_n() return "" end
function getnamegivingtitle() return "" end
function sanitizetext(text) return text end
function continuetext() return "" end
-- A screen transition: a column of small blobs and two big ones sweep in
-- from the left, cover the screen by the time they turn (42 ticks at a
-- fifth of their speed per tick) and leave the way they came.
function dotransition()
    local speed = 5 * 1000 / 42
    for row = 0, 4 do
        local obj = sample.object(KS_create("Transition_blob"))
        if obj ~= nil then
            obj.x = -980
            obj.y = 48 + row * 96
            obj.values[1], obj.values[2], obj.values[3] = 0, speed, 0
        end
    end
    for row = 0, 1 do
        local obj = sample.object(KS_create("Transition_bigblob"))
        if obj ~= nil then
            obj.x = -1000
            obj.y = 120 + row * 240
            obj.values[1], obj.values[2], obj.values[3] = 0, speed, 0
        end
    end
end
function dointro() end

-- Texts of the level intro, from the language file's words.
function langtext(key)
    if key == "author" then return "By" end
    return ""
end
