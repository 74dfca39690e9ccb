-- Menus: the game names the menu to open and reads the current one back
-- from the menu data holder; the sample builds each menu as a column of
-- generic buttons made by name.

function setupmenu(editor, editor2, editor3, editor4, levelplacer, tileplacer)
    sample.menu = { editor = editor, editor2 = editor2, editor3 = editor3,
                    editor4 = editor4, levelplacer = levelplacer, tileplacer = tileplacer }
end

-- Each menu: its buttons top to bottom (the names the game's button events
-- compare), the button the back input presses ("" for none), and whether
-- the menu cursor drives it (menus over a level move their own cursor).
sample.menus = {
    main = { rows = { "start", "custom", "settings", "credits", "quit" }, back = "quit" },
    start_new = { rows = { "pack,tuvo", "slot_change", "return" }, back = "return" },
    slots = { rows = { "s1", "s2", "s3", "erase", "return" }, back = "return" },
    slots_playlevels = { rows = { "1", "2", "3", "return" }, back = "return" },
    slots_erase = { rows = { "0tu", "1tu", "2tu", "return" }, back = "return" },
    eraseconfirm = { rows = { "yes", "no" }, back = "no" },
    watchintro = { rows = { "yes", "no", "cancel" }, back = "cancel" },
    settings = { rows = { "music", "sound", "delay", "particles", "controls", "languages",
                          "return" }, back = "return" },
    controls = { rows = { "change_keyboard", "change_gamepad", "default_keyboard",
                          "default_gamepad", "return" }, back = "return" },
    change_keyboard = { rows = {}, back = "" },
    change_gamepad = { rows = {}, back = "" },
    languages = { rows = { "return" }, back = "return" },
    playlevels = { rows = { "customlevels_play_single", "customlevels_play_pack",
                            "customlevels_play_get", "customlevels_play_getlist",
                            "return" }, back = "return" },
    playlevels_single = { rows = { "return" }, back = "return" },
    playlevels_pack = { rows = { "return" }, back = "return" },
    playlevels_getmenu = { rows = { "playlevels_get_code", "return" }, back = "return" },
    playlevels_getlist = { rows = { "return" }, back = "return" },
    playlevels_get_fail = { rows = { "return" }, back = "return" },
    playlevels_get_success = { rows = { "get_save", "return" }, back = "return" },
    playlevels_get_play = { rows = { "get_levellist", "editor_levellist", "return" },
                            back = "return" },
    playlevels_featured_fail = { rows = { "return" }, back = "return" },
    playlevels_pack_deleteconfirm = { rows = { "yes", "no" }, back = "no" },
    playlevels_single_deleteconfirm = { rows = { "yes", "no" }, back = "no" },
    playlevels_eraseslot = { rows = { "yes", "no" }, back = "no" },
    restartconfirm = { rows = { "yes", "no" }, back = "", own_cursor = true },
    ingame = { rows = {}, back = "", own_cursor = true },
    levelintro = { rows = {}, back = "", own_cursor = true },
    credits = { rows = {}, back = "" },
    thankyou = { rows = {}, back = "" },
}
-- The open menus, the current one last: "submenu" opens one over the
-- current, "closemenu" goes back to the one below, "changemenu" replaces
-- them all.
sample.menustack = sample.menustack or {}
-- The shown menu's buttons, by name.
sample.buttons = sample.buttons or {}

local function holder(name)
    local handle = sample.menu and sample.menu[name]
    if name == "general2" then handle = sample.objects and sample.objects.general2 end
    return sample.object(handle)
end

local function hide_buttons()
    for _, name in ipairs(sample.menustack) do KS_delete(name) end
    sample.buttons = {}
end

-- Shows the current menu: its buttons, the game's current-menu text, the
-- back button and the cursor mode.
local function show_current()
    local name = sample.menustack[#sample.menustack] or ""
    sample.log("menu", name == "" and "-" or name)
    local menu = sample.menus[name]
    local editor = holder("editor")
    if editor ~= nil then editor.strings[3] = name end
    local editor3 = holder("editor3")
    if editor3 ~= nil then editor3.strings[5] = menu and menu.back or "" end
    local general2 = holder("general2")
    if general2 ~= nil then
        general2.values[6] = (menu ~= nil and not menu.own_cursor) and 1 or 0
    end
    if menu == nil then return end
    local top = 240 - 25 * #menu.rows
    for row, button in ipairs(menu.rows) do
        local obj = sample.object(KS_create("Editor_editorbutton"))
        if obj ~= nil then
            obj.x = 427
            obj.y = top + 50 * (row - 1)
            obj.strings[1] = button
            obj.strings[2] = name
            -- Its caption: the language file's text of the button's name,
            -- which flag 19 has the game draw in the sample's font.
            obj.strings[5] = langtext(button)
            obj.flags[19] = true
            obj.visible = true
            sample.buttons[button] = obj
        end
    end
end

function submenu(name)
    hide_buttons()
    sample.menustack[#sample.menustack + 1] = name
    show_current()
end

function changemenu(name)
    hide_buttons()
    sample.menustack = { name }
    show_current()
end

function closemenu()
    hide_buttons()
    table.remove(sample.menustack)
    show_current()
end

-- The name of the menu open now ("" when none).
function sample.currentmenu()
    return sample.menustack[#sample.menustack] or ""
end

function buttonclicked(name) sample.clicked = name end
function makeselection() end
function rebuildmenu() show_current() end
function updatebuttontext(button, caption, menu) end
function updatecontrolicons() end

-- The button at the cursor's cell, the grid's size (one column), the
-- cursor's offset and its kind (the default look, left of the button).
function menu_position(name, column, row, flavour)
    local menu = sample.menus[name or ""]
    if menu == nil or #menu.rows == 0 then return "", 1, 1, 0, 0, "" end
    local button = menu.rows[math.floor(row or 0) + 1] or ""
    -- The log says where the cursor went, once per change.
    local at = tostring(name) .. " " .. button
    if at ~= sample.cursorat then
        sample.cursorat = at
        sample.log("cursor", at)
    end
    return button, 1, #menu.rows, 0, 0, ""
end
function tutomenu_position() return "", 1, 1, 0, 0 end
function menusetx() return 0 end
function findmenupos(name)
    local menu = sample.menus[sample.currentmenu()]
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

-- The control rows the game binds, per group of the settings file. The
-- keyboard's and the gamepad's rows are in the order of the roles the game
-- gives them (two direction sets, then idle, undo, restart, confirm, pause
-- and the second idle, undo, restart, confirm); the editor's gamepad groups
-- list their actions as the game's defaults name them.
sample.controls = {
    [0] = { "right", "up", "left", "down", "right2", "up2", "left2", "down2", "idle",
            "undo", "restart", "confirm", "pause", "idle2", "undo2", "restart2",
            "confirm2" },
    [1] = { "move", "move2", "idle", "undo", "restart", "confirm", "pause", "idle2",
            "undo2", "restart2", "confirm2" },
    [2] = { "move", "rotate", "place", "copy", "drag", "undo", "scrollleft_hotbar",
            "scrollright_hotbar", "scrollleft_tool", "scrollright_tool", "currobjlist",
            "quickmenu", "swap", "emptytile", "showdir", "cut", "autopick", "pickempty",
            "empty_hotbar", "lock", "save", "test", "scrollright_layer", "moveall",
            "scrollleft_layer", "altpress" },
    [3] = { "move", "select", "swap", "drag", "tooltip", "scrollleft", "scrollright",
            "closemenu", "tags", "remove", "edit", "addnew", "search", "autoadd", "altsave",
            "settings", "menu" },
}
sample.controlgroups = { keyboard = 0, gamepad = 1, gamepad_editor = 2,
                         gamepad_currobjlist = 3 }

function getinputcount(group)
    local rows = sample.controls[(tonumber(group) or 0) - 1]
    return rows and #rows or 0
end
function getcontrolname(group, row)
    local rows = sample.controls[tonumber(group) or -1]
    return rows and rows[(tonumber(row) or -1) + 1] or ""
end
-- The cell of an action; an unknown group or action names no cell (-1,
-- outside the controls array), so nothing is written.
function getcontrolid(group, name)
    local column = sample.controlgroups[group or ""]
    if column == nil then return -1, -1 end
    for row, n in ipairs(sample.controls[column]) do
        if n == name then return column, row - 1 end
    end
    return -1, -1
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

-- Every text the sample shows comes from the language file's [texts]
-- group; a key the file lacks reads as the empty text.
function langtext(key)
    local text = KS_read("lang", "texts", tostring(key or ""))
    if type(text) ~= "string" then return "" end
    return text
end
