-- Editor menus: the start menu, the world list, a world's level list and
-- the canvas's tool bar. They join the sample's menu table, which menu.lua
-- makes before the editor's files load.
--
-- The game's own buttons of these menus act once their events exist; until
-- then the sample's "buttonclicked" takes the clicks that choose a world,
-- open a level, pick the brush and leave the canvas, as those buttons do.
-- Each click changes the menu first, so a button event that tests the menu
-- it was pressed in finds another one and does not act twice.

sample.menus.editor_start = { rows = { "editor_start_world" }, back = "" }
sample.menus.world = { rows = { "1world", "return" }, back = "return" }
-- The level list and the canvas lay out their own buttons.
sample.menus.level = { rows = {}, back = "", own_cursor = true }
sample.menus.editor = { rows = {}, back = "", own_cursor = true }

-- The brushes of the canvas's tool bar: the sample's units, and the empty
-- tile, which erases.
sample.editorbrushes = { "wall", "player", "goal", "block", "hole", "empty" }

local function object(handle) return sample.object(handle) end
local function editor_holder(name) return object(sample.menu and sample.menu[name]) end
local function general() return object(sample.objects.general) end

local function make_button(kind, name, menu, x, y)
    local obj = object(KS_create(kind))
    if obj == nil then return nil end
    obj.x, obj.y = x, y
    obj.strings[1] = name
    obj.strings[2] = menu
    obj.visible = true
    return obj
end

-- The levels of the open world: its ".ld" files, by name.
function sample.editorlevels()
    local levels = {}
    local world = sample.editorworld or ""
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

-- The buttons of the menus that lay out their own: one level button per
-- level of the world, in rows of eight; the canvas's brushes along the
-- bottom edge with "undo" and "test", and "return" at the right of either.
local layouts = {
    level = function()
        for i, level in ipairs(sample.editorlevels()) do
            local column, row = (i - 1) % 8, (i - 1) // 8
            local obj = make_button("Editor_levelbutton", level, "level",
                                    147 + 80 * column, 120 + 60 * row)
            if obj ~= nil then
                obj.strings[3] = level
                obj.values[4], obj.values[5] = column, row
            end
        end
        make_button("Editor_editorbutton", "return", "level", 427, 430)
    end,
    editor = function()
        for i, brush in ipairs(sample.editorbrushes) do
            make_button("Editor_editorbutton", "brush_" .. brush, "editor", 60 + 90 * (i - 1), 450)
        end
        make_button("Editor_editorbutton", "undo", "editor", 610, 450)
        make_button("Editor_editorbutton", "test", "editor", 700, 450)
        make_button("Editor_editorbutton", "return", "editor", 790, 450)
    end,
}

local function lay_out()
    local layout = layouts[sample.currentmenu()]
    if layout ~= nil then layout() end
end

local menu_changemenu, menu_submenu, menu_closemenu = changemenu, submenu, closemenu
function changemenu(name, ...)
    menu_changemenu(name, ...)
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

local function open_world(world)
    local editor, gen = editor_holder("editor"), general()
    if editor == nil or gen == nil then return end
    editor.strings[2], gen.strings[2] = world, world
    sample.editorworld = world
    sample.world = world
    KS_setfile("world", "Data/Worlds/" .. world .. "/world_data.txt")
    KS_loop("basicworlddata", 1)
    worldinit()
    sample.world = world
    changemenu("level")
end

-- The held object, and the preview of it.
function sample.editorbrush(name)
    local placer = editor_holder("levelplacer")
    if placer == nil then return end
    placer.strings[1] = name
    KS_loop("updatecursor", 1)
end

local function open_level(level)
    local editor, gen, cursor = editor_holder("editor"), general(), editor_holder("tileplacer")
    if editor == nil or gen == nil then return end
    editor.strings[4], editor.strings[5] = level, level
    gen.strings[3], gen.strings[4] = level, level
    KS_loop("loadeditor", 1)
    changemenu("editor")
    -- The press that opened the level paints nothing.
    if cursor ~= nil then cursor.values[7] = 1 end
    editor.values[8] = 5
    sample.editorbrush("wall")
    sample.log("editor", sample.editorworld, level)
end

local clicks = {
    editor_start = function(name)
        if name == "editor_start_world" then changemenu("world") end
    end,
    world = function(name)
        if name == "return" then changemenu("editor_start") else open_world(name) end
    end,
    level = function(name)
        if name == "return" then
            changemenu("world")
        elseif name:match("^%d+level$") then
            open_level(name)
        end
    end,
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

local menu_buttonclicked = buttonclicked
function buttonclicked(name, ...)
    menu_buttonclicked(name, ...)
    local act = clicks[sample.currentmenu()]
    if act ~= nil and type(name) == "string" then act(name) end
end

-- The level list's name display and search: the buttons show the names,
-- and typing searches nothing.
function levelname_old() end
function editor_testforsearch() return 0 end
