-- The editor's hotkey page: beside its buttons, each action of the chosen
-- area with the key or pad input it has now. The bindings are read from
-- the settings file each time the page is built, so a remap shows the
-- next time the page or one of its areas opens.

local function object(handle) return sample.object(handle) end

-- Per layout, per area (value D of the third editor holder: 0 "editor",
-- 1 "currobjlist", 2 "levellist", 3 "misc"): the settings group and its
-- actions, in the order of the group's rows.
local controls = sample.controls
local function rows(group, names)
    return { group = group, actions = names }
end
sample.hotkeyareas = {
    keyboard = {
        [0] = rows("keyboard", { "right", "up", "left", "down", "right2", "up2", "left2",
                                 "down2", "undo", "undo2", "confirm", "confirm2" }),
        [1] = rows("keyboard", { "right", "up", "left", "down", "confirm", "confirm2", "idle",
                                 "idle2" }),
        [2] = rows("keyboard", { "right", "up", "left", "down", "confirm", "confirm2" }),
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
    local per_column = (#area.actions + 1) // 2
    for i, action in ipairs(area.actions) do
        local column, row = (i - 1) // per_column, (i - 1) % per_column
        sample.textline(langtext("hotkey_" .. action) .. ": " .. sample.hotkeyname(area.group, action),
                        TAG, COLUMN_X + COLUMN_STEP * column, TOP + LINE * row)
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
