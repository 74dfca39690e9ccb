// Written by hand: a level's intro screen. "showlevelintro" decides whether
// there is one; "levelintro" has the scripts turn the top row (level number
// or author line), the name and the subtitle into lists of letter frames;
// "levelnumber", "levelname" and "levelsubtitle" make one letter object per
// list element, in a row centred on the view. The letters only get their
// starting values here; the per-tick events grow and sway them.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "objects/active.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/mtrandom.h"
#include "objects/stringparser.h"

#include <cmath>
#include <string>

using namespace sheet;

namespace
{

// The frame number that keeps a letter's slot but shows nothing.
const std::string GAP = "57";

struct Row {
    FastLoop loop;
    Letter suppressed; // DataGeneral5_348 value that says the row has no letters
    int y_offset;
    bool coloured;
    int cell_x, cell_y; // palette cell of the row's colour
};

const Row TOP{LOOP_LEVELNUMBER, A, -48, true, 4, 2};
const Row NAME{LOOP_LEVELNAME, B, 0, false, 0, 0};
const Row SUBTITLE{LOOP_LEVELSUBTITLE, C, 48, true, 1, 3};

FrameObject *general(Frames *f)
{
    return last(f, TYPE_DATAGENERAL_1);
}

FrameObject *general4(Frames *f)
{
    return last(f, TYPE_DATAGENERAL4_259);
}

FrameObject *general5(Frames *f)
{
    return last(f, TYPE_DATAGENERAL5_348);
}

FrameObject *editor(Frames *f)
{
    return last(f, TYPE_DATAEDITOR_194);
}

const std::string &author(Frames *f)
{
    return string(last(f, TYPE_DATAEDITOR2_241), E);
}

std::string subtitle(Frames *f)
{
    INI *ini = last<INI>(f, TYPE_INILEVELS_159);
    return ini != nullptr ? ini->get_string("general", "subtitle") : std::string();
}

double sway()
{
    return MTRandom::get_int(-70, 70) * 0.01;
}

// Has the scripts spell text and keeps the letter list in the parser and
// whether the row stays empty in value letter of DataGeneral5_348.
void decode(Frames *f, const std::string &text, Letter suppressed)
{
    LuaObject::push_str(text);
    f->call_script("decode_kesh2");
    if (StringParser *parser = comma_parser(f))
        parser->set(LuaObject::get_str_return(1));
    set_value(general5(f), suppressed, LuaObject::get_bool_return(2) ? 1.0 : 0.0);
}

void letters_of_row(Frames *f, const Row &row)
{
    StringParser *parser = comma_parser(f);
    if (parser != nullptr)
        f->start_loop(row.loop, parser->get_count());
}

// One letter of a row: element index + 1 of the parser's list.
void make_letter(Frames *f, const Row &row)
{
    StringParser *parser = comma_parser(f);
    if (!f->group_play || parser == nullptr)
        return;
    const int i = f->fast_loops[row.loop].index;
    const int count = parser->get_count();
    if (parser->get_element(i + 1) == GAP || last_value(f, TYPE_DATAGENERAL4_259, W) != 0.0 ||
        last_value(f, TYPE_DATAGENERAL5_348, row.suppressed) != 0.0)
        return;
    Active *letter = static_cast<Active *>(f->add_object(create_levelintrotext_256(-43, 29), 2));
    select_only(f->instances[TYPE_LEVELINTROTEXT_256], letter);
    // 24 pixels a letter, the row centred on the view.
    letter->set_x(f->width / 2 - count * 12 + i * 24 + 12);
    letter->set_y(f->height / 2 + row.y_offset);
    letter->force_frame(element_int(parser, i + 1));
    if (row.coloured)
        letter->set_blend_color(palette_colour(f, row.cell_x, row.cell_y));
    letter->set_scale(0.01f, scale_quality(f));
    set_value(letter, B, sway());
    set_value(letter, C, sway());
    if (row.coloured)
        set_value(letter, F, 0.5);
    set_value(letter, M, frame_x(letter));
    set_value(letter, N, frame_y(letter));
}

} // namespace

// levelnumber
void Frames::event_func_256()
{
    make_letter(this, TOP);
}

// levelsubtitle
void Frames::event_func_257()
{
    make_letter(this, SUBTITLE);
}

// levelname
void Frames::event_func_258()
{
    make_letter(this, NAME);
}

// levelintro: a level played from the editor or a download names its
// author in the top row.
void Frames::event_func_259()
{
    if (!group_play || value(editor(this), O) < 2.0 || author(this).empty())
        return;
    LuaObject::push_str("author");
    LuaObject::push_bool(last_value(this, TYPE_DATAGENERAL4_259, W) != 0.0);
    call_script("langtext");
}

void Frames::event_func_260()
{
    if (!group_play || value(editor(this), O) < 2.0 || !author(this).empty())
        return;
    LuaObject::push_str("noauthor");
    LuaObject::push_bool(last_value(this, TYPE_DATAGENERAL4_259, W) != 0.0);
    call_script("langtext");
}

void Frames::event_func_261()
{
    if (!group_play || value(editor(this), O) < 2.0)
        return;
    set_string(general(this), G, LuaObject::get_str_return(1) + ": " + author(this));
}

void Frames::event_func_262()
{
    if (group_play)
        decode(this, string(general(this), G), TOP.suppressed);
}

void Frames::event_func_263()
{
    if (group_play)
        letters_of_row(this, TOP);
}

void Frames::event_func_264()
{
    if (group_play)
        decode(this, string(general(this), D), NAME.suppressed);
}

void Frames::event_func_265()
{
    if (group_play)
        letters_of_row(this, NAME);
}

void Frames::event_func_266()
{
    if (group_play)
        set_value(last(this, TYPE_DATAGENERAL3_225), I, 0.0);
}

void Frames::event_func_267()
{
    if (!group_play)
        return;
    const std::string own = subtitle(this);
    if (!own.empty())
        set_string(last(this, TYPE_DATAVARS_55), A, own);
}

// levelintro: the main world's subtitles are translated, other worlds'
// stay as their authors wrote them.
void Frames::event_func_268()
{
    if (!group_play || subtitle(this).empty())
        return;
    FrameObject *gen = general(this);
    if (string(gen, B) != string(gen, I) || string(gen, H) == "en")
        return;
    INI *lang = last<INI>(this, TYPE_INILANG_270);
    if (lang == nullptr)
        return;
    const std::string translated = lang->get_string("texts", string(gen, C) + "_subtitle");
    if (!translated.empty())
        set_string(last(this, TYPE_DATAVARS_55), A, translated);
}

void Frames::event_func_269()
{
    if (!group_play || subtitle(this).empty())
        return;
    const std::string shown = string(last(this, TYPE_DATAVARS_55), A);
    set_string(general4(this), A, shown);
    decode(this, shown, SUBTITLE.suppressed);
}

void Frames::event_func_270()
{
    if (group_play && subtitle(this).empty())
        set_string(general4(this), A, "");
}

void Frames::event_func_271()
{
    if (group_play && !subtitle(this).empty())
        letters_of_row(this, SUBTITLE);
}

// showlevelintro: map levels have no intro.
void Frames::event_func_272()
{
    if (!group_play || last_value(this, TYPE_DATAEDITOR_194, R) != 0.0)
        return;
    start_loop(LOOP_LEVELINTRO, 1);
    LuaObject::push_str("levelintro");
    call_script("submenu");
}

void Frames::event_func_273()
{
    if (!group_play || last_value(this, TYPE_DATAEDITOR_194, R) != 1.0)
        return;
    FrameObject *gen = general(this);
    set_value(gen, R, 0.0);
    set_value(gen, S, 0.0);
    set_value(last(this, TYPE_DATAGENERAL3_225), Y, 0.0);
}
