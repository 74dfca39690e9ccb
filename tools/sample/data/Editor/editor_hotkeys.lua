-- The editor's hotkey page: beside its buttons, each action of the chosen
-- area with the key or pad input it has now. The bindings are read from
-- the settings file each time the page is built, so a remap shows the
-- next time the page or one of its areas opens.

local function object(handle) return sample.object(handle) end

-- Per layout, per area (value D of the third editor holder: 0 "editor",
-- 1 "currobjlist", 2 "levellist", 3 "misc"): the settings group and its
-- actions, in the order of the group's rows.
-- An area may name an action by what it does there (labels: action to
-- text name); the canvas's area lists its own keys instead (fixed).
local controls = sample.controls
local function rows(group, names, labels)
    return { group = group, actions = names, labels = labels or {} }
end
-- The canvas's keys, which no setting changes: each a text name and the
-- keys, by code (named as the game names keys) or as words between them.
local CTRL, SHIFT = 0x400000E0, 0x400000E1
local function code(c) return string.byte(c) end
sample.editorkeys = {
    { "hotkey_editor_save", { CTRL, " + ", code("s") } },
    { "hotkey_editor_undo", { CTRL, " + ", code("z") } },
    { "hotkey_editor_objects", { 9 } },
    { "hotkey_editor_letgo", { code("q") } },
    { "hotkey_editor_layers", { CTRL, " + ", code("1"), ", ", code("2"), ", ", code("3") } },
    { "hotkey_editor_tools", { SHIFT, " + ", "hotkey_wheel" } },
    { "hotkey_editor_moveall", { code("w"), " ", code("a"), " ", code("s"), " ", code("d") } },
    { "hotkey_editor_clear", { CTRL, " + ", 127 } },
    { "hotkey_editor_openicon", { code("e") } },
    { "hotkey_editor_settings", { 0x4000003A } },
    { "hotkey_editor_menu", { 27 } },
    { "hotkey_editor_leave", { 8 } },
}
sample.hotkeyareas = {
    keyboard = {
        [0] = { fixed = sample.editorkeys },
        -- The keyboard only closes the palette: its highlight follows the
        -- pad's stick, a click takes a unit. Waiting is play's.
        [1] = { fixed = { { "hotkey_closemenu", { 9, ", ", 27 } } } },
        -- In the level list, undo leaves the marking of the first level or
        -- the map.
        [2] = rows("keyboard", { "right", "up", "left", "down", "right2", "up2", "left2",
                                 "down2", "confirm", "confirm2", "undo", "undo2" },
                   { undo = "hotkey_levellist_undo", undo2 = "hotkey_levellist_undo2" }),
        [3] = rows("keyboard", { "restart", "restart2", "pause", "idle", "idle2" }),
    },
    gamepad = {
        [0] = rows("gamepad_editor", controls[2]),
        [1] = rows("gamepad_currobjlist", controls[3]),
        [2] = rows("gamepad", { "move", "move2", "confirm", "confirm2" }),
        [3] = rows("gamepad", { "idle", "undo", "restart", "pause", "idle2", "undo2",
                                "restart2" }),
    },
}

-- A pad input as the player reads it: the settings hold "b" and a button,
-- "a", an axis and its side, "h", a hat and a direction bit, a stick's
-- first axis alone, "dpad", or, in the game's own group, an input id.
local hat_directions = { ["1"] = "hotkey_pad_up", ["2"] = "hotkey_pad_right",
                         ["4"] = "hotkey_pad_down", ["8"] = "hotkey_pad_left" }
local function pad_name(text)
    if text:match("^%d+$") then text = KS_gpad_raw_to_string(math.tointeger(tonumber(text))) end
    local button = text:match("^b(%d+)$")
    if button ~= nil then return langtext("hotkey_pad_button") .. " " .. button end
    local axis, side = text:match("^a(%d+)([%+%-])$")
    if axis ~= nil then return langtext("hotkey_pad_axis") .. " " .. axis .. side end
    local stick = text:match("^a(%d+)$")
    if stick ~= nil then
        return langtext("hotkey_pad_stick") .. " " .. (tonumber(stick) // 2 + 1)
    end
    local bit = text:match("^h%d+%.(%d)$")
    if bit ~= nil and hat_directions[bit] ~= nil then return langtext(hat_directions[bit]) end
    if text == "dpad" then return langtext("hotkey_pad_dpad") end
    return langtext("hotkey_none")
end

-- The input an action of a group has now, as text.
function sample.hotkeyname(group, action)
    local bound = KS_read("settings", group, action)
    bound = type(bound) == "string" and bound or ""
    if bound == "" or bound == "-1" then return langtext("hotkey_none") end
    if group ~= "keyboard" then return pad_name(bound) end
    local code = math.tointeger(tonumber(bound))
    local name = code ~= nil and KS_keyid(code) or ""
    if type(name) ~= "string" or name == "" then return langtext("hotkey_none") end
    return name
end

-- A fixed key line's keys as text.
local function fixed_keys(parts)
    local text = ""
    for _, part in ipairs(parts) do
        if math.type(part) == "integer" then
            local name = KS_keyid(part)
            text = text .. (type(name) == "string" and name ~= "" and name or langtext("hotkey_none"))
        elseif part:match("^hotkey_") then
            text = text .. langtext(part)
        else
            text = text .. part
        end
    end
    return text
end

-- An area's lines: its actions with their bound inputs, or its fixed keys.
local function area_lines(area)
    local lines = {}
    if area.fixed ~= nil then
        for _, entry in ipairs(area.fixed) do
            lines[#lines + 1] = langtext(entry[1]) .. ": " .. fixed_keys(entry[2])
        end
        return lines
    end
    local listed = {}
    for _, action in ipairs(area.actions) do listed[action] = true end
    for _, action in ipairs(area.actions) do
        local bound = sample.hotkeyname(area.group, action)
        -- A second binding that is the first again is no second key.
        local first = action:match("^(.-)2$")
        local again = first ~= nil and listed[first] and
            sample.hotkeyname(area.group, first) == bound
        if not again then
            lines[#lines + 1] = langtext(area.labels[action] or "hotkey_" .. action) .. ": " ..
                bound
        end
    end
    return lines
end

-- The lines: two columns right of the page's buttons, in the sample's
-- font, named for the clear each rebuild does first.
local TAG = "hotkeys"
local COLUMN_X, COLUMN_STEP, TOP, LINE = 230, 310, 40, 30
local function show_lines()
    sample.letterclear(TAG)
    local editor3, general5 = object(sample.menu and sample.menu.editor3),
        object(sample.objects and sample.objects.general5)
    local layout = general5 ~= nil and general5.strings[3] or ""
    local areas = sample.hotkeyareas[layout] or sample.hotkeyareas.keyboard
    local area = areas[math.tointeger(editor3 ~= nil and editor3.values[4] or 0) or 0] or areas[0]
    local lines = area_lines(area)
    local per_column = (#lines + 1) // 2
    for i, line in ipairs(lines) do
        local column, row = (i - 1) // per_column, (i - 1) % per_column
        sample.textline(line, TAG, COLUMN_X + COLUMN_STEP * column, TOP + LINE * row)
        sample.log("hotkey", line)
    end
end

-- The page's buttons stand in a column at the left, out of the lines' way.
sample.menus.editor_hotkeys.x = 110
sample.menubuilders.editor_hotkeys = function()
    show_lines()
    return sample.menus.editor_hotkeys.rows
end

-- Leaving the page takes its lines away.
local hotkeys_closemenu = closemenu
function closemenu(...)
    if sample.currentmenu() == "editor_hotkeys" then sample.letterclear(TAG) end
    return hotkeys_closemenu(...)
end
