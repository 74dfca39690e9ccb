-- Leaving or restarting a level forgets its units; the game makes them
-- again from the map when the level is built anew.

function clearunits()
    sample.units, sample.byhandle, sample.history = {}, {}, {}
end

function clear()
    clearunits()
end

function smallclear() end
