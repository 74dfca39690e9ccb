-- Debug helpers the game may call.

function debugfunction() end
function listrules() end
function victory() end
function debugpoint() end

-- A short notice (the version on Left Ctrl + J, say): written in the
-- sample's font, named "timedmessage", along the top of the screen; the game
-- ages it and takes it away after 100 ticks. The log names it too.
function timedmessage(text)
    sample.textline(tostring(text or ""), "timedmessage", 24, 16)
    sample.log("notice", tostring(text or ""))
end

-- One line of text in the sample's font at 14 points, left-aligned on the
-- baseline 6 pixels below (x, y), in the palette's light cell, named for
-- the game's clear; its handle is added to handles when given.
function sample.textline(text, name, x, y, handles)
    local handle = KS_create("Hud_customtext")
    local obj = sample.object(handle)
    if obj == nil then return end
    obj.x, obj.y = x, y
    obj.strings[1] = text
    obj.strings[2] = name
    obj.values[4] = 14            -- D: size beyond the base
    obj.values[12] = 4            -- L, M: palette cell (4, 0)
    obj.values[13] = 0
    if handles ~= nil then handles[#handles + 1] = handle end
end

-- Left Ctrl + F2: the sample keeps no settings of its own to put back; the
-- game's restart that follows builds everything afresh.
function restoredefaults()
    sample.log("restoredefaults")
end
