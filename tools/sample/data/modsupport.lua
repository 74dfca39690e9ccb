-- Mod hooks: the game announces the turn's end and a level's start, end and
-- win; a mod may define sample_hooks[name] to act on them.

sample_hooks = sample_hooks or {}

function do_mod_hook(name, ...)
    local hook = sample_hooks[name]
    if hook ~= nil then hook(...) end
end

-- The play log, while the game keeps one: what the game asks to note ("undo"
-- before an undo step, "end" when a level is left, "win") becomes an event
-- line; the moves are noted by "command" (movement.lua).
function dolog(what)
    KS_log("event", tostring(what or ""), "")
end
function resetlogrules() end
