-- Editor thumbnails and cursor.

function hotbar_updatethumbnail() end

-- The cursor's preview: the held unit's picture from the game's sprites
-- ("<name>_1_1.png"); nothing for the empty tile.
function updatecursorthumbnail(name, handle)
    local icon = sample.object(handle)
    if icon == nil then return end
    local tile = nil
    for _, t in pairs(sample_tiles) do
        if t.kind == name then tile = t end
    end
    icon.strings[1] = tile ~= nil and tile.sprite or ""
    icon.values[6], icon.values[8] = 1, 1
end
