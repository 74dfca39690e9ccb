// Written by hand: the menus' answers to the level-sharing client. Each
// result is reported in one tick only, so each event acts at most once per
// finished request: the featured list opens or fails, an upload from the
// level editor goes through the scripts' sanity check, is queued and ends
// in "upload_done" with the code or the error key, and a report ends in
// its result menu. A result that arrives after the player left the
// waiting menu changes nothing.
#include "generated/frame1_1.h"
#include "game/menus/menus.h"

#include "game/spine/access.h"
#include "image.h"
#include "objects/active.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/tuvo/tuvo.h"
#include "objects/tuvo/tuvo_protocol.h"
#include "objects/tuvo/tuvohttp.h"
#include "pathguard.h"
#include "quillog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace sheet;

namespace
{

TuvoImpl *sharing(Frames *f)
{
    TuvoObject *obj = last<TuvoObject>(f, TYPE_TUVOEXTENSION_318);
    return obj == nullptr ? nullptr : &obj->tuvo;
}

// Tests one of the client's one-tick results.
bool reported(Frames *f, bool (TuvoImpl::*result)())
{
    TuvoImpl *t = sharing(f);
    return t != nullptr && (t->*result)();
}

FrameObject *upload_state(Frames *f)
{
    return last(f, TYPE_DATAEDITOR3_323);
}

// The upload's step while "upload_do" is open: 0 not started, 1 queued,
// 2 answered, -1 refused by the sanity check.
bool upload_at(Frames *f, double step)
{
    return f->group_editor && current_menu(f) == "upload_do" &&
           value(upload_state(f), K) == step;
}

void upload_answered(Frames *f, const std::string &text, bool ok)
{
    FrameObject *state = upload_state(f);
    set_string(state, B, text);
    set_value(state, K, 2.0);
    set_value(state, L, ok ? 1.0 : 0.0);
}

// The sanity check passes a level only on a plain 0; anything else, a
// missing answer included, refuses it.
bool answered_zero()
{
    if (LuaObject::get_ret_count() < 1)
        return false;
    const std::string text = LuaObject::get_str_return(1);
    char *end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return !text.empty() && end != nullptr && *end == '\0' && v == 0.0;
}

void result_menu(Frames *f, const char *menu, int outcome)
{
    LuaObject::push_str(menu);
    LuaObject::push_int(outcome);
    f->call_script("changemenu");
}

void hold_menu(Frames *f)
{
    set_value(last(f, TYPE_DATAEDITOR_194), H, 5.0);
}

FrameObject *editor2(Frames *f) { return last(f, TYPE_DATAEDITOR2_241); }
bool unconsumed(Frames *f) { return value(editor2(f), H) == 0.0; }
void consume(Frames *f) { set_value(editor2(f), H, 1.0); }

void cancel_queries(Frames *f)
{
    if (TuvoImpl *t = sharing(f))
        t->CancelQueries();
}

// A wait ends on its "return" chosen, or on the back input itself (Escape,
// the pad's back): the cursor stands on the wait's first row, so the menus'
// back press would come only after this tick's events.
bool wait_left(Frames *f, const char *menu)
{
    if (current_menu(f) != menu || !unconsumed(f))
        return false;
    const bool backed = value(last(f, TYPE_DATACONTROLS_202), F) == 1.0;
    return backed || chosen_now(f, "return");
}

// The menu the wait goes back to takes no press in this tick: its cursor
// row may stand on another button (the report's "restart"), and the key
// that left the wait is still down.
void lock_buttons(Frames *f)
{
    set_value(last(f, TYPE_DATAGENERAL_1), O, 5.0);
}

// The upload wait's "return": cancels what was sent, as "no" of the
// question before it would have sent nothing.
bool upload_cancelled(Frames *f)
{
    if (!f->group_editor || !wait_left(f, "upload_do"))
        return false;
    consume(f);
    lock_buttons(f);
    menu_click(f);
    cancel_queries(f);
    set_value(upload_state(f), K, 0.0);
    hold_menu(f);
    // As the result's "return" leaves it.
    each(f, TYPE_PAUSEMENUBACKGROUND_125, [](FrameObject *o) { o->set_visible(false); });
    show_cursor(f, false);
    f->call_script("closemenu");
    set_string(last(f, TYPE_DATAEDITOR4_352), I, "upload");
    quillog_line("Upload: cancelled");
    return true;
}

} // namespace

void sheet::apply_sharing_settings(Frames *f)
{
    INI *settings = settings_ini(f);
    const std::string host = settings ? settings->get_string("sharing", "host") : "";
    const std::string ca = settings ? settings->get_string("sharing", "cafile") : "";
    tuvohttp_set_ca_file(ca);
    if (host.empty())
        quillog_line("Level sharing: not set up (no host in [sharing] of the settings file)");
    else if (tuvo_set_service_host(host))
        quillog_line("Level sharing: service host ", host);
    else
        tuvo_set_service_host("");
}

// ---- featured list ------------------------------------------------------------------

// The list's scale, 0.35, unless the script gave the picture a place (its
// values F and G, the box's width and height): then the picture fills that
// box as far as its shape lets it, whatever size the service sent, so a
// large one covers no row and a small one is not a speck.
static float featured_scale(Active *thumb)
{
    const double w = value(thumb, F), h = value(thumb, G);
    const Image *image = thumb->image;
    if (!(w > 0.0) || !(h > 0.0) || image == nullptr || image->width <= 0 || image->height <= 0)
        return 0.35f;
    return static_cast<float>(std::min(w / image->width, h / image->height));
}

// A picture with a place (its values H and I, the place's centre) is put
// with its middle on that centre: the centred hot spot of an odd size sits
// half a source pixel short of the middle, and the scale makes that half
// pixel up to 60 screen pixels.
static void featured_place(Active *thumb, float scale)
{
    const Image *image = thumb->image;
    const double cx = value(thumb, H), cy = value(thumb, I);
    if (!(cx > 0.0) || !(cy > 0.0) || image == nullptr || !(value(thumb, F) > 0.0))
        return;
    const double dx = (image->width / 2.0 - image->hotspot_x) * scale;
    const double dy = (image->height / 2.0 - image->hotspot_y) * scale;
    thumb->set_x(to_int(std::round(cx - dx)));
    thumb->set_y(to_int(std::round(cy - dy)));
}

void Frames::event_func_1970()
{
    if (current_menu(this) != "playlevels_featured")
        return;
    each_alive(
        this, TYPE_EDITORTHUMBNAILACTIVE_321, [](FrameObject *) { return true; },
        [](FrameObject *obj) {
            Active *thumb = static_cast<Active *>(obj);
            const float scale = featured_scale(thumb);
            thumb->set_scale(scale, 0);
            featured_place(thumb, scale);
        });
}

void Frames::event_func_1971()
{
    if (!reported(this, &TuvoImpl::LevelListRetrieved) ||
        current_menu(this) != "playlevels_featured_wait")
        return;
    show_cursor(this, true);
    // The page opens with the cursor on its first button: the place it had
    // on the last page may hold nothing on this one.
    set_value(editor2(this), B, 0.0);
    set_value(editor2(this), C, 0.0);
    LuaObject::push_str("playlevels_featured");
    LuaObject::push_int(value(upload_state(this), D));
    call_script("changemenu");
    hold_menu(this);
}

void Frames::event_func_1972()
{
    if (!reported(this, &TuvoImpl::LevelListError) ||
        current_menu(this) != "playlevels_featured_wait")
        return;
    show_cursor(this, true);
    FrameObject *menu = last(this, TYPE_DATAEDITOR2_241);
    set_string(menu, J, sharing(this)->GetError());
    set_value(menu, C, 0.0);
    call_with(this, "changemenu", "playlevels_featured_fail");
    hold_menu(this);
}

// ---- upload
// -----------------------------------------------------------------------------

void Frames::event_func_2413()
{
    FrameObject *g = last(this, TYPE_DATAGENERAL_1);
    if (!group_editor || value(g, T) != 20.0 || value(g, R) != 2.0 ||
        current_menu(this) != "uploadlevel_wait")
        return;
    start_loop(LOOP_TESTLEVEL, 1);
    start_loop(LOOP_SHOWLEVELINTRO, 1);
    set_value(g, S, 0.0);
}

void Frames::event_func_2414()
{
    if (!upload_at(this, 0))
        return;
    call_script("sanitycheck");
    set_value(upload_state(this), K, answered_zero() ? 0.0 : -1.0);
}

// The level's two files, named by the editor's world and level, are sent
// only from inside the worlds folder.
void Frames::event_func_2415()
{
    if (!upload_at(this, 0))
        return;
    set_value(upload_state(this), K, 1.0);
    FrameObject *g = last(this, TYPE_DATAGENERAL_1);
    const std::string level = string(g, B) + "\\" + string(g, C);
    std::string map_path, data_path;
    TuvoImpl *t = sharing(this);
    if (!guarded_join("./Data\\Worlds\\", level + ".l", map_path, "Upload") ||
        !guarded_join("./Data\\Worlds\\", level + ".ld", data_path, "Upload") ||
        t == nullptr) {
        upload_answered(this, "invalid", false);
        return;
    }
    FrameObject *menu = last(this, TYPE_DATAEDITOR2_241);
    // The service takes no level without an author: the player is told
    // where to give one instead of waiting for a refusal.
    if (string(menu, E).empty()) {
        quillog_line("Upload: the level has no author, nothing sent");
        upload_answered(this, "upload_noauthor", false);
        return;
    }
    t->UploadLevel(map_path, data_path, string(g, D), string(menu, E), string(menu, F));
}

void Frames::event_func_2416()
{
    if (!group_editor || !reported(this, &TuvoImpl::LevelUploadCompleted) ||
        !upload_at(this, 1))
        return;
    const std::string code = sharing(this)->GetUploadedLevelID();
    upload_answered(this, code, true);
    LuaObject::push_str(code);
    LuaObject::push_str(string(last(this, TYPE_DATAGENERAL_1), D));
    LuaObject::push_str("get_u");
    call_script("addcodetohistory");
    if (INI *level = last<INI>(this, TYPE_INILEVELS_159))
        level->set_string("general", "levelcode", code);
}

void Frames::event_func_2417()
{
    if (!group_editor || !reported(this, &TuvoImpl::LevelUploadFailed) ||
        !upload_at(this, 1))
        return;
    upload_answered(this, sharing(this)->GetError(), false);
}

void Frames::event_func_2418()
{
    if (upload_at(this, -1))
        upload_answered(this, "Incompatible level", false);
}

void Frames::event_func_2419()
{
    // The wait's "return" (Back and Escape press it): the upload is
    // cancelled, and the editor menu is back with its "upload".
    if (upload_cancelled(this))
        return;
    if (!upload_at(this, 2))
        return;
    FrameObject *state = upload_state(this);
    set_value(state, K, 0.0);
    LuaObject::push_str("upload_done");
    LuaObject::push_table_start();
    LuaObject::push_str(string(state, B));
    LuaObject::push_bool(value(state, L) != 0.0);
    LuaObject::push_table_end();
    call_script("changemenu");
}

// ---- report
// --------------------------------------------------------------------------------

void Frames::event_func_2532()
{
    // The wait's "return" (Back and Escape press it) cancels the report and
    // goes back to the pause menu, which still offers it.
    if (wait_left(this, "reportlevel_wait")) {
        consume(this);
        lock_buttons(this);
        menu_click(this);
        cancel_queries(this);
        hold_menu(this);
        // Back on the pause menu's report, where the player chose it.
        set_value(editor2(this), C, 0.0);
        set_string(last(this, TYPE_DATAEDITOR4_352), I, "report");
        call_script("closemenu");
        show_cursor(this, true);
        quillog_line("Report: cancelled");
        return;
    }
    // The client's own deadline ends a report it still runs.
    TuvoImpl *t = sharing(this);
    if (current_menu(this) != "reportlevel_wait" ||
        value(last(this, TYPE_DATAEDITOR_194), H) != 0.0 || (t != nullptr && t->RequestPending()))
        return;
    show_cursor(this, true);
    // The wait ran to its end with no answer: the service did not answer,
    // or there is no client to reach it.
    set_string(editor2(this), J, t != nullptr ? "timeout" : "networkerror");
    result_menu(this, "reportlevel_result", 0);
}

void Frames::event_func_2533()
{
    if (!reported(this, &TuvoImpl::OnReportSuccess) ||
        current_menu(this) != "reportlevel_wait")
        return;
    hold_menu(this);
    result_menu(this, "reportlevel_result", 1);
    show_cursor(this, true);
}

void Frames::event_func_2534()
{
    if (!reported(this, &TuvoImpl::OnReportFailure) ||
        current_menu(this) != "reportlevel_wait")
        return;
    hold_menu(this);
    // Why it failed, for the result's words, as a download's failure keeps it.
    set_string(editor2(this), J, sharing(this)->GetError());
    result_menu(this, "reportlevel_result", 0);
    show_cursor(this, true);
}
