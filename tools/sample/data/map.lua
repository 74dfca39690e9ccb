-- Worlds, maps and the levels on them.

-- Folder of a level's palettes: 0 the game's, 1 the current world's.
function getpath(root)
    if root == 1 and sample.world ~= nil then
        return "Data\\Worlds\\" .. sample.world .. "\\"
    end
    return "Data\\"
end

function worldinit()
    sample.world = "tuvo"
end

function firstlevel()
    return "106level"
end

-- The map the sample's puzzles belong to: leaving one goes back to it.
function uplevel()
    return "106level"
end

function changelevel(name)
    return name
end

function handlecustomparent(name)
    if name == nil or name == "" then return "106level" end
    return name
end

function sublevel() end
function storeleveltree() end
function getlevelsurrounds() return "" end
function getleveltree() return "106level" end
function getleveltree_id() return "" end
function refreshleveltree() end
function checkmaplevel() end
function unlocklevels() end
function hiddendata() end
function loadlevelcompletion() end
function loadpathgate() end
function addpath() end
function addspecial() end
function handlespecial() end
function createcobjectlist() end
function createobjectpalette() end
function loadcustomobjects() end
function setfixedrandom() end
function levelparticles() end
function levelborder() end
function specialroomscale() end
function handleconvertedlevels() end
function prizeget() end
function findfreelevelslot() return "" end
function getlevelcopyname(name) return name end

local next_id = 0
function newid()
    next_id = next_id + 1
    return next_id
end

-- The room's size and place on screen, after each level load.
function updateroomsize(tile, width, height)
    sample.room.tile, sample.room.width, sample.room.height = tile, width, height
end

function updatescreen(x, y)
    sample.room.x, sample.room.y = x, y
end

-- A sign or a gate on a map: the sample has neither.
function displaysigntext() return false end
function gateindicatorcheck() return false end
