-- The sample's rule set, a small game of its own: one player unit walks
-- on the grid, walls stop it, reaching the goal wins the level; undo and
-- restart go through the game's own turn loop. The game loads these files
-- in a fixed order at start; each holds the globals of one concern.
--
-- This file: the shared state and "init", which the game calls once its
-- data objects exist and again after the scripts are reloaded.

sample = sample or {}

-- Handles of the game's objects, given by "init".
sample.objects = sample.objects or {}
-- The room: its size in cells and the screen offset of its top-left cell.
sample.room = sample.room or { width = 0, height = 0, tile = 24, x = 0, y = 0 }
-- The units of the level being played, by kind, and every unit by handle.
sample.units = sample.units or {}
sample.byhandle = sample.byhandle or {}
-- Undo steps: each one the cells of every unit before a move.
sample.history = sample.history or {}
-- The sound the finished turn plays ("silent" for none).
sample.turnsound = "silent"

function init(tilemap, width, height, tile, offsetx, offsety,
              general, general2, general3, general4, general5, sprite, vars,
              screenw, screenh)
    sample.objects = {
        tilemap = tilemap, general = general, general2 = general2, general3 = general3,
        general4 = general4, general5 = general5, sprite = sprite, vars = vars,
    }
    sample.room.width, sample.room.height = width or 0, height or 0
    sample.room.tile = tile or 24
    sample.room.x, sample.room.y = offsetx or 0, offsety or 0
    sample.screen = { width = screenw or 854, height = screenh or 480 }
end

-- The proxy of a handle the game gave, or nil.
function sample.object(handle)
    if handle == nil then return nil end
    return kesh.newObject(handle)
end

-- The random seeding the settings ask for; the sample's rules use no
-- randomness, so there is nothing to seed.
function setseedingtype(kind)
    sample.seeding = kind
end

-- Languages other than English: the intro texts come from the language
-- file, which the sample does not translate.
function introlangtext()
end

-- One line of the game's log about the sample's play: menus opened,
-- levels built, turns and wins, so a run can be followed (and checked) from
-- the log alone.
function sample.log(...)
    local parts = { "Sample:" }
    for _, part in ipairs({ ... }) do parts[#parts + 1] = tostring(part) end
    print(table.concat(parts, " "))
end

-- Whether the level is played from the editor (a test, or the play before
-- an upload: value O of the editor holder 1 or 2). Such a play is no game
-- of the player's: the scripts store nothing of it in the save or in the
-- settings' [savegame], which the main menu's "continue" opens.
function sample.editorplay()
    local editor = sample.object(sample.menu and sample.menu.editor)
    local kind = editor ~= nil and editor.values[15] or 0
    return kind == 1 or kind == 2
end

-- The level being played, string 2 of the general data holder.
function sample.levelname()
    local general = sample.object(sample.objects.general)
    return general ~= nil and general.strings[3] or ""
end

function sample.playercell()
    local player = sample.unit_of("player")
    if player == nil then return "none" end
    return player.x .. "," .. player.y
end
