// Written by hand: the parts of the generated frame that are code rather
// than tables: the per-tick walk over the update-variant table, the
// window-scale step, the fast-loop protocol, the for-each runner and the
// script calls of the sheet; the game's frame and what the runtime is
// handed of it.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/editor/editor.h"
#include "game/spine/foreach.h"
#include "objects/active.h"
#include "objects/editext.h"
#include "objects/ini.h"
#include "objects/luaext.h"
#include "objects/steamext.h"
#include "objects/surface.h"
#include "objects/tuvo/tuvo.h"
#include "platform_display.h"
#include "quillog.h"

#include <boost/unordered_map.hpp>
#include <climits>
#include <cmath>

Frames static_frames;

void register_game()
{
    GameManager::main_frame = &static_frames;
    GameManager::setup_globals = &setup_globals;
}

void setup_globals(GlobalValues *values, GlobalStrings *strings)
{
    values->values[0] = 0.0;
    strings->values[0].clear();
    for (unsigned char *flag : anim_initialized_flags)
        *flag = 0;
}

#ifdef WUVOLO_EVENT_RECORD
void (*walk_observer)(int entry, FrameObject *obj) = nullptr;
#endif

// Every live instance of entry's list in creation order that walk number now
// has work for (a sleeping one is passed by unread). The item array and
// count are read afresh after each instance, since an update may add to it.
// Past a few thousand instances each is a miss the processor cannot guess:
// the lines of the one AHEAD places on that the update reads are asked for
// (ask; none by default).
template <class Update, class Ask = void (*)(const FrameObject *)>
static void walk(ObjectList **table, int entry, uint32_t now, Update update,
                 Ask ask = [](const FrameObject *) {})
{
    constexpr size_t AHEAD = 8;
    ObjectList &list = *table[entry];
    for (size_t i = 1; i < list.items.size(); i++) {
        if (i + AHEAD < list.items.size() && list.items[i + AHEAD].due <= now)
            ask(list.items[i + AHEAD].obj);
        if (list.items[i].due > now)
            continue;
        FrameObject *obj = list.items[i].obj;
        if (obj->flags & DESTROYING)
            continue;
#ifdef WUVOLO_EVENT_RECORD
        if (walk_observer != nullptr)
            walk_observer(entry, obj);
#endif
        update(obj);
    }
}

void Frames::update_objects()
{
    ObjectList **table = update_variants;
    const uint32_t now = update_walks + 1;
    // The sleepers' steps were worked out with the old timer factor: each
    // catches up with its own and is walked again.
    if (timer_mul != sleep_timer_mul) {
        sleep_timer_mul = timer_mul;
        for (int i = VARIANT_PLAIN_FIRST; i < VARIANT_TUVO_FIRST; i++)
            for (size_t k = 1; k < table[i]->items.size(); k++)
                if (table[i]->items[k].due != 0 && table[i]->items[k].obj != nullptr)
                    static_cast<Active *>(table[i]->items[k].obj)->wake();
    }
    walk(table, VARIANT_TEXT_FIRST, now, [](FrameObject *obj) {
        obj->update_inactive();
        if (!(obj->flags & INACTIVE))
            static_cast<EditObject *>(obj)->update();
    });
    auto ask = [](const FrameObject *obj) {
        static_cast<const Active *>(obj)->ask_for_update();
    };
    for (int i = VARIANT_KILL_FIRST; i < VARIANT_INACTIVE_FIRST; i++)
        walk(table, i, now, [](FrameObject *obj) {
            obj->update_kill();
            if (!(obj->flags & INACTIVE))
                static_cast<Active *>(obj)->update();
        }, ask);
    for (int i = VARIANT_INACTIVE_FIRST; i < VARIANT_STORE_FIRST; i++)
        walk(table, i, now, [](FrameObject *obj) {
            obj->update_inactive();
            if (!(obj->flags & INACTIVE))
                static_cast<Active *>(obj)->update();
        }, ask);
    walk(table, VARIANT_STORE_FIRST, now,
         [](FrameObject *obj) { static_cast<SteamObject *>(obj)->update(); });
    // Only here may an object sleep: these walks do nothing but animate,
    // where the others also test each object's box against the view.
    for (int i = VARIANT_PLAIN_FIRST; i < VARIANT_TUVO_FIRST; i++) {
        ObjectList &list = *table[i];
        walk(table, i, now, [&list, now](FrameObject *obj) {
            Active *a = static_cast<Active *>(obj);
            a->update();
            if (!(a->flags & DESTROYING))
                list.items[size_t(a->list_index)].due = a->sleep(now);
        }, ask);
    }
    walk(table, VARIANT_TUVO_FIRST, now,
         [](FrameObject *obj) { static_cast<TuvoObject *>(obj)->update(); });
    walk(table, VARIANT_SURFACE_FIRST, now,
         [](FrameObject *obj) { static_cast<SurfaceObject *>(obj)->update(); });
    update_walks = now;
}

void Frames::apply_window_scale()
{
    static bool scale_loaded = false;
    ObjectList &list = instances[TYPE_INISETTINGS_122];
    if (list.empty())
        return;
    INI *settings = static_cast<INI *>(list.items[1].obj);
    if (!scale_loaded) {
        scale_loaded = true;
        double saved = settings->get_value("settings", "windowscale", -1.0);
        // Only a whole scale the display can hold; anything else (a fraction,
        // 0, a huge or NaN value) leaves the window as it is.
        if (saved >= 1.0 && saved <= 4.0 && saved == std::floor(saved))
            tuvo_set_scale = int(saved);
    }
    if (tuvo_set_scale == -1)
        return;
    if (tuvo_set_scale >= 1 && tuvo_set_scale <= 4) {
        settings->set_value("settings", "windowscale", double(tuvo_set_scale));
        platform_set_display_scale(tuvo_set_scale);
    }
    tuvo_set_scale = -1;
}

namespace
{

// The loops that only build the scene from a level's files: one of them may
// stop halfway when the player quits, since nothing of a half-built scene is
// written back. A loop that writes files always runs to its end, so a quit
// never leaves a file half written.
constexpr FastLoop SCENE_BUILDERS[] = {
    LOOP_EDITORZ, LOOP_EDITORX,   LOOP_EDITORY,   LOOP_LOADL,       LOOP_LOADP,
    LOOP_LOADSPECIALS, LOOP_LOADIMAGES, LOOP_X, LOOP_Y, LOOP_LOADLEVEL,
    LOOP_LOADPATH, LOOP_ICONCHANGES};

bool ends_for_quit(Frames *f, const DynamicLoop &loop)
{
    if (!platform_quit_pending())
        return false;
    for (FastLoop l : SCENE_BUILDERS) {
        if (loop.running == &f->fast_loops[l].running) {
            // One line a tick, however many loops stop in it.
            static int told_at = -1;
            if (told_at != f->update_count)
                quillog_line("Quit requested: the level's loading stops");
            told_at = f->update_count;
            return true;
        }
    }
    return false;
}

} // namespace

void Frames::run_loop(const DynamicLoop &loop, int count)
{
    *loop.running = true;
    *loop.index = 0;
    // A body may move the index; the count is tested after each pass.
    while (*loop.index < count) {
        if (ends_for_quit(this, loop)) {
            *loop.running = false;
            return;
        }
        loop.callback(this);
        if (!*loop.running)
            return;
        ++*loop.index;
    }
}

int Frames::loop_count(double value)
{
    // Not finite or beyond 32 bits: the most negative count, which runs
    // nothing (a plain cast would be undefined).
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT_MIN;
    return int(value);
}

void Frames::for_each(ObjectList &list, FrameObject *&slot, void (Frames::*body)())
{
    run_for_each(list, slot, nullptr, nullptr, [=] { (this->*body)(); });
}

void Frames::for_each(QualifierList &list, FrameObject *&slot, void (Frames::*body)())
{
    run_for_each(list, slot, nullptr, nullptr, [=] { (this->*body)(); });
}

void Frames::for_each(ObjectList &list, FrameObject *&slot, int32_t &index, int32_t &count,
                      void (Frames::*body)())
{
    run_for_each(list, slot, &index, &count, [=] { (this->*body)(); });
}

void Frames::for_each(QualifierList &list, FrameObject *&slot, int32_t &index,
                      int32_t &count, void (Frames::*body)())
{
    run_for_each(list, slot, &index, &count, [=] { (this->*body)(); });
}

void Frames::call_script(const char *name)
{
    LuaObject::call_event_func(name);
}

void Frames::test_collisions_0() {}

Frame1::Frame1()
{
    name = "Everything";
}

void Frame1::init(Frame *frame)
{
    static_cast<Frames *>(frame)->on_frame_1_init();
}

void Frame1::on_start(Frame *frame)
{
    static_cast<Frames *>(frame)->on_frame_1_start_events();
}

void Frame1::on_app_end(Frame *frame)
{
    static_cast<Frames *>(frame)->on_app_1_end();
}

void Frame1::handle_events(Frame *frame)
{
    Frames *f = static_cast<Frames *>(frame);
    f->handle_frame_1_events();
    // After the tick's events, whichever of them ran the stopped script.
    sheet::tell_stopped_scripts(f);
}

void Frame1::handle_pre_events(Frame *frame)
{
    static_cast<Frames *>(frame)->handle_frame_1_pre_events();
}

void Frame1::handle_sys_events(Frame *frame)
{
    static_cast<Frames *>(frame)->handle_frame_1_sysevents();
}

void Frame1::handle_collisions(Frame *frame)
{
    static_cast<Frames *>(frame)->test_collisions_0();
}
