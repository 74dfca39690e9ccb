-- Visual effects: the sample's rules need none, so the game's per-tick and
-- per-level calls for them do nothing.

function effects() end
function unitcoloureffect() end
function extrarender() end
function updateanimations() end
function setbackcolour() end
function genflowercolour() end
function victory() end
function particles() end
function updateallcolours() end
