-- Tiles that join their neighbours: the sample's rules need none.

function dynamictiling() end
