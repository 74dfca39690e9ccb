-- The canvas's quick controls: the ten hotbar slots along the top, the
-- layer and tool buttons of the sidebar at the right edge, the gamepad hint
-- icons around the screen, the quick words and the multi-direction
-- markers. The game moves and slides them; the sample only makes them.

sample.quick = { slots = {}, thumbs = {}, hints = {} }

local function alive(handle) return handle ~= nil and sample.object(handle) ~= nil end

local function make(kind, x, y)
    local handle = KS_create(kind)
    local obj = sample.object(handle)
    if obj == nil then return nil, nil end
    obj.x, obj.y = x, y
    if kind == "Editor_editorbutton" then obj.strings[6] = "" end
    obj.visible = true
    return obj, handle
end

-- The hotbar's ten slots are the object list's (editor_objectlist_func.lua),
-- made with the canvas; the quick controls only use them.
function sample.makehotbar() end

-- The sidebar: the three layers, then the seven tools, at the game's rest
-- place for them (18 from the right edge). They belong to the canvas menu
-- and go with it.
local sidebar = { "layer1", "layer2", "layer3", "tool_normal", "tool_line", "tool_rectangle",
                  "tool_fillrectangle", "tool_select", "tool_fill", "tool_erase" }
function sample.makesidebar()
    for i, name in ipairs(sidebar) do
        local obj, handle = make("Editor_editorbutton", 854 - 18, 60 + 30 * (i - 1))
        if obj ~= nil then
            obj.strings[1] = name
            obj.strings[2] = "editor"
            sample.buttonicon(handle, name)
        end
    end
end

-- The chosen button of each group wears a ring (frame 35 of the button
-- icons, over the button's own icon): the tool and the layer in use and
-- the brush in hand, as the game holds them now, and the last choice the
-- game named for the other groups (the palette's brushes and directions,
-- the level list's marking mode). Remade whenever one of them may have
-- changed: a menu change, "makeselection" and the cursor's preview.
local MARK_FRAME, MARK_NAME = 35, "chosen"
local TOOLS = { [0] = "tool_normal", "tool_line", "tool_rectangle", "tool_fillrectangle",
                "tool_select", "tool_fill", "tool_erase" }
local LIVE_GROUPS = { tool_normal = true, layer1 = true, brush_normal = true }
-- The palette's brushes by the game's brush number (value B of the editor
-- holder); the game does not name its choice again when a brush ends.
local PALETTE_BRUSHES = { [0] = "brush_normal", "brush_level", "_brush_cursor", "brush_path",
                          "brush_special" }
sample.quick.marks = sample.quick.marks or {}
local function holder(name) return sample.object(sample.menu and sample.menu[name]) end
local function chosen_names()
    local names = {}
    for group, name in pairs(sample.editorchoice or {}) do
        if not LIVE_GROUPS[group] and name ~= "" then names[name] = true end
    end
    local editor, editor2, placer = holder("editor"), holder("editor2"), holder("levelplacer")
    if editor2 ~= nil then
        local tool = TOOLS[math.tointeger(editor2.values[14]) or -1]
        if tool ~= nil then names[tool] = true end
    end
    if editor ~= nil then
        local brush = PALETTE_BRUSHES[math.tointeger(editor.values[2]) or -1]
        if brush ~= nil then names[brush] = true end
        local layer = math.tointeger(editor.values[9]) or -1
        if layer >= 0 and layer <= 2 then names["layer" .. (layer + 1)] = true end
    end
    if placer ~= nil then
        names["brush_" .. (placer.strings[1] ~= "" and placer.strings[1] or "empty")] = true
    end
    return names
end
local function is_mark(handle)
    local ok, ours = pcall(function()
        local icon = sample.object(handle)
        return icon ~= nil and icon.strings[1] == MARK_NAME
    end)
    return ok and ours
end
function sample.refreshmarks()
    for _, mark in pairs(sample.quick.marks) do
        if is_mark(mark) then KS_cleanremove(mark) end
    end
    sample.quick.marks = {}
    local names = chosen_names()
    for handle, name in pairs(sample.iconbuttons or {}) do
        local ok, shown = pcall(function()
            local button = sample.object(handle)
            return button ~= nil and button.visible and button.strings[1] == name
        end)
        if names[name] and ok and shown then
            sample.quick.marks[handle] = KS_buttonicon(handle, MARK_FRAME, MARK_NAME)
        end
    end
end

-- The hint icons: the d-pad with its labels at the lower left, single
-- inputs at the other corners; home in values H and I, armed by J. A
-- control icon's A of 0 would make it an effect the game pins at its D
-- and E every tick, where it could never slide out: -1 keeps it a hint.
local hints = {
    { kind = "Editor_buttons_dpad", x = 90, y = 390,
      labels = "right,up,left,down", palette = "next,page up,previous,page down" },
    { kind = "ControlIcon", x = 780, y = 400 },
    { kind = "ControlIcon", x = 780, y = 60 },
}
function sample.makehints()
    for i, hint in ipairs(hints) do
        if not alive(sample.quick.hints[i]) then
            local obj, handle = make(hint.kind, hint.x, hint.y)
            if obj ~= nil then
                obj.values[1] = -1
                obj.values[8], obj.values[9], obj.values[10] = hint.x, hint.y, 1
                obj.strings[1] = hint.labels or ""
                obj.strings[2] = hint.palette or ""
                sample.quick.hints[i] = handle
            end
        end
    end
end

local quick_changemenu, quick_submenu, quick_closemenu = changemenu, submenu, closemenu
local function on_canvas()
    if sample.currentmenu() ~= "editor" then return end
    sample.makehotbar()
    sample.makesidebar()
    sample.makehints()
end
function changemenu(...)
    quick_changemenu(...)
    on_canvas()
    sample.refreshbuttonicons()
end
function submenu(...)
    quick_submenu(...)
    on_canvas()
    sample.refreshbuttonicons()
end
function closemenu(...)
    quick_closemenu(...)
    on_canvas()
    sample.refreshbuttonicons()
end

-- The quick words: the sample has no words, so "is", "and" and "not" hand
-- the brush the player, the block and the hole.
local function quick(handle, name)
    local brush = sample.object(handle)
    if brush ~= nil then brush.strings[1] = name end
end
function editor_quickis(handle) quick(handle, "player") end
function editor_quickand(handle) quick(handle, "block") end
function editor_quicknot(handle) quick(handle, "hole") end

-- Multi-direction mode marks the facing of every object of the first
-- layer.
function editor_massdir()
    local gen = sample.object(sample.objects.general)
    if gen == nil then return end
    for x = 1, (gen.values[11] or 2) - 2 do
        for y = 1, (gen.values[13] or 2) - 2 do KS_massdir(0, x, y) end
    end
end

-- Back from a test play the canvas takes its own background again: the
-- play's load coloured the frame for the level.
local play_changemenu = changemenu
function changemenu(name, ...)
    local from = sample.menustack[1]
    play_changemenu(name, ...)
    if name == "editor" and (from == "ingame" or from == "pause") then KS_setbackcolour() end
end
