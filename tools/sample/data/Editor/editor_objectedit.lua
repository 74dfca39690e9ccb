-- The editor menu's themes and the palette's object-edit menu; the game's
-- own button events act on both.
--
-- "theme" of the editor menu opens "themes". Its lists name each theme
-- file with its source: "name,0" for the world's own (Data/Worlds/<world>/
-- Themes/), "name,1" for the game's (Data/Themes/); only the world's can
-- be deleted.
--
-- A right click on a palette entry opens "objectedit" for its unit: the
-- edited object stands at the menu's left with its text type and z level
-- shown below it; what the buttons change is kept per unit in
-- sample.objectchanges.

local function object(handle) return sample.object(handle) end
local function editor_holder(name) return object(sample.menu and sample.menu[name]) end

table.insert(sample.menus.editormenu.rows, "theme")
sample.menus.themes = { rows = { "savetheme", "loadtheme", "deletetheme", "return" },
                        back = "return" }
sample.menus.themeload = { rows = {}, back = "return" }
sample.menus.themedelete = { rows = {}, back = "return" }
for _, question in ipairs({ "themeload_confirm", "themedelete_confirm", "themesave_confirm" }) do
    sample.menus[question] = { rows = { "yes", "no" }, back = "no" }
end

local function world()
    local editor = editor_holder("editor")
    return editor ~= nil and editor.strings[2] or sample.editorworld or ""
end

-- The theme files of a folder as list entries of a source.
local function themes_in(folder, source, into)
    local files = KS_filelist(folder, "*.txt")
    if type(files) ~= "table" then return into end
    local names = {}
    for _, file in ipairs(files) do names[#names + 1] = tostring(file) end
    table.sort(names)
    for _, name in ipairs(names) do into[#into + 1] = name .. "," .. source end
    return into
end

sample.menubuilders.themeload = function()
    local rows = themes_in("Data/Worlds/" .. world() .. "/Themes/", 0, {})
    themes_in("Data/Themes/", 1, rows)
    rows[#rows + 1] = "return"
    return rows
end
sample.menubuilders.themedelete = function()
    local rows = themes_in("Data/Worlds/" .. world() .. "/Themes/", 0, {})
    rows[#rows + 1] = "return"
    return rows
end

-- The object-edit menu.
sample.menus.objectedit = {
    rows = { "-", "+", "w1", "w2", "w3", "w4", "w5", "w6", "l-", "l+",
             "a1", "a2", "a3", "a4", "a5", "a6",
             "sprite", "name", "type", "colour", "acolour", "reset", "return" },
    columns = 3, back = "return" }
sample.menus.object_colour = { rows = { "return" }, back = "return" }

-- Per unit: the settings "savechange" was told, by record element.
sample.objectchanges = sample.objectchanges or {}
local DEFAULTS = { [4] = -1, [5] = 0, [9] = 10 }

local function unit_tile(name)
    for _, tile in pairs(sample_tiles) do
        if tile.kind == name or tile.type == name then return tile end
    end
    return nil
end

local function setting(unit, element)
    local kept = sample.objectchanges[unit]
    if kept ~= nil and kept[element] ~= nil then return kept[element] end
    return DEFAULTS[element]
end

-- The edited object of the unit, with the menu's two number displays.
local function open_objectedit(unit)
    local editor = editor_holder("editor")
    -- Opened again after a reset, whose object is on its way out.
    local again = sample.editreopen
    sample.editreopen = nil
    if editor == nil or (object(editor.values[13]) ~= nil and not again) then return end
    local tile = unit_tile(unit)
    if tile == nil then return end
    local handle = KS_create(tile.type)
    local obj = object(handle)
    if obj == nil then return end
    obj.x, obj.y = 80, 200
    obj.values[2], obj.values[3], obj.values[15] = setting(unit, 5), setting(unit, 4),
                                                   setting(unit, 9)
    obj.strings[2], obj.strings[3] = tile.kind, unit
    obj.visible = true
    KS_loadsprite(handle, tile.sprite, 0, false)
    KS_setcolour(handle, tile.colour[1], tile.colour[2])
    editor.values[13] = handle
    sample.editedunit = unit
    for i, shows in ipairs({ "TextType", "ZLevel" }) do
        local number = object(KS_create("Editor_number"))
        if number ~= nil then
            number.x, number.y = 80, 250 + 30 * i
            number.strings[1], number.strings[2] = "objectedit", shows
            number.values[2] = shows == "TextType" and obj.values[2] or obj.values[15]
            number.visible = true
        end
    end
end

local edit_submenu, edit_changemenu = submenu, changemenu
function submenu(name, arg, ...)
    edit_submenu(name, arg, ...)
    if name == "objectedit" then open_objectedit(arg) end
end
function changemenu(name, arg, ...)
    edit_changemenu(name, arg, ...)
    if name == "objectedit" then open_objectedit(arg) end
end

-- The scripts' side of the settings: each record's one setting is kept.
local menu_savechange = savechange
function savechange(name, record, handle, ...)
    if menu_savechange ~= nil then menu_savechange(name, record, handle, ...) end
    local unit = sample.editedunit
    if unit == nil or type(record) ~= "table" then return end
    local kept = sample.objectchanges[unit] or {}
    for k, v in pairs(record) do kept[k] = v end
    sample.objectchanges[unit] = kept
end
function dochanges() end
function dochanges_full() end
function editor_objectselectionhack() end
function editor_updateanimtype() end
function HACK_updatethumbnailcolour() end
function HACK_updatethumbnailsprite() end

-- A reset forgets the unit's settings: its colour, no sprite of its own,
-- and the menu opens again on the same unit.
function editor_resetobject(handle, name, button)
    local unit = sample.editedunit or ""
    sample.objectchanges[unit] = nil
    sample.editreopen = true
    local tile = unit_tile(unit)
    local colour = tile ~= nil and tile.colour or { 0, 0 }
    return colour[1], colour[2], tile ~= nil and tile.sprite or "", false, unit
end

-- A theme takes the level's palette of objects along: the sample's is its
-- fixed list, so there is none to empty, and the hotbar starts empty.
function clearcurrobjlist() end
function editor_defaulthotbar() end

-- Saving a theme under a name: a name saved before in this session is
-- offered to be written over (the game asks first), a new one takes the
-- world's first free "<n>theme.txt".
sample.themenames = sample.themenames or {}
local function world_themes()
    local present = {}
    local files = KS_filelist("Data/Worlds/" .. world() .. "/Themes/", "*.txt")
    for _, file in ipairs(type(files) == "table" and files or {}) do
        present[tostring(file)] = true
    end
    return present
end
function findfreethemeslot()
    local present, n = world_themes(), 1
    while present[n .. "theme.txt"] do n = n + 1 end
    return n
end
function checkthemename(name)
    local file = sample.themenames[name]
    if file ~= nil and world_themes()[file] then return true, file end
    sample.themenames[name] = findfreethemeslot() .. "theme.txt"
    return false, ""
end

-- The colour menu starts on the edited unit's colour ("colour") or its
-- second one ("active"), as kept or as the unit has it.
function getobjectcolour(handle, which)
    local unit = sample.editedunit or ""
    local kept = setting(unit, which == "active" and 7 or 3)
    local x, y = tostring(kept or ""):match("^(%-?%d+),(%-?%d+)$")
    if x ~= nil then return tonumber(x), tonumber(y) end
    local tile = unit_tile(unit)
    if tile == nil then return 0, 0 end
    return tile.colour[1], tile.colour[2]
end
