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
local frames, warm, start = 0, 0, nil

function love.load()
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
        end
        return
    end
    frames = frames + 1
    local took = love.timer.getTime() - start
    if took >= seconds then
        print(string.format("scene=%s N=%d frames=%d seconds=%.3f ms_per_frame=%.3f", scene, n,
                            frames, took, took * 1000 / frames))
        io.stdout:flush()
        love.event.quit()
    end
end
