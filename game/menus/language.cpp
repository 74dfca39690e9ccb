// Written by hand: switching the language file the texts come from, shared
// by the start-up and the languages menu. A file that is missing or damaged
// is not taken: the texts stay in the language loaded before (English at
// start), so no caption goes blank, and the player is told on screen. The
// English file itself falls back on the English texts built into the game.
#include "game/menus/menus.h"

#include "fileops.h"
#include "game/spine/access.h"
#include "objects/ini.h"
#include "objects/tuvo/tuvo.h"
#include "pathguard.h"
#include "platform.h"
#include "quillog.h"

#include <string>

extern const unsigned char default_language_embed[];
extern const unsigned int default_language_embed_size;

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

const SectionMap &built_in_texts()
{
    static const SectionMap texts = [] {
        SectionMap content;
        ini_load_content(std::string(reinterpret_cast<const char *>(default_language_embed),
                                     default_language_embed_size),
                         content);
        return content;
    }();
    return texts;
}

std::string default_path()
{
    return std::string(FOLDER) + "lang_" + DEFAULT_CODE + ".txt";
}

// Why the file cannot stand in for the reference, or "" when it can.
std::string unusable(const std::string &path, const SectionMap *reference)
{
    std::string text;
    if (!File::file_readable(path) || !read_file(path.c_str(), text, true))
        return "it cannot be read";
    return damage(text, reference);
}

// The English file's shared content, filled once a run: the file's own
// texts when it is whole (its load reads them), else the built-in ones, so
// no caption goes blank. True when the built-in texts were taken.
bool prepare_default()
{
    const std::string converted = convert_path(default_path());
    const SectionMap *cached = find_ini_cache_entry(converted);
    if (cached != nullptr && !cached->empty())
        return false;
    const std::string why = unusable(default_path(), &built_in_texts());
    if (why.empty())
        return false;
    get_ini_cache_entry(converted) = built_in_texts();
    quillog_line("Language file ", converted, " not used (", why,
                 "); the English texts built into the game stand in");
    return true;
}

// Whether the start has read the player's language setting and loaded its
// language: a notice waits for it, so that it is told in the words the
// player reads, not in the English loaded first.
bool language_settled = false;

} // namespace

void sheet::load_default_language(Frames *f)
{
    INI *lang = last<INI>(f, TYPE_INILANG_270);
    if (lang == nullptr)
        return;
    const bool built_in = prepare_default();
    lang->load_file(default_path());
    if (built_in)
        tell_player(f, lang, DEFAULT_CODE);
}

void sheet::settle_language(Frames *f)
{
    language_settled = true;
    tell_font_fallback(f);
}

void sheet::tell_font_fallback(Frames *f)
{
    INI *lang = last<INI>(f, TYPE_INILANG_270);
    TuvoObject *t = last<TuvoObject>(f, TYPE_TUVOEXTENSION_318);
    if (!language_settled || lang == nullptr || t == nullptr || !t->tuvo.TakeBuiltinFontNotice())
        return;
    std::string text = lang->get_string("texts", "fontfailed");
    if (text.empty())
        text = "font not readable: built-in font in use";
    LuaObject::push_str(text);
    f->call_script("timedmessage");
}

bool sheet::switch_language(Frames *f, const std::string &code)
{
    INI *lang = last<INI>(f, TYPE_INILANG_270);
    std::string path;
    if (lang == nullptr ||
        !guarded_join(FOLDER, "lang_" + code + ".txt", path, "language"))
        return false;
    // English is always taken: its built-in texts stand in for its file.
    const bool is_default = code == DEFAULT_CODE;
    const bool built_in = is_default && prepare_default();
    const std::string why =
        is_default ? std::string()
                   : unusable(path, find_ini_cache_entry(convert_path(default_path())));
    if (!why.empty()) {
        quillog_line("Language file ", path, " not used (", why, "); keeping ",
                     string(last(f, TYPE_DATAGENERAL_1), H));
        tell_player(f, lang, code);
        return false;
    }
    lang->load_file(path, false, false, false);
    set_string(last(f, TYPE_DATAGENERAL_1), H, code);
    if (built_in)
        tell_player(f, lang, code);
    tell_font_fallback(f);
    return true;
}
