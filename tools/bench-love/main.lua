-- The scene of build/bench/bench_draw drawn by LOVE: N discs of one 24 x 24
-- image (grey rows growing darker downwards, transparent corners), tinted in
-- three alternating colours, at the same places; "kept" stands still,
-- "moving" moves every disc one pixel right every frame. Draws for 5 s after
-- 10 frames and prints the same line as bench_draw.
local n = tonumber(os.getenv("N") or "") or 2000
local scene = os.getenv("SCENE") or "moving"
local moving = scene == "moving"
local seconds = 5.0
local image, xs, ys
local tints = {{1, 0x60 / 255, 0x40 / 255}, {0x40 / 255, 1, 0x60 / 255}, {0x60 / 255, 0x40 / 255, 1}}
local frames, warm, start, start_cpu = 0, 0, nil, nil

-- The processor time of the whole process (every thread, the driver's
-- too), read where bench_draw reads its own: the kernel's count in
-- /proc/self/stat, user and system, in clock ticks of 1/100 s.
local function cpu_seconds()
    local f = io.open("/proc/self/stat", "r")
    if f == nil then
        return 0
    end
    local text = f:read("*a")
    f:close()
    -- The fields after the command's closing parenthesis, from the state on.
    local rest = text:match("%)%s+(.*)")
    local fields = {}
    for word in rest:gmatch("%S+") do
        fields[#fields + 1] = word
    end
    return (tonumber(fields[12]) + tonumber(fields[13])) / 100
end

function love.load()
    -- The game draws its sprites unfiltered; filtering costs the software
    -- renderer more per pixel and changes nothing at whole-pixel places.
    if os.getenv("OLD_FILTER") ~= "1" then
        love.graphics.setDefaultFilter("nearest", "nearest")
    end
    local size = 24
    local data = love.image.newImageData(size, size)
    for y = 0, size - 1 do
        for x = 0, size - 1 do
            local dx, dy = 2 * x + 1 - size, 2 * y + 1 - size
            local v = (255 - 4 * y) / 255
            data:setPixel(x, y, v, v, v, (dx * dx + dy * dy <= size * size) and 1 or 0)
        end
    end
    image = love.graphics.newImage(data)
    xs, ys = {}, {}
    for i = 0, n - 1 do
        xs[i] = 12 + (i * 37) % 830
        ys[i] = 12 + (i * 53) % 456
    end
end

function love.draw()
    for i = 0, n - 1 do
        if moving then
            xs[i] = 12 + (xs[i] - 12 + 1) % 830
        end
        love.graphics.setColor(tints[i % 3 + 1])
        love.graphics.draw(image, xs[i] - 12, ys[i] - 12)
    end
    if warm < 10 then
        warm = warm + 1
        if warm == 10 then
            start = love.timer.getTime()
            start_cpu = cpu_seconds()
        end
        return
    end
    frames = frames + 1
    local took = love.timer.getTime() - start
    if took >= seconds then
        local cpu = cpu_seconds() - start_cpu
        print(string.format("scene=%s N=%d frames=%d seconds=%.3f ms_per_frame=%.3f cpu_ms_per_frame=%.3f",
                            scene, n, frames, took, took * 1000 / frames, cpu * 1000 / frames))
        io.stdout:flush()
        love.event.quit()
    end
end

-- LOVE's own loop (boot.lua of 11.4) without the 1 ms sleep it takes after
-- every frame: bench_draw runs with the frame limiter off, so neither side
-- waits between frames.
function love.run()
    if love.load then
        love.load(love.arg.parseGameArguments(arg), arg)
    end
    if love.timer then
        love.timer.step()
    end
    local dt = 0
    local sleep = os.getenv("OLD_SLEEP") == "1"
    return function()
        if love.event then
            love.event.pump()
            for name, a, b, c, d, e, f in love.event.poll() do
                if name == "quit" then
                    if not love.quit or not love.quit() then
                        return a or 0
                    end
                end
                love.handlers[name](a, b, c, d, e, f)
            end
        end
        if love.timer then
            dt = love.timer.step()
        end
        if love.update then
            love.update(dt)
        end
        if love.graphics and love.graphics.isActive() then
            love.graphics.origin()
            love.graphics.clear(love.graphics.getBackgroundColor())
            if love.draw then
                love.draw()
            end
            love.graphics.present()
        end
        if sleep and love.timer then
            love.timer.sleep(0.001)
        end
    end
end
