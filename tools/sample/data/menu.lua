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
    -- Below the title's letters, its dashes and the editor's badge, above
    -- the picture at the bottom edge. No back button: a player backing out
    -- of the menus behind it with Escape lands here and stays; only Quit
    -- itself ends the game.
    main = { rows = { "start", "custom", "settings", "editor", "credits", "quit" }, back = "",
             area = { 246, 440 } },
    start_new = { rows = { "pack,tuvo", "slot_change", "return" }, back = "return" },
    slots = { rows = { "s1", "s2", "s3", "erase", "return" }, back = "return" },
    slots_playlevels = { rows = { "1", "2", "3", "return" }, back = "return" },
    slots_erase = { rows = { "0tu", "1tu", "2tu", "return" }, back = "return" },
    eraseconfirm = { rows = { "yes", "no" }, back = "no" },
    watchintro = { rows = { "yes", "no", "cancel" }, back = "cancel" },
    -- The rows the game's returns put the cursor back on: "language" 3,
    -- "controls" 4; in the controls menu "gamepad" 1 and "keyboard" 3.
    settings = { rows = { "music", "sound", "delay", "language", "controls", "particles",
                          "shake", "contrast", "restartask", "grid", "wobble", "blinking",
                          "fullscreen", "return" }, back = "return" },
    controls = { rows = { "disable_gamepad", "gamepad", "default_gamepad", "keyboard",
                          "default_keyboard", "return" }, back = "return" },
    -- The key list's and the pad list's rows name an action and its key:
    -- their columns stand wide apart, for the longest of them.
    keyboard = { rows = {}, columns = 2, columnstep = 360, back = "return" },
    gamepad = { rows = {}, columns = 2, columnstep = 360, back = "return" },
    change_keyboard = { rows = {}, back = "" },
    change_gamepad = { rows = {}, back = "" },
    languages = { rows = {}, back = "return" },
    pause = { rows = { "resume", "restart", "return", "settings", "returnmain" },
              back = "resume" },
    playlevels = { rows = { "customlevels_play_single", "customlevels_play_pack",
                            "customlevels_play_get", "customlevels_play_getlist",
                            "return" }, back = "return" },
    playlevels_single = { rows = {}, back = "return" },
    playlevels_pack = { rows = {}, back = "return" },
    playlevels_getmenu = { rows = { "playlevels_get_code", "playlevels_get_featured", "return" },
                           back = "return" },
    playlevels_featured_wait = { rows = { "return" }, back = "return" },
    -- A level's name and its author's, three columns of them.
    -- The grid stands above the picture of the level under the cursor.
    playlevels_featured = { rows = {}, columns = 3, columnstep = 270, back = "return",
                            area = { 40, 340 } },
    playlevels_getlist = { rows = { "return" }, back = "return" },
    playlevels_get_fail = { rows = { "return" }, back = "return" },
    playlevels_get_success = { rows = { "get_save", "return" }, back = "return" },
    playlevels_get_play = { rows = { "get_levellist", "editor_levellist", "return" },
                            back = "return" },
    playlevels_featured_fail = { rows = {}, back = "return" },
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

-- The layer of a menu's buttons and sliders: the second, the cursor's and
-- the covers' round a room, so that a menu over a level (its pause menu,
-- its settings) stands in front of the band along the room's top.
local MENU_LAYER = 2

local function holder(name)
    local handle = sample.menu and sample.menu[name]
    if name == "general2" then handle = sample.objects and sample.objects.general2 end
    return sample.object(handle)
end

local function hide_buttons()
    for _, name in ipairs(sample.menustack) do KS_delete(name) end
    sample.buttons = {}
end

-- The game shows a button under the pointer in a picture it shares with
-- the level's edge ring, whose hatch would stand behind the caption: the
-- buttons' hovered look (direction 1) takes a plain picture of its own,
-- loaded into the button type once, for every button.
local function dress_hover(handle)
    if sample.hoverdressed then return end
    sample.hoverdressed = true
    KS_loadsprite(handle, "buttonhover", 1, false)
end

-- Shows the current menu: its buttons, the game's current-menu text, the
-- back button and the cursor mode.
local function show_current()
    local name = sample.menustack[#sample.menustack] or ""
    sample.log("menu", name == "" and "-" or name)
    -- The cursor's place is logged anew after each opening, even where it
    -- stands where it stood when the menu was last shown.
    sample.cursorat = nil
    local menu = sample.menus[name]
    local editor = holder("editor")
    if editor ~= nil then editor.strings[3] = name end
    local editor3 = holder("editor3")
    if editor3 ~= nil then editor3.strings[5] = menu and menu.back or "" end
    local general2 = holder("general2")
    if general2 ~= nil then
        general2.values[6] = (menu ~= nil and not menu.own_cursor) and 1 or 0
    end
    sample.titleplate(name == "levelintro")
    sample.titlebadge(name == "main")
    if menu == nil then return end
    local build = sample.menubuilders[name]
    if build ~= nil then menu.rows = build() end
    sample.askquestion(name, menu)
    for i, button in ipairs(menu.rows) do
        -- Rows the menu's builder made buttons of its own for are walked
        -- by the cursor all the same.
        local handle = not (menu.own ~= nil and menu.own[button]) and
                       KS_create("Editor_editorbutton") or nil
        local obj = handle and sample.object(handle)
        if obj ~= nil then
            dress_hover(handle)
            obj.layer = MENU_LAYER
            obj.x, obj.y = sample.menucell(menu, i)
            -- Home position, where the menu's slide puts it back.
            obj.values[18], obj.values[19] = obj.x, obj.y
            obj.strings[1] = button
            obj.strings[2] = name
            -- Its caption: the language file's text of the button's name,
            -- which flag 19 has the game draw in the sample's font. No
            -- tooltip: one would cover the rows below.
            obj.strings[5] = sample.caption(button, name)
            obj.strings[6] = ""
            sample.fitcaption(obj)
            obj.flags[19] = true
            obj.visible = true
            sample.buttons[button] = obj
            if sample.sliders[button] ~= nil then sample.makeslider(obj, button, name) end
        end
    end
end

-- A level's title, its number line above its name, stands on a dark
-- plate while it shows: drawn over the room's middle, its letters would
-- otherwise cross a red floor and light walls, on which no one colour
-- reads. The plate is as wide as the longer line and a margin.
local TITLE_Y, TITLE_HEIGHT, TITLE_MARGIN = 216, 112, 24
local PLATE_WIDTH, PLATE_HEIGHT = 192, 48

function sample.titleplate(shown)
    local plate = sample.object(sample.titleplatehandle)
    if not shown then
        if plate ~= nil then plate.visible = false end
        return
    end
    if plate == nil then
        sample.titleplatehandle = KS_create("Ending_theend_back")
        plate = sample.object(sample.titleplatehandle)
        if plate == nil then return end
    end
    local general = sample.object(sample.objects and sample.objects.general)
    local name = general ~= nil and tostring(general.strings[4] or "") or ""
    local above = general ~= nil and tostring(general.strings[7] or "") or ""
    local wide = math.max(tonumber(KS_gettextwidth(name, 32)) or 0,
                          tonumber(KS_gettextwidth(above, 22)) or 0)
    plate.layer = MENU_LAYER
    plate.x, plate.y = 427, TITLE_Y
    plate.scaleX = (wide + 2 * TITLE_MARGIN) / PLATE_WIDTH
    plate.scaleY = TITLE_HEIGHT / PLATE_HEIGHT
    plate.visible = true
end

-- The title's badge for the editor, on the middle of the game's badge
-- (96 x 24 from 430, 216, where the title's group puts it): the language
-- file's word in gold, palette cell
-- (4, 1), on the badge's plain ground, so it reads as a word, not a button.
-- Below the menu, on the middle of the game's line under the title (96 x
-- 24 from 427, 446), the language file's words for what the game is, in
-- the light of palette cell (4, 0).
local TITLE_WORDS = {
    { key = "editor", x = 430 + 48, y = 216 + 12, size = 16, cell = { 4, 1 } },
    { key = "samplegame", x = 427 + 48, y = 446 + 12, size = 12, cell = { 4, 0 } },
}

-- The texts are made once and kept; away from the main menu they hold no
-- words, which the game draws as nothing.
function sample.titlebadge(shown)
    sample.titlewords = sample.titlewords or {}
    for i, words in ipairs(TITLE_WORDS) do
        local text = sample.object(sample.titlewords[i])
        if text == nil and shown then
            sample.titlewords[i] = KS_create("Hud_customtext")
            text = sample.object(sample.titlewords[i])
        end
        if text == nil then return end
        text.x, text.y = words.x, words.y
        text.strings[1] = shown and langtext(words.key) or ""
        text.strings[2] = "titlebadge"
        text.values[2] = 1                  -- B: centred on its place
        text.values[4] = words.size         -- D: size
        text.values[12], text.values[13] = words.cell[1], words.cell[2]
    end
end

-- A question's menu shows the question above its answers: a caption of
-- its own, on a button no cursor walks to, drawn without its picture.
sample.questions = {
    restartconfirm = "restartconfirm", watchintro = "watchintro",
    eraseconfirm = "eraseconfirm", playlevels_eraseslot = "eraseconfirm",
    playlevels_single_deleteconfirm = "removeconfirm",
    playlevels_pack_deleteconfirm = "removeconfirm",
    unsaved_confirm = "unsavedconfirm", unsaved_confirmfull = "unsavedconfirm",
    deleteconfirm = "deleteconfirm", reportlevel_confirm = "reportlevel_confirm",
}
-- A question that stands for a button the game looks for while its menu
-- is open: the button's name, which no cursor or press reaches.
sample.questionbuttons = {}

-- A list with nothing in it says that above its buttons the same way.
sample.emptylists = { playlevels_single = "customlevels_none" }

function sample.askquestion(name, menu)
    local key = sample.questions[name]
    if key == nil and menu.empty then key = sample.emptylists[name] end
    if key == nil or #menu.rows == 0 then return end
    local obj = sample.object(KS_create("Editor_editorbutton"))
    if obj == nil then return end
    obj.layer = MENU_LAYER
    local _, y = sample.menucell(menu, 1)
    obj.x, obj.y = 427, y - sample.menustep(menu)
    obj.values[18], obj.values[19] = obj.x, obj.y
    obj.strings[1] = sample.questionbuttons[name] or ""
    obj.strings[2] = name
    obj.strings[5] = langtext(key)
    obj.strings[6] = ""
    obj.flags[19] = true
    obj.scaleX, obj.scaleY = 0.01, 0.01
    obj.visible = true
end

function submenu(name)
    hide_buttons()
    sample.menustack[#sample.menustack + 1] = name
    show_current()
    sample.colourcovers()
end

function changemenu(name)
    hide_buttons()
    sample.menustack = { name }
    show_current()
    sample.colourcovers()
end

function closemenu()
    hide_buttons()
    table.remove(sample.menustack)
    show_current()
    sample.colourcovers()
end

-- Replaces only the menu on top, so that "closemenu" still goes back to
-- the one below it.
function sample.replacemenu(name)
    hide_buttons()
    sample.menustack[math.max(#sample.menustack, 1)] = name
    show_current()
end

-- The name of the menu open now ("" when none).
function sample.currentmenu()
    return sample.menustack[#sample.menustack] or ""
end

-- A clicked button's name is kept; then each table of click handlers a
-- script gave sample.onclicks, in the order they were given, has the
-- handler of the menu open at that moment take the name.
sample.clickhandlers = {}
function sample.onclicks(clicks)
    sample.clickhandlers[#sample.clickhandlers + 1] = clicks
end
function buttonclicked(name)
    sample.clicked = name
    for _, clicks in ipairs(sample.clickhandlers) do
        local act = clicks[sample.currentmenu()]
        if act ~= nil and type(name) == "string" then act(name) end
    end
end
function makeselection() end
function rebuildmenu()
    hide_buttons()
    show_current()
end
function updatebuttontext(button, caption, menu) end
function updatecontrolicons() end

-- A button as wide as its caption: a click on the caption is a click on
-- the button, and the cursor, which the game puts left of the button,
-- stands left of the caption. A button is stretched from its 24-pixel
-- picture, whose rims, two of its pixels, stretch with it: the 20 pixels
-- between them hold the caption and four pixels on each side. In a menu
-- of columns a button stays narrower than the space between two columns
-- by the cursor's room left of the next column's button; a caption too
-- long for that is cut to what the button holds.
local BUTTON_PICTURE, BUTTON_INSIDE, CAPTION_MARGIN = 24, 20, 8
local CURSOR_ROOM = 40

-- The widest a button of the menu may be stretched; nil in one column.
local function button_room(menu)
    if menu == nil or (menu.columns or 1) <= 1 then return nil end
    return sample.columnstep(menu) - CURSOR_ROOM
end

-- The widest caption a button of the menu holds between its rims.
function sample.captionroom(menu)
    local room = button_room(menu)
    if room == nil then return nil end
    return room * BUTTON_INSIDE // BUTTON_PICTURE - CAPTION_MARGIN
end

function sample.fitcaption(obj)
    local menu = sample.menus[obj.strings[2] or ""]
    local room = button_room(menu)
    if room ~= nil then
        obj.strings[5] = sample.cutcaption(obj.strings[5] or "", sample.captionroom(menu))
    end
    local scale = (sample.captionwidth(obj) + CAPTION_MARGIN) / BUTTON_INSIDE
    if room ~= nil then scale = math.min(scale, room / BUTTON_PICTURE) end
    obj.scaleX = math.max(1, scale)
end

-- The drawn width of a button's caption, at the size the game draws it.
function sample.captionwidth(obj)
    return tonumber(KS_gettextwidth(obj.strings[5] or "", 16)) or 0
end

-- A caption no wider than width pixels: cut at a whole character, with
-- "..." after what is left. The cut is found by halving, so a long text
-- is measured a few times, not once per character.
function sample.cutcaption(text, width)
    local function wide(t) return tonumber(KS_gettextwidth(t, 16)) or 0 end
    if wide(text) <= width then return text end
    -- The byte after each whole character: the places a cut may end.
    local ends = {}
    local i, n = 1, #text
    while i <= n do
        i = i + 1
        while i <= n and text:byte(i) >= 0x80 and text:byte(i) < 0xc0 do i = i + 1 end
        ends[#ends + 1] = i - 1
    end
    -- The most characters whose cut fits; 0 when none does.
    local lo, hi = 0, #ends - 1
    while lo < hi do
        local mid = (lo + hi + 1) // 2
        if wide(text:sub(1, ends[mid]) .. "...") <= width then lo = mid else hi = mid - 1 end
    end
    if lo == 0 then return "..." end
    return text:sub(1, ends[lo]) .. "..."
end

-- The button at the cursor's cell, the grid's size (one column), the
-- cursor's offset and its kind (the default look, left of the button).
function menu_position(name, column, row, flavour)
    local menu = sample.menus[name or ""]
    if menu == nil or #menu.rows == 0 then return "", 1, 1, 0, 0, "" end
    local columns, rows = sample.menugrid(menu)
    column = math.floor(tonumber(column) or 0)
    if column >= columns then column = columns - 1 end
    sample.cursorcolumn = column
    local button = menu.rows[math.floor(tonumber(row) or 0) * columns + column + 1] or ""
    -- The log says where the cursor went, once per change.
    local at = tostring(name) .. " " .. button
    if at ~= sample.cursorat then
        sample.cursorat = at
        sample.log("cursor", at)
        sample.featuredpicture(name == "playlevels_featured" and button or nil)
    end
    return button, columns, rows, 0, 0, ""
end
-- The featured page shows the picture of the level under the cursor below
-- its grid, in a place of its own between the grid and the bottom edge
-- (values 6 and 7: its width and height; 8 and 9: its centre), which the
-- game fills with the picture, centred, whatever size the service sent;
-- any other button or menu shows none.
sample.featuredpicturey = 408
sample.featuredpicturebox = { 214, 120 }
sample.nopicture = "Data/Editor/nopicture.png"
function sample.featuredpicture(button)
    KS_clearthumbnails("featuredpicture")
    local path = button and (sample.featuredpictures or {})[button]
    if type(path) ~= "string" then return end
    local handle = KS_create("Editor_thumbnail_active")
    local thumb = sample.object(handle)
    if thumb == nil then return end
    thumb.layer = MENU_LAYER
    thumb.x, thumb.y = 427, sample.featuredpicturey
    thumb.strings[2] = "featuredpicture"
    thumb.values[6], thumb.values[7] = sample.featuredpicturebox[1], sample.featuredpicturebox[2]
    thumb.values[8], thumb.values[9] = thumb.x, thumb.y
    -- A picture that does not load leaves the one before it: the empty
    -- frame goes first, so a level whose picture did not come (none, no
    -- PNG, too large) shows that, not the last level's.
    KS_thumbnail_loadimage(handle, 0, 0, sample.nopicture)
    if path ~= "" then KS_thumbnail_loadimage(handle, 0, 0, (path:gsub("^%./", ""))) end
    thumb.visible = true
    sample.log("featured picture", button, path)
end
function tutomenu_position() return "", 1, 1, 0, 0 end
-- A row move keeps the cursor's column.
function menusetx() return sample.cursorcolumn or 0 end
function findmenupos(name)
    local menu = sample.menus[sample.currentmenu()]
    local editor2 = holder("editor2")
    if menu == nil or editor2 == nil then return end
    local columns = sample.menugrid(menu)
    for i, button in ipairs(menu.rows) do
        if button == name then
            editor2.values[2] = (i - 1) % columns
            editor2.values[3] = (i - 1) // columns
        end
    end
end
function hidecursor() end
function scrollarea() end
function menudebug() end
-- A win's word in a language the drawn words do not speak (the game hides
-- those and asks for this): the language file's text, centred on the
-- screen in the sample's font, in the palette cell the game names first
-- (the one that tints the drawn words). The level's exit clears it.
function displaybigtext(key, cells)
    local obj = sample.object(KS_create("Hud_customtext"))
    if obj == nil then return end
    local column, row = 0, 3
    if type(cells) == "table" and tonumber(cells[1]) and tonumber(cells[2]) then
        column, row = tonumber(cells[1]), tonumber(cells[2])
    end
    obj.x, obj.y = 427, 240       -- the middle of the 854 x 480 frame
    obj.strings[1] = langtext(key)
    obj.strings[2] = "bigtext"
    obj.values[2] = 1             -- B: centred on its place
    obj.values[4] = 36            -- D: size beyond the base
    obj.values[12] = column       -- L, M: palette cell
    obj.values[13] = row
    sample.log("bigtext", obj.strings[1])
end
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

-- Captions of buttons a list made (shared levels): their names are codes.
sample.listcaptions = sample.listcaptions or {}

-- The settings menu's switches: the item of [settings] each shows, and
-- for some the texts of its two states (0, then 1); the others show their
-- name and "on" or "off".
sample.toggles = {
    fullscreen = {}, shake = {}, contrast = {}, blinking = {}, restartask = {},
    grid = { "m_settings_grid_no", "m_settings_grid" },
    wobble = { "m_settings_wobble", "m_settings_wobble_no" },
    particles = { "m_settings_particles", "m_settings_particles_no" },
    disable_gamepad = { item = "disablegamepad" },
}

function sample.togglecaption(name, value, texts)
    local v = value == 1 and 1 or 0
    if type(texts) == "table" and type(texts[v + 1]) == "string" then
        return langtext(texts[v + 1])
    end
    return langtext(name) .. ": " .. langtext(v == 1 and "toggle_on" or "toggle_off")
end

-- A button's caption: the language file's text of its name; a switch
-- shows its state as the settings file has it, a row of the key list its
-- action and what the settings file binds it to now.
function sample.caption(button, menu)
    local listed = sample.listcaptions[button]
    if listed ~= nil then return listed end
    local own = sample.menucaptions[menu or ""]
    local caption = own ~= nil and own[button] ~= nil and langtext(own[button]) or nil
    -- A row that shows a setting: its caption, then the setting as it
    -- stands now, when there is one.
    local shows = sample.rowsettings[menu or ""]
    if shows ~= nil and shows[button] ~= nil then
        local now = tostring(shows[button]() or "")
        caption = caption or langtext(button)
        return now ~= "" and caption .. ": " .. now or caption
    end
    if caption ~= nil then return caption end
    if (menu == "keyboard" or menu == "gamepad") and button ~= "return" then
        return langtext(button) .. ": " .. sample.bindingname(menu, button)
    end
    local waiting = sample.waiting[menu]
    if waiting ~= nil then return langtext(waiting) .. " " .. langtext(button) end
    local toggle = sample.toggles[button]
    if toggle == nil then return langtext(button) end
    local value = tonumber(KS_read("settings", "settings", toggle.item or button)) or 0
    return sample.togglecaption(button, value, toggle)
end

-- Every text the sample shows comes from the language file's [texts]
-- group; a key the file lacks reads as the empty text.
function langtext(key)
    local text = KS_read("lang", "texts", tostring(key or ""))
    if type(text) ~= "string" then return "" end
    return text
end

-- What a key list row shows as its binding: the key's name for the
-- keyboard; the language file's name of the pad's input (a stick, the
-- d-pad, a button or an axis half), else its raw name. "-1" binds nothing.
sample.padnames = {
    a0 = "pad_leftstick_move", a2 = "pad_rightstick_move", a4 = "pad_triggers_move",
    dpad = "pad_dpad",
    ["0"] = "pad_a", ["1"] = "pad_b", ["2"] = "pad_x", ["3"] = "pad_y",
    ["4"] = "pad_leftstick", ["5"] = "pad_rightstick", ["6"] = "pad_leftshoulder",
    ["7"] = "pad_rightshoulder", ["8"] = "pad_start", ["9"] = "pad_back", ["10"] = "pad_guide",
    ["128"] = "pad_leftx+", ["129"] = "pad_leftx-", ["130"] = "pad_lefty+",
    ["131"] = "pad_lefty-", ["132"] = "pad_rightx+", ["133"] = "pad_rightx-",
    ["134"] = "pad_righty+", ["135"] = "pad_righty-", ["136"] = "pad_lefttrigger",
    ["138"] = "pad_righttrigger",
    ["144"] = "pad_dpup", ["145"] = "pad_dpright", ["146"] = "pad_dpdown",
    ["147"] = "pad_dpleft",
    none = "key_none",
}

-- The keys the game names in words, by the game's name: the language
-- file's name of each (letters, digits and F keys are the same in every
-- language).
sample.keynames = {
    Right = "key_right", Left = "key_left", Up = "key_up", Down = "key_down",
    Space = "key_space", Return = "key_return", Backspace = "key_backspace",
    Escape = "key_escape", Tab = "key_tab", Delete = "key_delete", Insert = "key_insert",
    Home = "key_home", End = "key_end", ["Page up"] = "key_pageup",
    ["Page down"] = "key_pagedown", ["Shift Left"] = "key_lshift",
    ["Shift Right"] = "key_rshift", ["Control Left"] = "key_lctrl",
    ["Control Right"] = "key_rctrl", ["Alt Left"] = "key_lalt", ["Alt Right"] = "key_ralt",
}

-- Buttons whose name another menu captions otherwise: their text here.
sample.menucaptions = {
    setpath = { s1 = "pathstyle1", s2 = "pathstyle2", s3 = "pathstyle3", s4 = "pathstyle4",
                s5 = "pathstyle5" },
    slots_playlevels = { ["1"] = "s1", ["2"] = "s2", ["3"] = "s3" },
}
-- Rows that show a setting after their caption: by menu and row, the
-- function that reads the setting.
sample.rowsettings = sample.rowsettings or {}
-- The save slot played now, 0 to 2.
local function current_slot()
    local general2 = holder("general2")
    local slot = general2 ~= nil and math.tointeger(general2.values[23] or 0) or 0
    if slot == nil or slot < 0 or slot > 2 then slot = 0 end
    return slot
end
-- The level-pack menu's "slot_change" names the slot it plays in.
sample.rowsettings.start_new = {
    slot_change = function()
        return langtext(sample.menucaptions.slots_playlevels[tostring(current_slot() + 1)])
    end,
}
-- The waiting menus name the action being bound after their question.
sample.waiting = { change_keyboard = "change_keyboard", change_gamepad = "change_gamepad" }

function sample.bindingname(group, action)
    local bound = KS_read("settings", group, action)
    bound = type(bound) == "string" and bound or tostring(bound or "")
    if bound == "" or bound == "-1" then return langtext(sample.padnames.none) end
    if group == "keyboard" then
        local code = tonumber(bound)
        if code == nil then return bound end
        local name = tostring(KS_keyid(math.floor(code)) or bound)
        local text = sample.keynames[name]
        return text ~= nil and langtext(text) or name
    end
    local named = sample.padnames[bound]
    if named ~= nil then return langtext(named) end
    local id = tonumber(bound)
    if id == nil then return bound end
    return tostring(KS_gpad_raw_to_string(math.floor(id)) or bound)
end

-- ---- menus behind the main menu ------------------------------------------------

-- A menu's grid: its columns (1 unless it says) and rows; buttons fill it
-- row by row.
function sample.menugrid(menu)
    local columns = menu.columns or 1
    return columns, math.max(1, (#menu.rows + columns - 1) // columns)
end

-- The frame position of the menu's i-th button: columns 220 px apart (or
-- the menu's own columnstep) around the middle (or the menu's own x), rows
-- at most 50 px apart, the grid centred in the menu's area (y 40 to 440
-- unless it names its own).
function sample.menucell(menu, i)
    local columns, rows = sample.menugrid(menu)
    local column, row = (i - 1) % columns, (i - 1) // columns
    local top, bottom = sample.menuarea(menu)
    local step = sample.menustep(menu)
    return (menu.x or 427) + (column * 2 - (columns - 1)) * (sample.columnstep(menu) // 2),
           (top + bottom) // 2 - (step * rows) // 2 + step * row + step // 2
end

function sample.columnstep(menu)
    return menu.columnstep or 220
end

function sample.menuarea(menu)
    if menu.area ~= nil then return menu.area[1], menu.area[2] end
    return 40, 440
end

-- The distance between two rows of the menu.
function sample.menustep(menu)
    local _, rows = sample.menugrid(menu)
    local top, bottom = sample.menuarea(menu)
    return math.min(50, (bottom - top) // rows)
end

-- The settings sliders: the button of the same name selects one, left and
-- right step it, its knob drags it. Each starts at the value the game
-- plays with (values E, F, G of the third general data holder).
sample.sliders = {
    music = { value = 5, low = 0, high = 100 },
    sound = { value = 6, low = 0, high = 100 },
    delay = { value = 7, low = 1, high = 30 },
}
-- The bar: 24 px wide unscaled, its hot spot at its left end's middle, so the knob
-- runs from there over the bar's scaled length.
sample.sliderlength = 5

function sample.makeslider(button, name, menu)
    local spec = sample.sliders[name]
    local general3 = sample.object(sample.objects.general3)
    local now = general3 ~= nil and general3.values[spec.value] or spec.low
    local handle = KS_create("Editor_slider")
    local bar = sample.object(handle)
    if bar == nil then return end
    bar.layer = MENU_LAYER
    -- Right of the button, on the middle of its row.
    bar.x, bar.y = button.x + math.floor(button.scaleX * BUTTON_PICTURE / 2) + 6, button.y
    bar.values[18], bar.values[19] = bar.x, bar.y
    bar.scaleX = sample.sliderlength
    bar.strings[1] = name
    bar.strings[2] = menu
    bar.values[6] = math.max(spec.low, math.min(spec.high, now))
    bar.values[7], bar.values[8] = spec.low, spec.high
    bar.visible = true
    local knob = sample.object(KS_create("Editor_sliderknob"))
    if knob ~= nil then
        knob.layer = MENU_LAYER
        knob.x, knob.y = bar.x, bar.y
        knob.values[2] = handle
        knob.strings[1] = ""
        knob.strings[2] = menu
        knob.visible = true
    end
    sample.log("slider", name, math.floor(bar.values[6]))
end

-- The languages the sample has a file for, "lang_" and the code: the
-- button names the languages menu gives the game.
sample.languages = { "en", "de" }

-- The custom levels of the folder the custom-level menus play from.
sample.customworld = "levels"

-- The files of a data folder ending in the suffix, sorted, without it.
local function files_of(folder, suffix)
    local names = {}
    for _, file in ipairs(KS_filelist(folder, "*" .. suffix) or {}) do
        if type(file) == "string" and #file > #suffix and file:sub(-#suffix) == suffix then
            names[#names + 1] = file:sub(1, -#suffix - 1)
        end
    end
    table.sort(names)
    return names
end

-- The name a world's or a level's file gives itself ([general] "name"),
-- else the folder's or file's own name. The level data object reads it; the
-- game loads the chosen one's file again when it opens it.
local function file_name(path, fallback)
    KS_setfile("level", path)
    local name = KS_read("level", "general", "name")
    if type(name) ~= "string" or name == "" then return fallback end
    return name
end

local function with_return(rows)
    rows[#rows + 1] = "return"
    return rows
end

local function copy(list)
    local out = {}
    for i, v in ipairs(list) do out[i] = v end
    return out
end
local function copy_map(map)
    local out = {}
    for k, v in pairs(map or {}) do out[k] = v end
    return out
end

-- Menus whose buttons depend on the data: built each time they open.
sample.menubuilders = {
    -- One button per action, named after it (the settings item).
    keyboard = function() return with_return(copy(sample.controls[0])) end,
    gamepad = function() return with_return(copy(sample.controls[1])) end,
    -- The waiting menus show the action being bound (string 0 of the vars
    -- data holder): the game takes the next input only while it exists.
    change_keyboard = function()
        local vars = sample.object(sample.objects.vars)
        return { vars ~= nil and vars.strings[1] or "" }
    end,
    change_gamepad = function()
        local vars = sample.object(sample.objects.vars)
        return { vars ~= nil and vars.strings[1] or "" }
    end,
    languages = function()
        local rows = {}
        for _, code in ipairs(sample.languages) do rows[#rows + 1] = "lang_" .. code end
        return with_return(rows)
    end,
    -- The level-pack menu stands for the current slot: its file is loaded,
    -- so the main game's button checks and opens that slot's progress.
    start_new = function()
        KS_setfile("save", current_slot() .. "tu.vo")
        return { "pack,tuvo", "slot_change", "return" }
    end,
    -- The featured page the service sent: a button per level, its code
    -- first, its caption the level's name and author. A page holds up to
    -- 32, in three columns, each caption cut to its column.
    playlevels_featured = function()
        -- Back from a cancelled wait for another page: the page the player
        -- left, as it was built (the service's list is read only as it
        -- comes).
        local kept = sample.featuredkept
        local page = math.tointeger(tonumber(sample.featuredpage) or 0) or 0
        if sample.featuredagain and kept ~= nil and kept.page == page then
            sample.featuredagain = false
            sample.listcaptions, sample.featuredpictures = copy_map(kept.captions), kept.pictures
            sample.questions.playlevels_featured = kept.question
            sample.log("featured page", page + 1, "kept")
            return copy(kept.rows)
        end
        local rows = {}
        sample.listcaptions = {}
        local count = math.tointeger(KS_getlevelcount() or 0) or 0
        sample.featuredpictures = {}
        for i = 0, math.min(count, 32) - 1 do
            local id, name, author, _, _, picture = KS_getlistlevel(i)
            if type(id) == "string" and id ~= "" then
                local button = id .. ",featured"
                rows[#rows + 1] = button
                sample.featuredpictures[button] = picture
                sample.listcaptions[button] = sample.cutcaption(
                    tostring(name or "") .. " - " .. tostring(author or ""),
                    sample.captionroom(sample.menus.playlevels_featured))
                sample.log("featured level", id, sample.listcaptions[button])
            end
        end
        sample.log("featured", #rows)
        -- The page buttons lead only to pages the service has: none before
        -- the first, none past the last it names.
        local pages = math.tointeger(tonumber(KS_getpagecount()) or 0) or 0
        local key = nil
        if #rows == 0 then key = page > 0 and "featured_pastlast" or "featured_none" end
        sample.questions.playlevels_featured = key
        local earlier, later = page > 0, page + 1 < pages
        if earlier then rows[#rows + 1] = "scroll_left" end
        if later then rows[#rows + 1] = "scroll_right" end
        sample.log("featured page", page + 1, pages, earlier and "previous" or "-",
                   later and "next" or "-", key and langtext(key) or "-")
        rows = with_return(rows)
        sample.featuredkept = { page = page, rows = copy(rows),
                                captions = copy_map(sample.listcaptions),
                                pictures = sample.featuredpictures, question = key }
        return rows
    end,
    -- Why the page did not come: the error's text above "return", the
    -- list's own where the upload's would mislead.
    playlevels_featured_fail = function()
        local why, key = sample.failurewords("featured_", "networkerror")
        sample.log("featured error", why == "" and "-" or why, langtext(key))
        local button = "error_" .. why
        sample.listcaptions = { [button] = langtext(key) }
        return { button, "return" }
    end,
    -- A single level's button: its file and, second, its name field.
    playlevels_single = function()
        local rows = {}
        sample.listcaptions = {}
        local folder = "Data\\Worlds\\" .. sample.customworld .. "\\"
        for _, level in ipairs(files_of("Data/Worlds/" .. sample.customworld .. "/", ".ld")) do
            rows[#rows + 1] = level .. "," .. level
            sample.listcaptions[rows[#rows]] = file_name(folder .. level .. ".ld", level)
        end
        sample.log("customlevels", #rows)
        -- An empty list says so above its way back, with nothing to remove.
        sample.menus.playlevels_single.empty = #rows == 0
        if #rows > 0 then rows[#rows + 1] = "remove" end
        return with_return(rows)
    end,
    -- A pack's button names its world folder second, as "start_new" does.
    playlevels_pack = function()
        local rows = {}
        local packs = {}
        for _, entry in ipairs(KS_dirlist("Data/Worlds/*") or {}) do
            local folder = type(entry) == "string" and entry:match("^%[(.*)%]$") or entry
            if type(folder) == "string" and folder ~= "tuvo" and folder ~= sample.customworld then
                packs[#packs + 1] = folder
            end
        end
        table.sort(packs)
        sample.listcaptions = {}
        for _, folder in ipairs(packs) do
            rows[#rows + 1] = "pack," .. folder
            sample.listcaptions[rows[#rows]] =
                file_name("Data\\Worlds\\" .. folder .. "\\world_data.txt", folder)
        end
        rows[#rows + 1] = "remove"
        return with_return(rows)
    end,
}

-- The pause menu's "returnmain" asks for the map's tree to be forgotten;
-- the sample's one map keeps none.
function resetleveltree() end

-- A credits line: one rising letter object per letter (its frame 0 to 25
-- for a to z; other characters leave a gap), centred, from below the
-- screen. A letter grows to its picture's own size, where each pixel of
-- the sample's letters is three of the screen's, and the letters stand
-- one of those pixels apart, as the sample's words do: a letter drawn
-- smaller than its picture loses some of its rows and columns, and its
-- words no longer read.
local CREDITS_ADVANCE = 18
local LETTER_SCALE = 6 -- value F: the size a letter grows to

function creditstext(line, number)
    line = tostring(line or "")
    sample.log("credits", line)
    local x = 427 - ((#line - 1) * CREDITS_ADVANCE) // 2
    for i = 1, #line do
        local c = line:sub(i, i):lower()
        if c >= "a" and c <= "z" then
            local letter = sample.object(KS_creditsletter(c:byte() - 97,
                x + (i - 1) * CREDITS_ADVANCE, 500, 4, 1, number or 0, "credits"))
            if letter ~= nil then letter.values[LETTER_SCALE] = 1 end
        end
    end
end
