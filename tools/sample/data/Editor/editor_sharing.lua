-- Level sharing in the sample's menus: the editor menu's "upload" and the
-- menus of its road (the question, the play before the upload, the second
-- question, the upload and its result with the level's code), the rows
-- that reach the sharing service, which say so when the settings name no
-- service, the fetched levels' results and history, the code a kept level
-- keeps, and the pause menu's report of a level that has one.

sample.menus.uploadlevel = { rows = { "yes", "no" }, back = "no" }
sample.menus.uploadlevel_wait = { rows = {}, back = "" }
sample.menus.upload_do_ask = { rows = { "yes", "no" }, back = "no" }
-- The menus that wait for the service say so on their first row; their
-- "return" (Back, Escape) cancels the request.
sample.menus.upload_do = { rows = { "sharing_waiting", "return" }, back = "return" }
sample.menus.upload_done = { rows = { "upload_result", "copy", "return" }, back = "return" }
sample.menus.playlevels_get_wait = { rows = { "sharing_waiting", "return" }, back = "return" }
sample.menus.playlevels_featured_wait.rows = { "sharing_waiting", "return" }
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
                       editor_start_getlist = true, upload = true, report = true }
sample.sharingmenus = { "playlevels", "editor_start", "editormenu" }

-- The settings name a service the game takes: a plain host name with an
-- optional ":port", the form the game's client accepts.
function sample.sharingready()
    local host = KS_read("settings", "sharing", "host")
    if type(host) ~= "string" then return false end
    -- An address (its last label all digits) is no name a certificate
    -- gives: the game refuses it.
    local name = host:match("^([^:]*)")
    if name:match("^%d+$") ~= nil or name:match("%.%d+$") ~= nil then return false end
    -- Nor is a name with an empty label ("localhost.", ".org", "a..b").
    if name:match("^%.") ~= nil or name:match("%.$") ~= nil or name:find("..", 1, true) then
        return false
    end
    if host:match("^[%w%.%-]+$") ~= nil then return true end
    local port = host:match("^[%w%.%-]+:(%d+)$")
    local n = port ~= nil and #port <= 5 and tonumber(port) or 0
    return n >= 1 and n <= 65535
end

-- Without a service each sharing row becomes a row no button event takes,
-- named after the row it stands for and captioned with that row's action,
-- then why it leads nowhere.
local function sharing_row(row)
    if sample.sharingready() or not sample.sharingrows[row] then return row end
    return "sharing_off_" .. row
end
sample.sharingbase = sample.sharingbase or {}
for _, name in ipairs(sample.sharingmenus) do
    sample.menubuilders[name] = function()
        local base = sample.sharingbase[name]
        if base == nil then
            base = {}
            for i, row in ipairs(sample.menus[name].rows) do base[i] = row end
            sample.sharingbase[name] = base
        end
        local rows = {}
        for i, row in ipairs(base) do rows[i] = sharing_row(row) end
        if not sample.sharingready() then sample.log("sharing", "off") end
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
-- its first row shows the text, and only a code can be copied.
local sharing_changemenu = changemenu
function changemenu(name, result, ...)
    if sample.reportmenus[name] then
        if name == "reportlevel_result" then sample.reported = tonumber(result) == 1 end
        return sample.replacemenu(name)
    end
    if name == "playlevels_featured" then
        sample.featuredpage = tonumber(result) or 0
        -- "kept": back from a cancelled wait, to the page as it was shown.
        sample.featuredagain = select(1, ...) == "kept"
    end
    if name == "upload_done" then
        local text = type(result) == "table" and tostring(result[1] or "") or ""
        local ok = type(result) == "table" and result[2] == true
        local shown = langtext(text)
        sample.listcaptions = { upload_result = ok and text or (shown ~= "" and shown or text) }
        sample.menus.upload_done.rows = ok and { "upload_result", "copy", "return" }
                                           or { "upload_result", "return" }
        sample.log("upload", ok and "code" or "failed", text == "" and "-" or text)
    end
    return sharing_changemenu(name, result, ...)
end

-- The author a level goes out with: the level's own, else the editor's
-- (string 4 of the second editor holder holds whichever applies).
local function upload_author()
    local editor2 = sample.object(sample.menu and sample.menu.editor2)
    return editor2 ~= nil and tostring(editor2.strings[5] or "") or ""
end

-- The upload's first question: without an author the service takes no
-- level, so instead of "yes" the menu says where to give one, and "no"
-- leads back.
sample.menucaptions.uploadlevel = sample.menucaptions.uploadlevel or {}
sample.menubuilders.uploadlevel = function()
    if upload_author() == "" then
        sample.log("upload", "noauthor", langtext("upload_noauthor"))
        sample.questions.uploadlevel = "upload_noauthor"
        sample.menucaptions.uploadlevel.no = "return"
        return { "no" }
    end
    sample.questions.uploadlevel = nil
    sample.menucaptions.uploadlevel.no = nil
    return { "yes", "no" }
end

-- The game's key for why a request failed, and the language file's key
-- that says it: the request's own word (prefix and the key) where the
-- upload's would mislead, else the key's, else the fallback.
function sample.failurewords(prefix, fallback)
    local editor2 = sample.object(sample.menu and sample.menu.editor2)
    local why = editor2 ~= nil and tostring(editor2.strings[10] or "") or ""
    if langtext(prefix .. why) ~= "" then return why, prefix .. why end
    if langtext(why) ~= "" then return why, why end
    return why, fallback
end

-- Why a download ended without a level: the language file's text of the
-- error above "return".
sample.menubuilders.playlevels_get_fail = function()
    local why, key = sample.failurewords("get_", "networkerror")
    sample.questions.playlevels_get_fail = key
    sample.log("get error", why == "" and "-" or why, langtext(key))
    return { "return" }
end
-- A download's result replaces the menus it came from: "return" there
-- goes back to the get menu.
sample.downloadresults = { playlevels_get_fail = true, playlevels_get_success = true }
local sharing_closemenu = closemenu
function closemenu(...)
    if sample.downloadresults[sample.currentmenu()] and #sample.menustack == 1 then
        return changemenu("playlevels_getmenu")
    end
    return sharing_closemenu(...)
end

-- A code of the form the game's client sends: nine letters, digits or "-".
function sample.islevelcode(code)
    return type(code) == "string" and #code == 9 and code:match("^[%w%-]+$") ~= nil
end

-- The levels the player shared or fetched, newest first, as the settings
-- file keeps them ([sharedlevels]: "count", then "code<n>" and "name<n>").
-- A name is kept to the length the game keeps of a service's texts, on
-- read too: an older file may hold a longer one.
sample.historysize = 12
sample.historyname = 200
local function capped(name)
    if #name <= sample.historyname then return name end
    local n = sample.historyname
    while n > 0 and name:byte(n + 1) >= 0x80 and name:byte(n + 1) < 0xc0 do n = n - 1 end
    return name:sub(1, n)
end
local function history()
    local list = {}
    local count = math.tointeger(tonumber(KS_read("settings", "sharedlevels", "count")) or 0) or 0
    for i = 1, math.min(count, sample.historysize) do
        local code = KS_read("settings", "sharedlevels", "code" .. i)
        if sample.islevelcode(code) then
            list[#list + 1] = { code = code,
                                name = capped(tostring(KS_read("settings", "sharedlevels",
                                                               "name" .. i) or "")) }
        end
    end
    return list
end

function addcodetohistory(code, name, tag)
    code, name = tostring(code or ""), capped(tostring(name or ""))
    if not sample.islevelcode(code) then return end
    local list = { { code = code, name = name } }
    for _, entry in ipairs(history()) do
        if entry.code ~= code and #list < sample.historysize then list[#list + 1] = entry end
    end
    KS_store("settings", "sharedlevels", "count", tostring(#list))
    for i, entry in ipairs(list) do
        KS_store("settings", "sharedlevels", "code" .. i, entry.code)
        KS_store("settings", "sharedlevels", "name" .. i, entry.name)
    end
    sample.log("history", tostring(tag or ""), code)
end

-- "Shared levels": a row per level of the history, its code second (the
-- game puts it into the code entry), captioned with its name and code.
sample.menubuilders.playlevels_getlist = function()
    local rows = {}
    sample.listcaptions = {}
    for _, entry in ipairs(history()) do
        local button = "history," .. entry.code
        rows[#rows + 1] = button
        local name = entry.name ~= "" and entry.name or entry.code
        sample.listcaptions[button] = sample.cutcaption(name, 260) .. " (" .. entry.code .. ")"
        sample.log("sharedlevel", entry.code, sample.listcaptions[button])
    end
    sample.log("sharedlevels", #rows)
    sample.questions.playlevels_getlist = #rows == 0 and "sharedlevels_none" or nil
    rows[#rows + 1] = "return"
    return rows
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

-- A fetched level that is kept keeps its code in its data file ([general]
-- "levelcode"), which the game reads as the level opens: playing it offers
-- to report it. The game names the level file it kept in the world the
-- code entry chose; the sample's menus play no fetched level unkept
-- ("_TEMP_").
function storelevelcode(level, code)
    level, code = tostring(level or ""), tostring(code or "")
    local general = sample.object(sample.objects and sample.objects.general)
    local world = general ~= nil and tostring(general.strings[2] or "") or ""
    if not sample.islevelcode(code) or level:match("^%d+level$") == nil or
       world:match("^[%w_]+$") == nil then
        sample.log("levelcode", "not kept", level)
        return
    end
    KS_setfile("level", "Data\\Worlds\\" .. world .. "\\" .. level .. ".ld")
    KS_store("level", "general", "levelcode", code)
    sample.log("levelcode", level, code)
end

-- Reporting the level being played: the pause menu offers "report" last
-- while the level has a code (the game empties it once a report was
-- answered), then asks, waits for the service and says how it went. The
-- report's menus replace one another over the pause menu, where the
-- result's "return" goes back to.
sample.menus.reportlevel_confirm = { rows = { "yes", "no" }, back = "no" }
sample.menus.reportlevel_wait = { rows = { "sharing_waiting", "return" }, back = "return" }
sample.menus.reportlevel_result = { rows = { "return" }, back = "return" }
sample.reportmenus = { reportlevel_wait = true, reportlevel_result = true }

local pause_rows = {}
for i, row in ipairs(sample.menus.pause.rows) do pause_rows[i] = row end
sample.menubuilders.pause = function()
    local rows = {}
    for i, row in ipairs(pause_rows) do rows[i] = row end
    local general4 = sample.object(sample.objects and sample.objects.general4)
    if general4 ~= nil and sample.islevelcode(general4.strings[3]) then
        rows[#rows + 1] = sharing_row("report")
    end
    return rows
end

-- The result's "return" is taken only while a "report" button exists (it
-- disables them all), and the pause menu's is gone under the report's
-- menus: the result's words stand for it.
sample.questionbuttons.reportlevel_result = "report"
sample.menubuilders.reportlevel_result = function()
    if sample.reported then
        sample.questions.reportlevel_result = "reportlevel_done"
        sample.log("report", "done", langtext("reportlevel_done"))
    else
        -- Why, as a download's failure says it.
        local why, key = sample.failurewords("report_", "reportlevel_failed")
        sample.questions.reportlevel_result = key
        sample.log("report", "failed", langtext(key))
        sample.log("report error", why == "" and "-" or why)
    end
    return { "return" }
end
