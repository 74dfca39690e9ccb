-- Leaving or restarting a level forgets its units; the game makes them
-- again from the map when the level is built anew.

function clearunits()
    sample.units, sample.byhandle, sample.history = {}, {}, {}
end

function clear()
    clearunits()
end

function smallclear() end

-- Erasing progress asks before each group of the save file; the sample's
-- saves hold nothing else worth keeping.
function checkerasesafety()
    return true, ""
end
