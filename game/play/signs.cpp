// Written by hand: the for-each bodies of signs and special objects: a
// sign's text drawn when the scripts ask for it, a special object's
// definition handed once to the scripts, and the look-up of objects by name.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/stringparser.h"
#include "objects/tuvo/tuvo.h"

#include <string>

using namespace sheet;

namespace
{

StringParser *parser(Frames *f, int type)
{
    return static_cast<StringParser *>(f->instances[type].back);
}

// Element n of a parser; empty without the parser.
std::string element(StringParser *p, int n)
{
    return p != nullptr ? p->get_element(n) : std::string();
}

// Stages the sign's cell and asks whether its text is to be drawn.
void request_text(Frames *f, FrameObject *sign, FrameObject *vars)
{
    LuaObject::push_int(value(sign, D));
    LuaObject::push_int(value(sign, E));
    f->call_script("displaysigntext");
    value(vars, F) = 1.0;
}

// The sign's three "=" parts, centred at x on the three heights.
void draw_parts(Frames *f, FrameObject *sign, int size, int x, const int y[3])
{
    FrameObject *ext = f->instances[TYPE_TUVOEXTENSION_318].back;
    StringParser *equals = parser(f, TYPE_STRINGPARSEREQUALS_350);
    if (ext == nullptr || equals == nullptr)
        return;
    equals->set(string(sign, G));
    TuvoImpl &tuvo = static_cast<TuvoObject *>(ext)->tuvo;
    tuvo.SetTextColor(255, 255, 255, 255);
    for (int i = 0; i < 3; i++)
        tuvo.DrawCenterText(equals->get_element(i + 1), size, x, y[i]);
}

// A table of comma (or equals) elements first to last, as "handlespecial"
// takes its parameters.
void stage_elements(StringParser *p, int first, int last)
{
    LuaObject::push_table_start();
    for (int n = first; n <= last; n++)
        LuaObject::push_str(element(p, n));
    LuaObject::push_table_end();
}

void handle_special(Frames *f, FrameObject *obj, const std::string &kind, StringParser *p,
                    int first, int last)
{
    LuaObject::push_int(handle(obj));
    LuaObject::push_str(kind);
    stage_elements(p, first, last);
    f->call_script("handlespecial");
}

} // namespace

void Frames::foreach_signpost_32769_2_0()
{
    if (!group_play)
        return;
    FrameObject *sign = foreach_instance_signpost;
    FrameObject *vars = last(this, TYPE_DATAVARS_55);
    if (vars == nullptr)
        return;
    // Every condition reads its values when its event runs: the scripts
    // may change them, and a sign may be requested more than once.
    auto q = [&] { return last_value(this, TYPE_DATASPRITE_252, Q); };
    auto o = [&] { return value(sign, O); };
    auto on_screen = [&] { return frame_x(sign) > 0 && frame_x(sign) < width; };

    value(vars, F) = 0.0;
    if (q() == 0.0)
        request_text(this, sign, vars);
    if (q() == 1.0 && o() > 20.0)
        request_text(this, sign, vars);
    if (q() == 1.0 && on_screen() && o() > 15.0 && o() <= 20.0 && shown(sign))
        request_text(this, sign, vars);
    if (q() == 1.0 && o() > 10.0 && o() <= 15.0 && flag(sign, 21) && shown(sign))
        request_text(this, sign, vars);
    if (q() == 1.0 && o() > 10.0 && o() <= 15.0 && flag(sign, 22) && shown(sign))
        request_text(this, sign, vars);
    if (q() == 1.0 && o() <= 10.0 && on_screen() && shown(sign))
        request_text(this, sign, vars);
    if (value(vars, F) == 0.0 && shown(sign)) {
        LuaObject::push_int(value(sign, D));
        LuaObject::push_int(value(sign, E));
        LuaObject::push_bool(1);
        call_script("displaysigntext");
    }
    // Both read the result of whichever call came last.
    if (q() == 0.0 && script_truth() == Truth::TRUE && value(vars, F) == 1.0) {
        const double i = last_value(this, TYPE_DATASPRITE_252, I);
        const double y = frame_y(sign);
        const int ys[3] = {to_int(y + i * -2.4), to_int(y + i * -1.7), to_int(y - i)};
        draw_parts(this, sign, 14, frame_x(sign), ys);
    }
    if (q() == 1.0 && shown(sign) && script_truth() == Truth::TRUE &&
        value(vars, F) == 1.0) {
        const int ys[3] = {height / 2 - 128, to_int(height * 0.5 - 96.0),
                           to_int(height * 0.5 - 64.0)};
        draw_parts(this, sign, 35, to_int(width * 0.5), ys);
    }
}

void Frames::foreach_handlespecials_265_2_0()
{
    FrameObject *obj = foreach_instance_handlespecials;
    // Every event of the body tests both again: a script may change them.
    auto open = [&] { return group_play && !flag(obj, 15); };
    StringParser *comma = parser(this, TYPE_STRINGPARSERCOMMA_33);
    StringParser *equals = parser(this, TYPE_STRINGPARSEREQUALS_350);
    if (!open() || comma == nullptr || equals == nullptr)
        return;
    comma->set(string(obj, F));
    equals->set(string(obj, F));
    set_string(obj, B, comma->get_element(1));
    if (open() &&
        (equals->get_element(1) == "sign" || equals->get_element(1) == "sign_lang"))
        set_string(obj, B, equals->get_element(1));
    if (open() && comma->get_element(1) == "controls")
        handle_special(this, obj, comma->get_element(1), comma, 2, 2);
    if (open() && comma->get_element(1) == "level") {
        set_string(obj, D, comma->get_element(2));
        handle_special(this, obj, comma->get_element(1), comma, 2, 9);
    }
    if (open() && comma->get_element(1) == "level") {
        INI *save = static_cast<INI *>(instances[TYPE_INISAVE_72].back);
        FrameObject *general = last(this, TYPE_DATAGENERAL_1);
        FrameObject *general4 = last(this, TYPE_DATAGENERAL4_259);
        if (save != nullptr && general != nullptr && general4 != nullptr &&
            save->get_value_int(string(general, B), comma->get_element(2), 0) == 3 &&
            last_value(this, TYPE_DATAEDITOR_194, R) == 1.0)
            value(general4, H) += 1.0;
    }
    if (open() && comma->get_element(1) == "flower")
        handle_special(this, obj, comma->get_element(1), comma, 2, 4);
    if (open() && comma->get_element(1) == "art")
        handle_special(this, obj, comma->get_element(1), comma, 2, 1);
    if (open() && equals->get_element(1) == "sign")
        handle_special(this, obj, equals->get_element(1), equals, 2, 4);
    if (open() && equals->get_element(1) == "sign_lang")
        handle_special(this, obj, equals->get_element(1), equals, 2, 4);
    if (open()) {
        obj->destroy();
        set_flag(obj, 15, true);
    }
}

void Frames::foreach_findspecial_32776_2_0()
{
    LuaObject::push_int_return(handle(foreach_instance_findspecial));
}
