-- A world's levels in the sample's editor: the level list's "newlevel"
-- button, the free slot a new level takes, and the list's search, which a
-- typed letter or digit begins. The game's own events make the level and
-- run the name dialog; these answer their questions.

local function object(handle) return sample.object(handle) end
local function editor_holder(name) return object(sample.menu and sample.menu[name]) end

-- The open world's folder, as the game's world menu set it.
local function open_world()
    local editor = editor_holder("editor")
    local world = editor ~= nil and editor.strings[2] or ""
    if world == "" then world = sample.editorworld or "" end
    return world
end

-- The lowest slot number from 1 that no level file of the open world (or
-- of the world named) uses (its data, map or picture), or -1 without one.
function findfreelevelslot(folder)
    local world = type(folder) == "string" and folder or open_world()
    if world == "" then return -1 end
    local used = {}
    for _, pattern in ipairs({ "*.ld", "*.l", "*.png" }) do
        local files = KS_filelist("Data/Worlds/" .. world .. "/", pattern)
        for _, file in ipairs(type(files) == "table" and files or {}) do
            local n = tostring(file):match("^(%d+)level%.")
            if n ~= nil then used[tonumber(n)] = true end
        end
    end
    local slot = 1
    while used[slot] do slot = slot + 1 end
    return slot
end

-- The level list's search: the text last confirmed in it (lower case), and
-- the levels whose file name holds it.
sample.levelsearch = sample.levelsearch or ""
local all_levels = sample.editorlevels
function sample.editorlevels()
    local levels = all_levels()
    if sample.levelsearch == "" then return levels end
    local found = {}
    for _, level in ipairs(levels) do
        if level:find(sample.levelsearch, 1, true) ~= nil then found[#found + 1] = level end
    end
    return found
end

-- The keys of the keyboard controls, as the settings bind them, else as
-- the game binds them by default; they move and confirm in the list.
local default_keys = { right2 = 100, up2 = 119, left2 = 97, down2 = 115, undo = 122,
                       restart = 114, restart2 = 114, pause = 112 }
local function bound(code)
    for _, action in ipairs(sample.controls[0]) do
        local key = tonumber(KS_read("settings", "keyboard", action)) or default_keys[action]
        if key == code then return true end
    end
    return false
end

-- A letter or a digit typed in the level list begins a search that starts
-- from it, unless a control has the key; other keys and other lists search
-- nothing.
local menu_testforsearch = editor_testforsearch
function editor_testforsearch(name, code, ...)
    if sample.currentmenu() ~= "level" or type(name) ~= "string" or not name:match("^%w$") or
        bound(tonumber(code)) then
        return menu_testforsearch(name, code, ...)
    end
    local editor2 = editor_holder("editor2")
    if editor2 ~= nil then editor2.strings[4] = string.lower(name) end
    return 1
end

local menu_getnamegivingtitle, menu_sanitizetext = getnamegivingtitle, sanitizetext
local titles = { [2] = "editor_rename_title", [3] = "editor_newlevel_title",
                 [9] = "editor_author_title", [13] = "editor_levelsearch_title",
                 [16] = "editor_subtitle_title" }
function getnamegivingtitle(purpose, ...)
    local key = titles[math.tointeger(tonumber(purpose) or 0) or 0]
    if key == nil then return menu_getnamegivingtitle(purpose, ...) end
    return langtext(key), "maxlen24"
end
function sanitizetext(text, purpose, ...)
    local clean = menu_sanitizetext(text, purpose, ...)
    if tonumber(purpose) == 13 then sample.levelsearch = string.lower(tostring(clean or "")) end
    return clean
end

-- After naming a new level the game asks whether a theme should fill it;
-- the sample has no themes, so its one answer makes the level empty.
sample.menus.themeload_confirm_newlevel = { rows = { "no" }, back = "no" }
sample.menucaptions.themeload_confirm_newlevel = { no = "newlevel_empty" }

-- The level list's "newlevel" button, beside its way back, and its cell in
-- the cursor's grid; the question's answer says what it does.
local function make_newlevel_button()
    local obj = object(KS_create("Editor_editorbutton"))
    if obj == nil then return end
    obj.x, obj.y = 527, 430
    obj.values[18], obj.values[19] = obj.x, obj.y
    obj.strings[1] = "newlevel"
    obj.strings[2] = "level"
    obj.strings[6] = ""
    obj.strings[5] = langtext("newlevel")
    sample.fitcaption(obj)
    obj.flags[19] = true
    obj.visible = true
    local grid = sample.levelgrid
    if grid ~= nil and grid[#grid] ~= nil then table.insert(grid[#grid], "newlevel") end
end
local function add_level_buttons()
    local at = sample.currentmenu()
    if at == "level" then
        make_newlevel_button()
    end
end
local levels_changemenu, levels_submenu, levels_closemenu = changemenu, submenu, closemenu
function changemenu(...)
    levels_changemenu(...)
    add_level_buttons()
end
function submenu(...)
    levels_submenu(...)
    add_level_buttons()
end
function closemenu(...)
    levels_closemenu(...)
    add_level_buttons()
end

-- The level settings' author row: its caption, then the author the level
-- has now (the game's copy of it, which typing an author changes).
sample.menucaptions.editorsettingsmenu = sample.menucaptions.editorsettingsmenu or {}
sample.menucaptions.editorsettingsmenu.author = "editor_author"
sample.rowsettings.editorsettingsmenu = sample.rowsettings.editorsettingsmenu or {}
sample.rowsettings.editorsettingsmenu.author = function()
    local editor2 = editor_holder("editor2")
    return editor2 ~= nil and editor2.strings[5] or ""
end
