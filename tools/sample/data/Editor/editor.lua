-- The level editor's side of the sample: the objects it offers are the
-- sample's three units.

-- The editor's object list in its order; the game's start-up script builds
-- its sanity list from it.
editor_objlist_order = { "wall", "player", "goal", "text_wall", "text_player", "text_goal" }

-- The current level's object list: name to entry.
editor_currobjlist = editor_currobjlist or {}

function getactualdata_objlist(object, key)
    if key == "type" then return 0 end
    return nil
end

function clearobjlist() editor_currobjlist = {} end
function formatobjlist() end
function loadcurrobjlist() end
-- A saved level's object list is the palette's units (the brushes but the
-- empty one); the game's check before an upload wants their count.
function savecurrobjlist()
    local units = 0
    for _, brush in ipairs(sample.editorbrushes or {}) do
        if brush ~= "empty" then units = units + 1 end
    end
    KS_store("level", "general", "currobjlist_total", tostring(units))
end

-- The editor's unit map, object grid and selection: the sample keeps none
-- (the selection's reset tells editor_menudata.lua a level was loaded).
function editor_setunitmap() end
function editor_objects_build() end
function loadtile_oldlevel() end

-- The palette's add and remove: the sample's palette is its fixed list, so
-- an added object is only put in hand and a removed one only named back.
function editor_currobjlist_add(record)
    local name = tostring(record or ""):match("^[^,]*,([^,]*)") or ""
    return record, name, ""
end
function editor_currobjlist_remove(number, name) return name end
