-- The sample's levels are always fully visible.

function setupvision_wall() end
function visionblock() end
