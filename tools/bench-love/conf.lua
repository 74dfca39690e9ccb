-- The drawing benchmark's scene in LOVE, for tools/bench-draw-love.sh: the
-- window of the game's frame, no vertical sync, no sound, and no stencil
-- buffer, which the game's window has not either (OLD_STENCIL=1 asks for
-- one, as the method before did).
function love.conf(t)
    t.window.width = 854
    t.window.height = 480
    t.window.vsync = 0
    t.window.stencil = os.getenv("OLD_STENCIL") == "1"
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
end
