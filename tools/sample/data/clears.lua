-- Leaving or restarting a level forgets its units; the game makes them
-- again from the map when the level is built anew.

-- The count of "clear" calls so far: each unit remembers the count it was
-- made under.
sample.epoch = sample.epoch or 0

function clearunits()
    sample.units, sample.byhandle, sample.history, sample.icons = {}, {}, {}, {}
end

-- The game calls "clear" when it takes a level's units away (leaving,
-- restarting, before a new load) and once more at the end of a load, after
-- "addunit" has registered the new level's units. So "clear" forgets the
-- units made before the previous call and those whose objects are gone or
-- marked for removal: the ones of the level just built stay.
local function stays(unit)
    if unit.epoch ~= sample.epoch then return false end
    local obj = sample.object(unit.handle)
    return obj ~= nil and obj.flags[15] == false
end

function clear()
    local kept, byhandle = {}, {}
    for _, unit in ipairs(sample.units) do
        if stays(unit) then
            kept[#kept + 1] = unit
            byhandle[unit.handle] = unit
        end
    end
    if #kept ~= #sample.units then sample.history = {} end
    sample.units, sample.byhandle = kept, byhandle
    local icons = {}
    for _, icon in ipairs(sample.icons or {}) do
        if stays(icon) then icons[#icons + 1] = icon end
    end
    sample.icons = icons
    sample.epoch = sample.epoch + 1
end

function smallclear() end

-- Erasing progress asks before each group of the save file; the sample's
-- saves hold nothing else worth keeping.
function checkerasesafety()
    return true, ""
end
