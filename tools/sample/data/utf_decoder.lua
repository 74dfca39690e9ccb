-- UTF-8 texts as lists of characters (the game gives scripts no utf8
-- library).

function sample.characters(text)
    local out = {}
    for ch in string.gmatch(text or "", "[%z\1-\127\194-\244][\128-\191]*") do
        out[#out + 1] = ch
    end
    return out
end
