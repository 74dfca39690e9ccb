





-- The start-up code hands the chunk its pcall for mods (see runmod).
local budget_pcall = ...
local corefiles = {"load", "syntax", "clears", "map", "movement", "blocks", "rules", "tools", "features", "undo", "values", "constants", "effects", "convert", "dynamictiling", "conditions", "changes", "colours", "metadata", "menu", "update", "ending", "mapcursor", "letterunits", "vision", "utf_decoder", "modsupport"}
local editorfiles = {"editor_constants", "editor_menudata", "editor_objectlist", "editor_objectlist_func", "editor_undo", "editor_tutorial"}

local function loadfiles()
	for i, name in ipairs(corefiles) do
		dofile("Data/" .. name .. ".lua")
	end
	dofile("Data/Editor/editor.lua")
	for i, name in ipairs(editorfiles) do
		dofile("Data/Editor/" .. name .. ".lua")
	end
	dofile("Data/Editor/Tutorials/tutodata.lua")
	dofile("Data/debug.lua")
end

loadfiles()

sanitylist = {}
for i, v in ipairs(editor_objlist_order) do
	sanitylist[v] = 1
end

-- Runs a mod's file. A mod that fails while it loads (a syntax error, an
-- error, running out of memory or out of its instruction budget) is
-- skipped: the globals it set or changed before the error are put back,
-- and the mod loaders return false and the error for the game to name the
-- mod; true otherwise.
local function runmod(path)
	local before = {}
	for k, v in next, _G do
		before[k] = v
	end
	local ok, err = budget_pcall(dofile, path)
	if ok then
		return true
	end
	for k in next, _G do
		if before[k] == nil then
			rawset(_G, k, nil)
		end
	end
	for k, v in next, before do
		rawset(_G, k, v)
	end
	if type(err) ~= "string" then
		err = "(error object is a " .. type(err) .. " value)"
	end
	return false, err
end

function addmod(file)
	print("Added custom lua file " .. file)
	return runmod("Data/Lua/" .. file)
end

function addmod_levelpack(file, world)
	print("Added custom levelpack (" .. world .. ") lua file " .. file)
	local ok, err = runmod("Data/Worlds/" .. world .. "/Lua/" .. file)
	if ok then
		modsinuse = true
	end
	return ok, err
end

function refreshfiles()
	print("Refreshing files...")
	loadfiles()
	modsinuse = false
	KS_initagain()
	clearobjlist()
	formatobjlist()
end

local function startswith(s, prefix)
	return string.sub(s, 1, #prefix) == prefix
end

function sanitycheck()
	local name = KS_read("level", "general", "name")
	local total = tonumber(KS_read("level", "general", "currobjlist_total")) or 0
	local paths = tonumber(KS_read("level", "general", "paths")) or 0
	local levels = tonumber(KS_read("level", "general", "levels")) or 0
	local changed = KS_parsestring(KS_read("level", "tiles", "changed"))

	local texts = {}
	local objects = {}
	for i, v in ipairs(editor_currobjlist) do
		local oname = v.name
		local otype = getactualdata_objlist(oname, "type")
		if otype == nil then
			KS_alert("Type is nil for " .. tostring(oname))
			return -1
		end
		if otype == 0 and not startswith(oname, "text_group")
			and oname ~= "text_text" and oname ~= "text_all"
			and oname ~= "text_level" and oname ~= "text_empty" then
			if startswith(oname, "text_") then
				texts[oname] = 1
			else
				objects[oname] = 1
			end
		end
	end

	for oname, _ in pairs(objects) do
		if texts["text_" .. oname] == nil then
			KS_alert("Couldn't find " .. "text_" .. oname .. ", " .. oname)
			return -1
		end
	end
	for tname, _ in pairs(texts) do
		local partner = string.sub(tname, 6)
		if objects[partner] == nil then
			KS_alert("Couldn't find " .. partner .. ", " .. tname)
			return -1
		end
	end

	if name == "" or total == 0 or total > 154 or paths > 0 or levels > 0 then
		return -1
	end

	for i, id in ipairs(changed) do
		local tname = KS_read("level", "tiles", id .. "_name")
		local unittype = KS_read("level", "tiles", id .. "_unittype")
		if tname ~= "" then
			if sanitylist[tname] == nil then
				KS_alert(tname)
				return -1
			end
			if tname == "cursor" or tname == "text_cursor" then
				return -1
			end
		end
		if unittype ~= "" and unittype ~= "text" and unittype ~= "object" then
			return -1
		end
	end

	return 0
end
