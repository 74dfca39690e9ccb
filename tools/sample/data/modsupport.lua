-- Mod hooks: the game announces the turn's end and a level's start, end and
-- win; a mod may define sample_hooks[name] to act on them.

sample_hooks = sample_hooks or {}

function do_mod_hook(name, ...)
    local hook = sample_hooks[name]
    if hook ~= nil then hook(...) end
end

-- The play log: the sample keeps none of its own.
function dolog() end
function resetlogrules() end
function addcodetohistory() end
