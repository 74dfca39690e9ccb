-- The editor's undo history: each edit the canvas hands over opens an
-- entry, kept open (its changes gathering) until the canvas closes it. The
-- sample keeps the history and the open entry; nothing reads them back yet.
editor_undo_history = editor_undo_history or {}
editor_undo_open = nil

-- At most this many entries are kept; the oldest go first.
local HISTORY_SIZE = 50

function addundo_editor(kind, change)
    if editor_undo_open == nil then
        editor_undo_open = {}
        table.insert(editor_undo_history, editor_undo_open)
        if #editor_undo_history > HISTORY_SIZE then table.remove(editor_undo_history, 1) end
    end
    local copy = { kind = kind }
    if type(change) == "table" then
        for i, v in ipairs(change) do copy[i] = v end
    end
    table.insert(editor_undo_open, copy)
end

function updateundo_editor()
    editor_undo_open = nil
end

-- The canvas's quick controls live in a file of their own.
dofile("Data/Editor/editor_quick.lua")
