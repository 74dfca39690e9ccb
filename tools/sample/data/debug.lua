-- Debug helpers the game may call.

function debugfunction() end
function listrules() end
function victory() end
function debugpoint() end

-- A short notice (the version on Left Ctrl + J, say): spelled in letters
-- named "timedmessage" along the top of the screen, which the game ages and
-- takes away after 100 ticks. Characters without a letter leave a gap.
local letters = "abcdefghijklmnopqrstuvwxyz0123456789-.?!,':_><()&+@"
function timedmessage(text)
    text = string.lower(tostring(text or ""))
    for i = 1, math.min(#text, 60) do
        local glyph = string.find(letters, string.sub(text, i, i), 1, true)
        if glyph ~= nil then
            KS_letter(glyph - 1, 0, "timedmessage", 24 + (i - 1) * 12, 24, 3, false)
        end
    end
end

-- Left Ctrl + F2: the sample keeps no settings of its own to put back; the
-- game's restart that follows builds everything afresh.
function restoredefaults()
    sample.log("restoredefaults")
end
