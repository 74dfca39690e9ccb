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
-- sample.objectchanges. Its "sprite" leads to the sprite choice, its
-- "name" to the name entry.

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
    local _, tile = sample.tileof(name)
    return tile
end

local function setting(unit, element)
    local kept = sample.objectchanges[unit]
    if kept ~= nil and kept[element] ~= nil then return kept[element] end
    return DEFAULTS[element]
end

-- The values the wobble (text type) and animation rows set, by record
-- element; each row's caption is made again when its element changes.
local CHOICES = {
    [5] = { w1 = 0, w2 = 1, w3 = 2, w4 = 3, w5 = 7, w6 = 5 },
    [4] = { a1 = -1, a2 = 0, a3 = 4, a4 = 3, a5 = 2, a6 = 1 },
}
local function show_choices(element)
    for row in pairs(CHOICES[element] or {}) do
        local button = sample.buttons and sample.buttons[row]
        if button ~= nil then
            pcall(function()
                button.strings[5] = sample.caption(row, "objectedit")
                sample.fitcaption(button)
            end)
        end
    end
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
    obj.strings[2], obj.strings[3] = tile.kind, sample.unitname(unit)
    obj.visible = true
    sample.loadunitsprite(handle, unit)
    KS_setcolour(handle, tile.colour[1], tile.colour[2])
    editor.values[13] = handle
    sample.editedunit = unit
    -- The rows were made before the unit was known: the name row anew.
    local row = sample.buttons["name"]
    if row ~= nil then
        row.strings[5] = sample.caption("name", "objectedit")
        sample.fitcaption(row)
    end
    show_choices(4)
    show_choices(5)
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

-- The sprite choice's pictures go with the menu they were made for.
local function clear_sprite_pictures() KS_clearthumbnails("spriteselect") end

-- The page the sprite choice is asked for: element 1 of its menu argument.
local function sprite_page(name, arg)
    if name == "spriteselect" and type(arg) == "table" then
        sample.spritepage = math.floor(tonumber(arg[1]) or 0)
    end
end

local edit_submenu, edit_changemenu, edit_closemenu = submenu, changemenu, closemenu
function submenu(name, arg, ...)
    clear_sprite_pictures()
    sprite_page(name, arg)
    edit_submenu(name, arg, ...)
    if name == "objectedit" then open_objectedit(arg) end
end
function changemenu(name, arg, ...)
    clear_sprite_pictures()
    sprite_page(name, arg)
    edit_changemenu(name, arg, ...)
    if name == "objectedit" then open_objectedit(arg) end
end
function closemenu(...)
    clear_sprite_pictures()
    edit_closemenu(...)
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
    for element in pairs(record) do show_choices(element) end
end
function dochanges() end
function dochanges_full() end
function dospritechanges() end
function editor_objectselectionhack() end
function editor_updateanimtype() end
function HACK_updatethumbnailcolour() end

-- A unit's sprite: the one chosen for it, else its own from the game's
-- folder; with it, whether it comes from the world's folder.
function sample.unitsprite(unit)
    local kept = sample.objectchanges[unit]
    if kept ~= nil and type(kept[2]) == "string" and kept[2] ~= "" then
        return kept[2], kept[8] == false
    end
    local tile = unit_tile(unit)
    return tile ~= nil and tile.sprite or "", false
end
-- The unit's sprite into the pictures of its object type, which every
-- object of the type shows.
function sample.loadunitsprite(handle, unit)
    local sprite, world = sample.unitsprite(unit)
    KS_loadsprite(handle, sprite, 0, world)
end

-- A sprite chosen (or given back by a reset) for the edited unit: the
-- canvas and the menu show it at once, through the edited object's type.
function HACK_updatethumbnailsprite(typename, sprite, shared)
    local editor = editor_holder("editor")
    local obj = editor ~= nil and object(editor.values[13]) or nil
    if obj == nil or type(sprite) ~= "string" or sprite == "" then return end
    KS_loadsprite(editor.values[13], sprite, 0, not shared)
    sample.log("sprite", sample.editedunit or "", sprite)
end
-- The preview keeps the unit's animation whatever its picture.
function setobjectanimtype_fromsprite()
    return math.floor(setting(sample.editedunit or "", 4))
end

-- ---- The sprite choice ----------------------------------------------------------
-- One button per sprite of the world's folder (Data/Worlds/<world>/
-- Sprites/, source 0) and of the game's (Data/Sprites/, source 1), with
-- its first picture over it; only those whose name holds the search text
-- (in any case), 16 to a page. A sprite is a name whose three pictures
-- "<name>_1.png" to "<name>_3.png" are there. A button is named after its
-- sprite and source ("wall,1"), and its cell is one of the menu's, so the
-- menu cursor walks the sprites as it walks the rows below them.
local SPRITES_PER_PAGE = 16
sample.menus.spriteselect = { rows = {}, columns = 4, back = "return", own = {} }
sample.spritepage = sample.spritepage or 0

local function sprites_in(folder, source, into)
    local files = KS_filelist(folder, "*.png")
    local present, names = {}, {}
    for _, file in ipairs(type(files) == "table" and files or {}) do
        present[tostring(file)] = true
    end
    for file in pairs(present) do
        local name = file:match("^(.+)_1%.png$")
        if name ~= nil and present[name .. "_2.png"] and present[name .. "_3.png"] then
            names[#names + 1] = name
        end
    end
    table.sort(names)
    for _, name in ipairs(names) do into[#into + 1] = { name = name, source = source } end
    return into
end

local function search_text()
    local editor2 = editor_holder("editor2")
    return string.lower(editor2 ~= nil and editor2.strings[4] or "")
end

local function sprite_button(menu, i, entry)
    local x, y = sample.menucell(menu, i)
    local owner = KS_create("Editor_spritebutton")
    local button = object(owner)
    if button == nil then return end
    button.x, button.y, button.values[18], button.values[19] = x, y, x, y
    button.strings[1], button.strings[2] = entry.name .. "," .. entry.source, "spriteselect"
    button.strings[3] = entry.name
    button.visible = true
    button.values[3] = entry.source
    local folder = entry.source == 0 and "Data/Worlds/" .. world() .. "/Sprites/" or "Data/Sprites/"
    local handle = KS_create("Editor_thumbnail_sprite")
    local thumb = object(handle)
    if thumb == nil then return end
    -- Each picture has a frame of the thumbnails' pictures to itself.
    thumb.x, thumb.y = x, y
    thumb.values[1] = owner
    thumb.strings[2] = "spriteselect"
    KS_thumbnail_loadimage(handle, 0, i - 1, folder .. entry.name .. "_1.png")
    thumb.visible = true
end

sample.menubuilders.spriteselect = function()
    local menu = sample.menus.spriteselect
    local found, search = {}, search_text()
    local all = sprites_in("Data/Worlds/" .. world() .. "/Sprites/", 0, {})
    sprites_in("Data/Sprites/", 1, all)
    for _, entry in ipairs(all) do
        if search == "" or string.lower(entry.name):find(search, 1, true) ~= nil then
            found[#found + 1] = entry
        end
    end
    local pages = math.max(1, (#found + SPRITES_PER_PAGE - 1) // SPRITES_PER_PAGE)
    local page = math.max(0, math.min(pages - 1, sample.spritepage))
    local shown = {}
    for i = page * SPRITES_PER_PAGE + 1, math.min(#found, (page + 1) * SPRITES_PER_PAGE) do
        shown[#shown + 1] = found[i]
    end
    -- The sprites fill whole rows of the grid; the menu's own rows follow.
    local rows, own = {}, {}
    local cells = ((#shown + menu.columns - 1) // menu.columns) * menu.columns
    for i = 1, cells do
        local entry = shown[i]
        rows[i] = entry ~= nil and entry.name .. "," .. entry.source or ""
        own[rows[i]] = true
    end
    if pages > 1 then
        rows[#rows + 1], rows[#rows + 2] = "scroll_left", "scroll_right"
    end
    for _, row in ipairs({ "search", "removesearch", "return" }) do rows[#rows + 1] = row end
    menu.own = own
    local layout = { rows = rows, columns = menu.columns }
    for i, entry in ipairs(shown) do sprite_button(layout, i, entry) end
    sample.log("sprites", #shown, page)
    return rows
end

-- The name entry's titles and rules for an object's name and the sprite
-- search.
local objectedit_title = getnamegivingtitle
local titles = { [4] = "editor_objectname_title", [14] = "editor_spritesearch_title" }
function getnamegivingtitle(purpose, ...)
    local key = titles[math.tointeger(tonumber(purpose) or 0) or 0]
    if key == nil then return objectedit_title(purpose, ...) end
    return langtext(key), "maxlen24"
end

-- ---- An object's name -----------------------------------------------------------
-- A unit's name: the word given it here, else its own. A new one is a word
-- of letters, digits and "_" that no other unit goes by.
sample.objectnames = sample.objectnames or {}
function sample.unitname(unit)
    return sample.objectnames[unit] or unit
end
function editor_trynamechange(typename, name, handle, button, old)
    local unit = sample.editedunit
    if unit == nil or type(name) ~= "string" or not name:match("^[%w_]+$") then
        sample.log("objectname", unit or "", "refused")
        return false
    end
    for _, tile in pairs(sample_tiles) do
        if tile.kind ~= unit and (sample.unitname(tile.kind) == name or tile.kind == name) then
            sample.log("objectname", unit, "refused")
            return false
        end
    end
    sample.objectnames[unit] = name
    local obj = object(handle)
    if obj ~= nil then obj.strings[3] = name end
    sample.log("objectname", unit, name)
    return true
end
-- The menu's "name" row shows the name after its caption; of the wobble
-- and animation rows the one the unit has now says so ("on"), each row by
-- the value its button sets.
sample.rowsettings.objectedit = {
    name = function() return sample.editedunit and sample.unitname(sample.editedunit) or "" end,
}
for element, rows in pairs(CHOICES) do
    for row, value in pairs(rows) do
        sample.rowsettings.objectedit[row] = function()
            local now = tonumber(setting(sample.editedunit or "", element))
            return now == value and langtext("toggle_on") or ""
        end
    end
end

-- A reset forgets the unit's settings: its colour, no sprite of its own,
-- and the menu opens again on the same unit.
function editor_resetobject(handle, name, button)
    local unit = sample.editedunit or ""
    sample.objectchanges[unit] = nil
    sample.editreopen = true
    local tile = unit_tile(unit)
    local colour = tile ~= nil and tile.colour or { 0, 0 }
    -- The unit's own sprite is the game's: true for the game's folder.
    return colour[1], colour[2], tile ~= nil and tile.sprite or "", true, unit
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
