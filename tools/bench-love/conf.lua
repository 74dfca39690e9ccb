-- The drawing benchmark's scene in LOVE, for tools/bench-draw-love.sh: the
-- window of the game's frame, no vertical sync, no sound.
function love.conf(t)
    t.window.width = 854
    t.window.height = 480
    t.window.vsync = 0
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
end
