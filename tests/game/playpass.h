// Level play driven tick by tick through whole event passes: the loop
// harness's frame in level play with the menu "ingame", control values set
// per tick, fast loops of other parts stood in for and noted, and the
// script calls of chosen globals gathered per tick as "tick:call".
#ifndef WUVOLO_PLAYPASS_H
#define WUVOLO_PLAYPASS_H

#include "game/loopharness.h"

#include "run.h"

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The loops a test stands in for, and the starts seen, as "loop name".
struct LoopStandIns {
    static std::vector<FastLoop> &loops()
    {
        static std::vector<FastLoop> l;
        return l;
    }
    static std::vector<std::string> &starts()
    {
        static std::vector<std::string> s;
        return s;
    }
    // Noted in the scripts' record too, so calls and starts keep their order.
    static bool hook(Frames *, FastLoop loop)
    {
        if (std::find(loops().begin(), loops().end(), loop) == loops().end())
            return false;
        starts().push_back(std::string("loop ") + loop_rows[loop].name);
        LuaObject::push_str(starts().back());
        LuaObject::call_func("script_note");
        return true;
    }
};

// The control values a tick's control events leave, all 0 but those set.
struct Controls {
    double values[26] = {};
    double &operator[](sheet::Letter l) { return values[l]; }
};

class PlayPass : public LoopFrame
{
protected:
    std::set<std::string> heard;
    std::vector<std::string> timeline;
    int tick_number = 0;
    // The mods' per-tick hook is heard only by a test that asks for it.
    bool hear_always_hook = false;

    void SetUp() override
    {
        LoopFrame::SetUp();
        GameManager::keyboard.clear();
        set_groups(false, true, false);
        using namespace sheet;
        set_string(data(TYPE_DATAEDITOR_194), C, "ingame");
        FrameObject *g = data(TYPE_DATAGENERAL_1);
        for (Letter l : {A, C, D, L, O, Q, R, S, T, U, W, Y})
            value(g, l) = 0.0;
        value(g, J) = 24.0;
        FrameObject *g3 = data(TYPE_DATAGENERAL3_225);
        for (Letter l : {B, C, G, J, K, L, M, S, U})
            value(g3, l) = 0.0;
        for (Letter l : {P, Q, R, H, I, F, J})
            value(data(TYPE_DATAGENERAL5_348), l) = 0.0;
        value(data(TYPE_DATAEDITOR_194), O) = 0.0;
        value(data(TYPE_DATAENDING_253), K) = 0.0;
        value(data(TYPE_DATASPRITE_252), Q) = 0.0;
        LoopStandIns::loops().clear();
        LoopStandIns::starts().clear();
        loop_hook = LoopStandIns::hook;
        ScriptFixture::reset();
        scripts.run("function script_note(s) script_calls[#script_calls + 1] = s end\n"
                    "function script_forget_calls() script_calls, script_args = {}, {} end");
        frame.update_count = 100;
        tick_number = 0;
        timeline.clear();
    }
    void TearDown() override
    {
        loop_hook = nullptr;
        GameManager::keyboard.clear();
        LoopFrame::TearDown();
    }
    void stand_in(std::initializer_list<FastLoop> loops)
    {
        for (FastLoop l : loops)
            LoopStandIns::loops().push_back(l);
    }
    // One tick: the control values, the keys going down in it, the pass,
    // and the heard calls and loop starts noted with the tick's number.
    void tick(Controls c = Controls(), std::initializer_list<int> keys = {})
    {
        FrameObject *ctl = data(TYPE_DATACONTROLS_202);
        for (int l = 0; l < 26; l++)
            ctl->alterables->values[l] = c.values[l];
        GameManager::keyboard.clear();
        for (int k : keys)
            GameManager::keyboard.add(k);
        forget_calls();
        LoopStandIns::starts().clear();
        frame.handle_frame_1_events();
        std::stringstream calls(ScriptFixture::record());
        for (std::string call; std::getline(calls, call, ';');) {
            if (!hear_always_hook && call.compare(0, 19, "do_mod_hook(always,") == 0)
                continue;
            if (call.compare(0, 5, "loop ") == 0 || heard.count(call.substr(0, call.find('('))) != 0)
                timeline.push_back(std::to_string(tick_number) + ":" + call);
        }
        frame.clean_instances();
        frame.update_count++;
        tick_number++;
        GameManager::keyboard.clear();
    }
    // Forgets the calls so far; the results set for the scripts stay.
    static void forget_calls() { LuaObject::call_func("script_forget_calls"); }
    // The timeline so far joined by spaces, and forgotten.
    std::string heard_so_far()
    {
        std::string out;
        for (const std::string &t : timeline)
            out += (out.empty() ? "" : " ") + t;
        timeline.clear();
        return out;
    }
};

#endif
