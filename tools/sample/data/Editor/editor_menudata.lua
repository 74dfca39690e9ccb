-- Editor menus: the start menu with its settings, help and hotkey pages,
-- the world list, a world's level list and the canvas's tool bar. They join
-- the sample's menu table, which menu.lua makes before the editor's files
-- load.
--
-- The game's own button events act on the start menu, its pages and both
-- lists; the sample's "buttonclicked" still takes the clicks of the
-- canvas's tool bar, as its buttons would.

-- The rows the game's returns put the cursor back on: the settings' row 4
-- of the start menu, the help's row 1 of the settings, the hotkeys' row 1
-- of the help page.
sample.menus.editor_start = { rows = { "editor_start_world", "editor_start_level",
                                       "customlevels_play_get", "editor_start_getlist",
                                       "editor_start_settings", "return" }, back = "return" }
sample.menus.editor_start_settings = {
    rows = { "editor_settings_advanced", "editor_settings_help", "editor_settings_mod",
             "editor_settings_tips", "editor_settings_slide", "editor_settings_music",
             "editor_settings_defaultpad", "return" }, back = "return" }
-- The sample has no tutorials (editor_tutorial.lua), so its help page
-- offers none: only the keys page, on the row the game's return names.
sample.menus.editor_start_settings_help = {
    rows = { "return", "editor_settings_hotkeys" }, back = "return" }
sample.menus.editor_hotkeys = { rows = { "keyboard", "gamepad", "editor", "currobjlist",
                                         "levellist", "misc", "return" }, back = "return" }
sample.menus.world = { rows = { "1world", "return" }, back = "return" }
-- The level list and the canvas lay out their own buttons; the menu cursor
-- walks the level list's grid (sample.levelgrid).
sample.menus.level = { rows = {}, back = "return" }
sample.menus.editor = { rows = {}, back = "", own_cursor = true }
-- The object palette over the canvas: its brushes and direction buttons.
sample.menus.currobjlist = { rows = {}, back = "", own_cursor = true }

-- The brushes of the canvas's tool bar: the sample's units, and the empty
-- tile, which erases.
sample.editorbrushes = { "wall", "player", "goal", "block", "hole", "empty" }

local function object(handle) return sample.object(handle) end
local function editor_holder(name) return object(sample.menu and sample.menu[name]) end
local function general() return object(sample.objects.general) end

-- The editor's buttons carry no caption: each shows an icon of its own, a
-- frame of the button icon's pictures. The icons are no buttons the menus
-- take away, so each menu change makes them anew for the buttons shown.
local button_icons = {
    brush_wall = 0, brush_player = 1, brush_goal = 2, brush_block = 3, brush_hole = 4,
    brush_empty = 5, objects = 6, save = 7, undo = 8, test = 9, ["return"] = 10,
    l1 = 11, l2 = 12, l3 = 13, layer1 = 11, layer2 = 12, layer3 = 13,
    tool_normal = 14, tool_line = 15, tool_fill = 16, tool_rectangle = 17,
    tool_fillrectangle = 18, tool_erase = 19, tool_select = 20,
    dir_up = 21, dir_down = 22, dir_left = 23, dir_right = 24, editor_return = 25, theme = 26,
    brush_normal = 27, brush_level = 28, brush_path = 29, brush_special = 30,
    brush_pathsetup = 31, setstart = 32, setmap = 33, settingsmenu = 34,
}
-- What each icon does, in words: the game shows a button's tooltip when the
-- pointer rests on it or the player asks (right button, pad), which is how
-- an icon button says what it is.
sample.tooltips = {
    brush_wall = "tip_brush_wall", brush_player = "tip_brush_player",
    brush_goal = "tip_brush_goal", brush_block = "tip_brush_block",
    brush_hole = "tip_brush_hole", brush_empty = "tip_brush_empty", objects = "tip_objects",
    save = "tip_save", undo = "tip_undo", test = "tip_test", ["return"] = "tip_return",
    l1 = "tip_l1", l2 = "tip_l2", l3 = "tip_l3",
    layer1 = "tip_layer1", layer2 = "tip_layer2", layer3 = "tip_layer3",
    tool_normal = "tip_tool_normal", tool_line = "tip_tool_line", tool_fill = "tip_tool_fill",
    tool_rectangle = "tip_tool_rectangle", tool_fillrectangle = "tip_tool_fillrectangle",
    tool_erase = "tip_tool_erase", tool_select = "tip_tool_select",
    dir_up = "tip_dir_up", dir_down = "tip_dir_down", dir_left = "tip_dir_left",
    dir_right = "tip_dir_right", editor_return = "tip_editor_return", theme = "tip_theme",
    brush_normal = "tip_brush_normal", brush_level = "tip_brush_level",
    brush_path = "tip_brush_path", brush_special = "tip_brush_special",
    brush_pathsetup = "tip_brush_pathsetup", setstart = "tip_setstart", setmap = "tip_setmap",
    settingsmenu = "tip_settingsmenu",
}
sample.iconbuttons = {}
function sample.buttonicon(handle, name)
    if handle == nil or button_icons[name] == nil then return end
    sample.iconbuttons[handle] = name
    local obj, tip = object(handle), sample.tooltips[name]
    if obj ~= nil and tip ~= nil then obj.strings[6] = langtext(tip) end
end
function sample.refreshbuttonicons()
    local buttons = sample.iconbuttons
    sample.iconbuttons = {}
    for handle, name in pairs(buttons) do
        KS_buttonletterclear(handle)
        local obj = object(handle)
        if obj ~= nil and obj.visible and obj.strings[1] == name then
            KS_buttonicon(handle, button_icons[name], name)
            sample.iconbuttons[handle] = name
        end
    end
    if sample.refreshmarks ~= nil then sample.refreshmarks() end
end

local function make_button(kind, name, menu, x, y)
    local handle = KS_create(kind)
    local obj = object(handle)
    if obj == nil then return nil end
    obj.x, obj.y = x, y
    -- Its home, where the menus' slide puts it back.
    obj.values[18], obj.values[19] = x, y
    obj.strings[1] = name
    obj.strings[2] = menu
    -- A button has no tooltip unless its menu gives one.
    if kind == "Editor_editorbutton" then obj.strings[6] = "" end
    obj.visible = true
    if kind == "Editor_editorbutton" then sample.buttonicon(handle, name) end
    return obj, handle
end
-- For the other editor files' own menus.
sample.makebutton = make_button

-- The levels of the open world: its ".ld" files, by name.
function sample.editorlevels()
    local levels = {}
    local editor = editor_holder("editor")
    local world = editor ~= nil and editor.strings[2] or sample.editorworld or ""
    if world == "" then return levels end
    local files = KS_filelist("Data/Worlds/" .. world .. "/", "*.ld")
    if type(files) ~= "table" then return levels end
    for _, file in ipairs(files) do
        local level = tostring(file):match("^(%d+level)%.ld$")
        if level ~= nil then levels[#levels + 1] = level end
    end
    table.sort(levels, function(a, b) return tonumber(a:match("%d+")) < tonumber(b:match("%d+")) end)
    return levels
end

-- A level's name as its data file has it, else its file name. The game
-- reads another level's file through the level data object too, and loads
-- the chosen level's own when it opens it.
function sample.levelname_of(world, level)
    if world == nil or world == "" then return level end
    KS_setfile("level", "Data\\Worlds\\" .. world .. "\\" .. level .. ".ld")
    local name = KS_read("level", "general", "name")
    if type(name) ~= "string" or name == "" then return level end
    return name
end

-- The level's saved picture on its card, over the card's own small icon
-- (which shows while the level has none): the game keeps the thumbnail on
-- its card. Each level has a frame of the thumbnails' picture to itself;
-- the black beside the level in the picture is left transparent. At this
-- scale the 216 x 112 picture fits between the card's top rim and the name.
local LEVEL_PICTURE_SCALE = 0.21
local function level_picture(world, level, card, slot)
    if world == "" then return end
    local handle = KS_create("Editor_thumbnail_level")
    local thumb = object(handle)
    if thumb == nil then return end
    thumb.strings[2] = "levellist"
    thumb.scaleX, thumb.scaleY = LEVEL_PICTURE_SCALE, LEVEL_PICTURE_SCALE
    KS_thumbnail_loadimage(handle, 0, slot,
                           "Data/Worlds/" .. world .. "/" .. level .. ".png")
    thumb.values[1] = card
    thumb.visible = true
end

-- The level buttons of the list shown, each a card with the name drawn on
-- it below the level's picture: three a row, each card as wide as the
-- longest name the name box takes.
sample.levelbuttons = {}
sample.levelcolumns = 3
function sample.makelevelbuttons(levels, menu)
    local editor = editor_holder("editor")
    local world = editor ~= nil and editor.strings[2] or sample.editorworld or ""
    local columns = sample.levelcolumns
    sample.levelbuttons = {}
    KS_clearthumbnails("levellist")
    -- A level never saved from the canvas has no picture: its card keeps
    -- the icon.
    local pictures, files = {}, world ~= "" and KS_filelist("Data/Worlds/" .. world .. "/", "*.png")
    for _, file in ipairs(type(files) == "table" and files or {}) do
        pictures[tostring(file)] = true
    end
    for i, level in ipairs(levels) do
        local column, row = (i - 1) % columns, (i - 1) // columns
        local obj, handle = make_button("Editor_levelbutton", level, menu, 200 + 227 * column,
                                        110 + 50 * row)
        if obj ~= nil and i <= 240 and pictures[level .. ".png"] then
            level_picture(world, level, handle, i - 1)
        end
        if obj ~= nil then
            -- The card stands in the first layer, behind the game's
            -- highlight that rings the picture of the level under the cursor.
            obj.layer = 0
            obj.strings[3] = sample.levelname_of(world, level)
            obj.values[4], obj.values[5] = column, row
            sample.levelbuttons[#sample.levelbuttons + 1] = obj
        end
    end
    -- The game's highlight follows the button of its cell: a list opened
    -- with the highlight on a cell no button has starts it on the first.
    local highlight = editor_holder("tileplacer")
    if highlight ~= nil and #levels > 0 and
        (highlight.values[4] >= columns or highlight.values[5] > (#levels - 1) // columns or
         highlight.values[5] * columns + highlight.values[4] >= #levels) then
        highlight.values[4], highlight.values[5] = 0, 0
    end
end

-- The buttons of the menus that lay out their own: one level button per
-- level of the world, in rows of three; the canvas's brushes along the
-- bottom edge with "objects", "save", "undo" and "test", and "return" at
-- the right of either.
local layouts = {
    level = function()
        local grid = { {} }
        for _, level in ipairs(sample.editorlevels()) do
            if #grid[#grid] == sample.levelcolumns then grid[#grid + 1] = {} end
            table.insert(grid[#grid], level)
        end
        sample.makelevelbuttons(sample.editorlevels(), "level")
        -- The marks of the world's first level and its map, then the way back.
        make_button("Editor_editorbutton", "setstart", "level", 227, 430)
        make_button("Editor_editorbutton", "setmap", "level", 327, 430)
        make_button("Editor_editorbutton", "return", "level", 427, 430)
        grid[#grid + 1] = { "setstart", "setmap", "return" }
        sample.levelgrid = grid
    end,
    editor = function()
        -- Seven brushes and more fit left of "objects": a button is 24 wide.
        for i, brush in ipairs(sample.editorbrushes) do
            make_button("Editor_editorbutton", "brush_" .. brush, "editor", 60 + 70 * (i - 1), 450)
        end
        make_button("Editor_editorbutton", "objects", "editor", 610, 450)
        make_button("Editor_editorbutton", "save", "editor", 700, 450)
        make_button("Editor_editorbutton", "undo", "editor", 610, 410)
        make_button("Editor_editorbutton", "test", "editor", 700, 410)
        -- The level settings, which F1 opens too, left of the others: the
        -- pad's control icon slides in where the row ends.
        make_button("Editor_editorbutton", "settingsmenu", "editor", 520, 410)
        make_button("Editor_editorbutton", "return", "editor", 790, 450)
        sample.editorcanvasopened()
        sample.editortopbar()
    end,
    currobjlist = function()
        sample.editorpalette()
    end,
}

-- Along the canvas's top edge: the buttons whose hover shows one layer
-- alone. The layers themselves are chosen on the sidebar (editor_quick.lua).
function sample.editortopbar()
    for i = 1, 3 do
        local obj = make_button("Editor_editorbutton", "l" .. i, "editor", 520 + 90 * (i - 1), 22)
        -- In front of the level's top cover, as the hotbar's slots are; the
        -- icons, made after, stand in front of them.
        if obj ~= nil then obj.layer = 2 end
    end
end

-- The palette: the brushes in a column, the four directions beside them,
-- and "editor_return" back to the canvas, which the game takes, by a click
-- or by Escape.
sample.palettebrushes = { "brush_normal", "brush_level", "brush_path", "brush_special" }
sample.palettedirections = { "dir_right", "dir_up", "dir_left", "dir_down" }
function sample.editorpalette()
    -- Beside the object list's grid, which takes the clicks over it, and
    -- below the place where the game shows the pad's d-pad hint with its
    -- labels (710, 204) while a pad drives the palette.
    for i, name in ipairs(sample.palettebrushes) do
        make_button("Editor_editorbutton", name, "currobjlist", 680, 270 + 40 * (i - 1))
    end
    for i, name in ipairs(sample.palettedirections) do
        make_button("Editor_editorbutton", name, "currobjlist", 790, 150 + 40 * (i - 1))
    end
    make_button("Editor_editorbutton", "editor_return", "currobjlist", 735, 330)
end

-- The editor settings' five switches say whether they are on: each row
-- the settings file's item of its switch when the page opens, and the new
-- state whenever the game flips one ("makeselection" with the switch's
-- name second, 1 + the item's new value).
local switches = {
    editor_settings_advanced = "special", editor_settings_mod = "mode",
    editor_settings_tips = "tips", editor_settings_slide = "slide",
    editor_settings_music = "musictype",
}
-- The tips are on while their item is 0 (the canvas's hints act only
-- then); the other switches are on at 1.
local off_at_one = { editor_settings_tips = true }
local function switch_on(name, value) return (value == 1) ~= (off_at_one[name] == true) end
local function switch_state(on) return langtext(on and "toggle_on" or "toggle_off") end
sample.rowsettings.editor_start_settings = {}
for name, item in pairs(switches) do
    sample.rowsettings.editor_start_settings[name] = function()
        local on = switch_on(name, tonumber(KS_read("settings", "editor", item)) or 0)
        sample.log("switch", name, on and "on" or "off")
        return switch_state(on)
    end
end
local function show_switch(name, position)
    local button = sample.buttons[name]
    if switches[name] == nil or button == nil then return end
    local ok = pcall(function()
        if button.strings[1] ~= name then return end
        button.strings[5] = langtext(name) .. ": " .. switch_state(switch_on(name, position - 1))
        sample.fitcaption(button)
    end)
    if ok then sample.log("switch", name, switch_on(name, position - 1) and "on" or "off") end
end

-- The chosen button of each group the game names: the group's first name
-- to the chosen one.
sample.editorchoice = sample.editorchoice or {}
local menu_makeselection = makeselection
function makeselection(names, position, ...)
    menu_makeselection(names, position, ...)
    if type(names) == "table" and names[1] ~= nil and math.type(position) ~= nil then
        sample.editorchoice[names[1]] = names[position] or ""
        -- The game names the tools' group when it picks a tool.
        local tool = names[1] == "tool_normal" and (names[position] or ""):match("^tool_(.+)$")
        if tool then sample.log("tool", tool) end
        if tool and sample.levelloading then sample.levelloaded() end
        -- And the brushes' group when a brush is taken, on the palette or the bar.
        if names[1] == "brush_normal" then sample.log("brushchoice", names[position] or "") end
        -- The level list's marking modes, "setstart" and "setmap".
        if names[2] == "setstart" then sample.log("levelmode", names[position] or "") end
        if names[1] == "" then show_switch(names[2], position) end
        if sample.refreshmarks ~= nil then sample.refreshmarks() end
    end
end

local function lay_out()
    if sample.currentmenu() ~= "level" and sample.currentmenu() ~= "levelselect" then
        sample.clearleveltexts()
        KS_clearthumbnails("levellist")
    end
    local layout = layouts[sample.currentmenu()]
    if layout ~= nil then layout() end
end

-- The level list's cursor: the button at a cell of its grid, and the cell
-- of a named button.
local menu_menu_position, menu_findmenupos = menu_position, findmenupos
function menu_position(name, column, row, ...)
    local grid = sample.levelgrid
    if name ~= "level" or grid == nil then return menu_menu_position(name, column, row, ...) end
    row = math.max(0, math.min(#grid - 1, math.floor(tonumber(row) or 0)))
    local cells = grid[row + 1]
    column = math.max(0, math.min(#cells - 1, math.floor(tonumber(column) or 0)))
    return cells[column + 1] or "", #cells, #grid, 0, 0, ""
end
function findmenupos(name, ...)
    local grid, editor2 = sample.levelgrid, editor_holder("editor2")
    if sample.currentmenu() ~= "level" or grid == nil or editor2 == nil then
        return menu_findmenupos(name, ...)
    end
    for r, cells in ipairs(grid) do
        for c, button in ipairs(cells) do
            if button == name then editor2.values[2], editor2.values[3] = c - 1, r - 1 end
        end
    end
end

local menu_changemenu, menu_submenu, menu_closemenu = changemenu, submenu, closemenu
-- The open menu asked for again (another page or layout) is rebuilt in
-- place, over the menus below it.
function changemenu(name, ...)
    local stack = sample.menustack
    if name == sample.currentmenu() and #stack > 1 then
        rebuildmenu()
    elseif #stack > 1 and stack[1] == "editor" then
        -- Over the canvas the named menu replaces only the one on top, so
        -- closing it still leads back to the canvas.
        menu_closemenu()
        menu_submenu(name, ...)
    else
        menu_changemenu(name, ...)
    end
    lay_out()
end
function submenu(name, ...)
    menu_submenu(name, ...)
    lay_out()
end
function closemenu(...)
    menu_closemenu(...)
    lay_out()
end

-- The held object, and the preview of it.
function sample.editorbrush(name)
    local placer = editor_holder("levelplacer")
    if placer == nil then return end
    placer.strings[1] = name
    -- A level opened next may be no map: only a unit goes back in hand.
    local unit = name ~= "" and name ~= "specialobject" and
        (sample.placers == nil or sample.placers[name] == nil)
    if unit then sample.lastbrush = name end
    KS_loop("updatecursor", 1)
    sample.log("brush", name == "" and "empty" or name)
end

-- The last unit held, which a level loaded into the editor puts back in
-- hand (the load empties it): so a new level, or the canvas after a test
-- play, takes the first click.
function sample.levelloaded()
    sample.levelloading = nil
    local placer = editor_holder("levelplacer")
    if placer ~= nil and placer.strings[1] == "" then
        sample.editorbrush(sample.lastbrush or "wall")
    end
end
-- The load's last script call before it empties the hand and picks the
-- normal tool.
function editor_resetselectionrect() sample.levelloading = true end

-- The canvas opens on the level the game loaded, with the wall in hand
-- unless the level brought its own brush.
function sample.editorcanvasopened()
    local editor, placer = editor_holder("editor"), editor_holder("levelplacer")
    if placer ~= nil and placer.strings[1] == "" then sample.editorbrush("wall") end
    if editor ~= nil then sample.log("editor", editor.strings[2], editor.strings[4]) end
end

-- A world the game's world list or start menu names: the scripts' own
-- notion of the world follows it.
local map_worldinit = worldinit
function worldinit(...)
    map_worldinit(...)
    local editor, at = editor_holder("editor"), sample.currentmenu()
    if editor ~= nil and (at == "world" or at == "editor_start") and editor.strings[2] ~= "" then
        sample.editorworld = editor.strings[2]
        sample.world = editor.strings[2]
    end
end

local clicks = {
    editor = function(name)
        local brush = name:match("^brush_(.+)$")
        if brush == "empty" then
            sample.editorbrush("")
        elseif brush ~= nil then
            sample.editorbrush(brush)
        elseif name == "return" then
            KS_loop("returntolevellist", 1)
        end
    end,
}

sample.onclicks(clicks)

-- The level list's names: the game takes the last tick's away and asks
-- again every tick, with the highlighted level's; each button of the list
-- shows its own, centred below it, in the palette's light cell.
sample.leveltexts = {}
function levelname_old()
    local menu = sample.currentmenu()
    sample.leveltexts = {}
    for _, button in ipairs(sample.levelbuttons) do
        local ok, shown = pcall(function() return button.visible and button.strings[2] == menu end)
        local handle = ok and shown and KS_create("Hud_customtext") or nil
        local text = sample.object(handle)
        if text ~= nil then
            text.x, text.y = button.x, button.y + 22
            text.strings[1] = button.strings[3]
            text.strings[2] = "leveltext"
            text.values[2] = 1            -- B: centred
            text.values[4] = 16           -- D: size
            text.values[12], text.values[13] = 4, 0
            sample.leveltexts[#sample.leveltexts + 1] = handle
        end
    end
end
-- The game takes them away only while its list is open: the names the
-- last tick drew there go with the list.
function sample.clearleveltexts()
    for _, handle in ipairs(sample.leveltexts) do
        local ok, ours = pcall(function() return sample.object(handle).strings[2] == "leveltext" end)
        if ok and ours then KS_cleanremove(handle) end
    end
    sample.leveltexts = {}
end
function editor_testforsearch() return 0 end

-- The editor menu over the canvas and the level settings, with their
-- questions; the game's own buttons act on them. The rows stand where the
-- game puts the cursor back: "return" and "returnfull" on rows 4 and 5 of
-- the editor menu, "levelsize" on row 7 of the settings.
sample.menus.editormenu = {
    rows = { "closemenu", "test", "delete", "convert", "return", "returnfull" }, back = "" }
sample.menus.unsaved_confirm = { rows = { "yes", "no" }, back = "no" }
sample.menus.unsaved_confirmfull = { rows = { "yes", "no" }, back = "no" }
sample.menus.deleteconfirm = { rows = { "yes", "no" }, back = "no" }
sample.menus.editorsettingsmenu = {
    rows = { "closemenu", "rename", "author", "subtitle", "disableparticles",
             "disableruleeffect", "disableshake", "levelsize", "palette" },
    back = "closemenu" }
sample.menus.levelsize = {
    rows = { "w--", "w-", "w+", "w++", "h--", "h-", "h+", "h++",
             "s148", "s1710", "s1616", "s2616", "s3018", "s2020", "s2620", "s3520",
             "apply", "return" },
    columns = 2, back = "return" }

-- The size menu's two counters start at the level's playing area (the
-- room less its border); the ones of an earlier opening are renamed so the
-- steps pass them over. Right of the buttons the page says the level's
-- size, the room's as the presets name it, and "apply" says the new one.
sample.sizecounters = sample.sizecounters or {}
local SIZE_TAG = "levelsizenow"
local function size_text(width, height)
    return math.tointeger(width) .. " x " .. math.tointeger(height)
end
local function show_size(width, height)
    sample.letterclear(SIZE_TAG)
    local line = langtext("levelsize_now") .. ": " .. size_text(width, height)
    sample.textline(line, SIZE_TAG, 596, 56)
    sample.log("levelsize", line)
end
local function counter_value(name)
    for _, handle in ipairs(sample.sizecounters) do
        local counter = object(handle)
        if counter ~= nil and counter.strings[1] == name then return counter.values[1] end
    end
end
-- The game's "apply" starts a fresh undo history, then resizes the level to
-- the counters and their border. The undo's file loads after this one, so
-- its history call is wrapped when the page first opens.
local function size_applied()
    local w, h = counter_value("levelw"), counter_value("levelh")
    if sample.currentmenu() ~= "levelsize" or w == nil or h == nil then return end
    show_size(w + 2, h + 2)
    timedmessage(langtext("levelsize_applied") .. " " .. size_text(w + 2, h + 2))
end
local function hear_apply()
    if sample.sizeheard == setundo_editor then return end
    local setundo = setundo_editor
    sample.sizeheard = function(...)
        if setundo ~= nil then setundo(...) end
        size_applied()
    end
    setundo_editor = sample.sizeheard
end
local size_closemenu = closemenu
function closemenu(...)
    if sample.currentmenu() == "levelsize" then sample.letterclear(SIZE_TAG) end
    return size_closemenu(...)
end
sample.menubuilders.levelsize = function()
    for _, handle in ipairs(sample.sizecounters) do
        local old = object(handle)
        if old ~= nil then old.strings[1] = "" end
    end
    sample.sizecounters = {}
    local gen = general()
    local size = { levelw = gen and gen.values[11] or 2, levelh = gen and gen.values[13] or 2 }
    for _, name in ipairs({ "levelw", "levelh" }) do
        local handle = KS_create("Editor_counter")
        local counter = object(handle)
        if counter ~= nil then
            counter.strings[1] = name
            counter.values[1] = size[name] - 2
            sample.sizecounters[#sample.sizecounters + 1] = handle
        end
    end
    hear_apply()
    show_size(size.levelw, size.levelh)
    return sample.menus.levelsize.rows
end


-- The converter for older levels: the sample's levels are all of the one
-- format it has, so there is nothing to convert, and it says so.
function convertoldlevel() timedmessage(langtext("editor_convert_none")) end

-- A world's levels: new ones, their slots and the list's search.
dofile("Data/Editor/editor_levels.lua")

-- The sharing rows and the upload's menus.
dofile("Data/Editor/editor_sharing.lua")

-- The hotkey page's lines.
dofile("Data/Editor/editor_hotkeys.lua")
