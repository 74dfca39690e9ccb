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

-- Ambient particles, by the kind a level's file names ([general]
-- "particles"): a spread of level particles that the game's own events then
-- drift, sway, spin, twinkle or splash. Each kind: how many, the fall speed
-- (value C, pixels per five ticks; the game's rules give some kinds their
-- own) and the palette cell; value F is each particle's phase and H the
-- countdown the raindrops start with. The places follow a fixed pattern,
-- so a level looks the same every time it is entered.
sample_particles = {
    snow    = { count = 40, fall = 6,  colour = { 4, 0 } },
    bubbles = { count = 30, fall = -6, colour = { 4, 2 } },
    leaves  = { count = 24, fall = 0,  colour = { 3, 1 } },
    stars   = { count = 30, fall = 0,  colour = { 4, 1 } },
    dust    = { count = 40, fall = 0,  colour = { 3, 0 } },
    rain    = { count = 40, fall = 80, colour = { 3, 3 } },
}

function levelparticles(kind)
    local look = sample_particles[kind]
    if look == nil then return end
    -- Over the room, which the game centres on the screen; outside it the
    -- border covers hide them until they drift in.
    local room = sample.room or {}
    local w = math.min(854, (room.width or 36) * (room.tile or 24))
    local h = math.min(480, (room.height or 20) * (room.tile or 24))
    local x0, y0 = math.floor((854 - w) / 2), math.floor((480 - h) / 2)
    for i = 0, look.count - 1 do
        local handle = KS_create("Level_particle")
        local obj = sample.object(handle)
        if obj ~= nil then
            obj.layer = 1
            obj.x = x0 + (i * 211 + 37) % w
            obj.y = y0 + (i * 97 + 23) % h
            obj.strings[1] = kind
            obj.strings[10] = look.colour[1] .. "," .. look.colour[2]
            -- A (motion not started), B and C (velocity), F (phase), H (state).
            obj.values[1], obj.values[2], obj.values[3] = 0, 0, look.fall
            obj.values[6] = (i * 37) % 360
            obj.values[8] = kind == "rain" and 20 + (i * 7) % 180 or 0
            obj.visible = true
            KS_setcolour(handle, look.colour[1], look.colour[2])
        end
    end
end

-- A won puzzle is a finished area of its own: the save's mark in
-- [<world>_complete] is what makes the game grow a flower on its map icon
-- the next time the map is built.
function sample.markcomplete(level)
    if type(level) ~= "string" or level == "" or sample.editorplay() then return end
    KS_store("save", (sample.world or "tuvo") .. "_complete", level, "1")
end
