-- Level sharing in the sample's menus: the editor menu's "upload" and the
-- menus of its road (the question, the play before the upload, the second
-- question, the upload and its result with the level's code), and the
-- rows that reach the sharing service, which say so when the settings
-- name no service.

sample.menus.uploadlevel = { rows = { "yes", "no" }, back = "no" }
sample.menus.uploadlevel_wait = { rows = {}, back = "" }
sample.menus.upload_do_ask = { rows = { "yes", "no" }, back = "no" }
sample.menus.upload_do = { rows = {}, back = "" }
sample.menus.upload_done = { rows = { "upload_result", "copy", "return" }, back = "return" }
sample.menus.playlevels_get_wait = { rows = {}, back = "" }
table.insert(sample.menus.editormenu.rows, "upload")
-- The editor menu's "copy" makes a copy of the level in a free slot, after
-- a question; "copydone" says it was made.
table.insert(sample.menus.editormenu.rows, "copy")
sample.menus.copyconfirm = { rows = { "yes", "no" }, back = "no" }
sample.menus.copydone = { rows = { "ok" }, back = "ok" }
sample.menucaptions.editormenu = sample.menucaptions.editormenu or {}
sample.menucaptions.editormenu.copy = "editor_copylevel"
-- A kept level can be played at once.
table.insert(sample.menus.playlevels_get_play.rows, 1, "get_play")

-- The rows that talk to the service, in the menus that hold them.
sample.sharingrows = { customlevels_play_get = true, customlevels_play_getlist = true,
                       editor_start_getlist = true, upload = true }
sample.sharingmenus = { "playlevels", "editor_start", "editormenu" }

-- The settings name a service the game takes: a plain host name with an
-- optional ":port", the form the game's client accepts.
function sample.sharingready()
    local host = KS_read("settings", "sharing", "host")
    if type(host) ~= "string" then return false end
    if host:match("^[%w%.%-]+$") ~= nil then return true end
    local port = host:match("^[%w%.%-]+:(%d+)$")
    local n = port ~= nil and #port <= 5 and tonumber(port) or 0
    return n >= 1 and n <= 65535
end

-- Without a service each sharing row becomes a row no button event takes,
-- named after the row it stands for and captioned with that row's action,
-- then why it leads nowhere.
sample.sharingbase = sample.sharingbase or {}
for _, name in ipairs(sample.sharingmenus) do
    sample.menubuilders[name] = function()
        local base = sample.sharingbase[name]
        if base == nil then
            base = {}
            for i, row in ipairs(sample.menus[name].rows) do base[i] = row end
            sample.sharingbase[name] = base
        end
        local ready = sample.sharingready()
        local rows = {}
        for i, row in ipairs(base) do
            rows[i] = (ready or not sample.sharingrows[row]) and row or "sharing_off_" .. row
        end
        if not ready then sample.log("sharing", "off") end
        return rows
    end
end

local sharing_caption = sample.caption
function sample.caption(button, menu)
    local row = tostring(button or ""):match("^sharing_off_(.+)$")
    if row ~= nil and sample.sharingrows[row] then
        return sharing_caption(row, menu) .. ": " .. langtext("sharing_off")
    end
    return sharing_caption(button, menu)
end

-- "upload_done" comes with the code (or the error) and whether it worked;
-- its first row shows the text.
local sharing_changemenu = changemenu
function changemenu(name, result, ...)
    if name == "upload_done" then
        local text = type(result) == "table" and tostring(result[1] or "") or ""
        local ok = type(result) == "table" and result[2] == true
        local shown = langtext(text)
        sample.listcaptions = { upload_result = ok and text or (shown ~= "" and shown or text) }
        sample.log("upload", ok and "code" or "failed", text == "" and "-" or text)
    end
    return sharing_changemenu(name, result, ...)
end

-- A fetched level is kept in the world the code entry chose (the game's
-- transition target, string 1 of the general data holder), whatever world
-- the editor has open.
local levels_findfreelevelslot = findfreelevelslot
function findfreelevelslot(...)
    local general = sample.object(sample.objects and sample.objects.general)
    if sample.currentmenu() == "playlevels_get_success" and general ~= nil then
        return levels_findfreelevelslot(tostring(general.strings[2] or ""))
    end
    return levels_findfreelevelslot(...)
end
