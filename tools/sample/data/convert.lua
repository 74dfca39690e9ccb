-- Unit conversions: the sample's rules need none; its levels are all of
-- the current format.

function convertlevel() end
