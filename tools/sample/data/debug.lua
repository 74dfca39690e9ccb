-- Debug helpers the game may call.

function debugfunction() end
function listrules() end
function victory() end
function debugpoint() end

-- A short notice (the version on Left Ctrl + J, say): written in the
-- sample's font, named "timedmessage", along the top of the screen; the game
-- ages it and takes it away after 100 ticks. In the editor (the general
-- holder's mode C 5) it is broken into lines that fit the left bar, clear
-- of the hotbar, which shows under the editor's menus too. The log names
-- it too.
sample.notice = sample.notice or { handles = {} }
local NOTICE_SIZE = 16

local function show_notice(text)
    -- A new notice takes the place of the one before: the game draws no
    -- custom text whose text is empty.
    for _, handle in ipairs(sample.notice.handles) do
        pcall(function()
            local obj = sample.object(handle)
            if obj.strings[2] == "timedmessage" then obj.strings[1] = "" end
        end)
    end
    local notice = { text = text, handles = {} }
    local general = sample.object(sample.objects and sample.objects.general)
    local editing = general ~= nil and general.values[3] == 5
    local width = editing and 100 or 820
    local y = 16
    for _, line in ipairs(sample.textlines(text, width, NOTICE_SIZE)) do
        local obj = sample.textline(line, "timedmessage", 8, y, notice.handles, NOTICE_SIZE)
        -- The game counts a notice's age in its value O, which a custom
        -- text otherwise takes for the x it starts from: its place is given
        -- here (G on, H and I), so it stays where it was put.
        if obj ~= nil then
            obj.values[7], obj.values[8], obj.values[9] = 1, obj.x, obj.y
        end
        y = y + NOTICE_SIZE + 8
    end
    sample.notice = notice
end

function timedmessage(text)
    text = tostring(text or "")
    show_notice(text)
    sample.log("notice", text)
end

-- The game's letter clear takes every timed message along with the named
-- letters: a notice still on the screen is put back, for its whole time.
function sample.letterclear(name)
    local shown = false
    for _, handle in ipairs(sample.notice.handles) do
        local ok, shows = pcall(function()
            local obj = sample.object(handle)
            return obj.strings[2] == "timedmessage" and obj.strings[1] ~= ""
        end)
        shown = shown or (ok and shows)
    end
    KS_letterclear(name)
    if shown then show_notice(sample.notice.text) end
end

-- The text's words in lines no wider than width as the sample's 14-point
-- lines draw them; a word wider than that has a line of its own.
function sample.textlines(text, width, size)
    local lines, line = {}, ""
    for word in text:gmatch("%S+") do
        local longer = line == "" and word or line .. " " .. word
        if line ~= "" and (tonumber(KS_gettextwidth(longer, size or 14)) or 0) > width then
            lines[#lines + 1] = line
            line = word
        else
            line = longer
        end
    end
    if line ~= "" or #lines == 0 then lines[#lines + 1] = line end
    return lines
end

-- One line of text in the sample's font at 14 points (or size), left-aligned on the
-- baseline 6 pixels below (x, y), in the palette's light cell, named for
-- the game's clear; its handle is added to handles when given. The text
-- object, or nil.
function sample.textline(text, name, x, y, handles, size)
    local handle = KS_create("Hud_customtext")
    local obj = sample.object(handle)
    if obj == nil then return end
    obj.x, obj.y = x, y
    obj.strings[1] = text
    obj.strings[2] = name
    obj.values[4] = size or 14    -- D: size beyond the base
    obj.values[12] = 4            -- L, M: palette cell (4, 0)
    obj.values[13] = 0
    if handles ~= nil then handles[#handles + 1] = handle end
    return obj
end

-- Left Ctrl + F2: the sample keeps no settings of its own to put back; the
-- game's restart that follows builds everything afresh.
function restoredefaults()
    sample.log("restoredefaults")
end
