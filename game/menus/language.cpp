// Written by hand: switching the language file the texts come from, shared
// by the start-up and the languages menu. A file that is missing or damaged
// is not taken: the texts stay in the language loaded before (English at
// start), so no caption goes blank, and the player is told on screen.
#include "game/menus/menus.h"

#include "fileops.h"
#include "game/spine/access.h"
#include "objects/ini.h"
#include "pathguard.h"
#include "platform.h"
#include "quillog.h"

#include <string>

using namespace sheet;

namespace
{

struct Skipped {
    int lines = 0;
};

const char FOLDER[] = "./Data\\Languages\\";
const char DEFAULT_CODE[] = "en";

void count_skip(void *user, int, const char *, size_t, INISkipReason)
{
    static_cast<Skipped *>(user)->lines++;
}

// Why the text cannot stand in for the language loaded now, or "" when it
// can: lines the format drops (a file cut off or overwritten), or texts the
// default language has and this one lacks, which would show up blank.
std::string damage(const std::string &text, const SectionMap *reference)
{
    SectionMap content;
    Skipped skipped;
    if (ini_load_content(text, content, count_skip, &skipped) != 0 || skipped.lines > 0)
        return fast_itoa(skipped.lines) + " unreadable lines";
    if (reference == nullptr)
        return std::string();
    int missing = 0;
    for (const auto &group : *reference)
        for (const auto &item : group.second)
            if (ini_find_value(content, group.first, item.first) == nullptr)
                missing++;
    return missing == 0 ? std::string() : fast_itoa(missing) + " texts missing";
}

// The notice in the language still shown; a text of its own when that
// language has none for it either.
void tell_player(Frames *f, INI *lang, const std::string &code)
{
    std::string text = lang != nullptr ? lang->get_string("texts", "languagefailed") : "";
    if (text.empty())
        text = "language file could not be read:";
    LuaObject::push_str(text + " " + code);
    f->call_script("timedmessage");
}

} // namespace

bool sheet::switch_language(Frames *f, const std::string &code)
{
    INI *lang = last<INI>(f, TYPE_INILANG_270);
    std::string path;
    if (lang == nullptr ||
        !guarded_join(FOLDER, "lang_" + code + ".txt", path, "language"))
        return false;
    const SectionMap *reference =
        code == DEFAULT_CODE
            ? nullptr
            : find_ini_cache_entry(
                  convert_path(std::string(FOLDER) + "lang_" + DEFAULT_CODE + ".txt"));
    std::string why;
    std::string text;
    if (!File::file_readable(path) || !read_file(path.c_str(), text, true))
        why = "it cannot be read";
    else
        why = damage(text, reference);
    if (!why.empty()) {
        quillog_line("Language file ", path, " not used (", why, "); keeping ",
                     string(last(f, TYPE_DATAGENERAL_1), H));
        tell_player(f, lang, code);
        return false;
    }
    lang->load_file(path, false, false, false);
    set_string(last(f, TYPE_DATAGENERAL_1), H, code);
    return true;
}
