-- The turn: the game calls these in a fixed order on every move and undo.
-- The sample moves its player inside "command", so most steps have nothing
-- to do; "checkturnsound" hands the game the sound of the turn.

function doupdate() end
function setunitmap() end
function code() end
function updateeffecthistory() end
function reseteffecthistory() end
function fallblock() end
function statusblock() end
function domaprotation() end
function conversion() end
function levelblock() end
function block() end
function dolevelconversions() end
function findplayer() end
function effectblock() end
function diceblock() end
function shorteffectblock() end
function groupcheck() end
function destroylevel_do() end
function update_cleanup() end
function animate() end
function cleanup() end
function startblock() end
function moveblock() end

-- The first sound slot of the turn, string 2 of the second general object.
function checkturnsound()
    local general2 = sample.object(sample.objects.general2)
    if general2 ~= nil then general2.strings[2] = sample.turnsound or "silent" end
    sample.turnsound = "silent"
end

-- Outside the main world the game asks whether the cursor moved; the
-- sample has no cursor.
function cursorcheck()
    return 0
end

-- Nothing blocks an idle turn.
function idleblockcheck()
    return false
end
