-- Menus: the sample keeps the game's own; the game tells the scripts when a
-- menu changes and asks them for a few texts.

function setupmenu(editor, editor2, editor3, editor4, levelplacer, tileplacer)
    sample.menu = { editor = editor, editor2 = editor2, editor3 = editor3,
                    editor4 = editor4, levelplacer = levelplacer, tileplacer = tileplacer }
end

function submenu(name) sample.currentmenu = name end
function changemenu(name) sample.currentmenu = name end
function closemenu() sample.currentmenu = nil end
function buttonclicked() end
function makeselection() end
function menu_position() return 0, 0 end
function findmenupos() return 0, 0 end
function scrollarea() end
function menudebug() end
function timedmessage() end
function displaybigtext() end
function rewritecontrolicontext() end
function getcontrolname() return "" end
function getcontrolid() return 0 end
function getinputcount() return 0 end
function geteditorkey_n() return "" end
function getnamegivingtitle() return "" end
function sanitizetext(text) return text end
function continuetext() return "" end
function dotransition() end
function dointro() end

-- Texts of the level intro, from the language file's words.
function langtext(key)
    if key == "author" then return "By" end
    return ""
end
