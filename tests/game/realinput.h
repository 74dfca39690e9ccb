// The initialised frame on real input under Xvfb: keys, buttons and the
// mouse pushed into SDL's queue (base/sdlevents.h) go through the game's
// poll each tick, then the frame's two passes run as the update runs them.
// The recording scripts stand in for the game's; the calls of the last
// tick are kept.
#ifndef WUVOLO_REALINPUT_H
#define WUVOLO_REALINPUT_H

#include "base/gametest.h"
#include "game/focusedframe.h"
#include "base/sdlevents.h"
#include "base/virtualpad.h"

#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/scriptfixture.h"
#include "game/spine/access.h"
#include "objects/arrayext.h"
#include "objects/ini.h"
#include "run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

class RealInputFrame : public ::testing::Test
{
protected:
    ScriptFixture scripts;
    RecordingFrameData rec;
    Frames &frame = static_frames;
    bool started = false;
    std::string calls;

    void SetUp() override
    {
        write_test_assets(scripts.scratch.path());
        ASSERT_TRUE(start_focused_frame(&rec, started)) << "the game window never got input focus";
    }
    void TearDown() override
    {
        if (!started)
            return;
        LuaObject::start_gc();
        frame.reset();
        GameManager::exit_sequence();
    }
    FrameObject *data(int type) { return sheet::last(&frame, type); }
    INI *settings() { return static_cast<INI *>(data(TYPE_INISETTINGS_122)); }
    // A cell of the controls array (Array_257).
    void put(int x, int y, const std::string &text)
    {
        sheet::last<ArrayObject>(&frame, TYPE_ARRAY_257)->set_string(text, x, y, 0);
    }
    // The default keyboard and gamepad rows of the controls array.
    void default_bindings()
    {
        const char *keys[] = {"1073741903", "1073741906", "1073741904", "1073741905", "100",
                              "119", "97", "115", "32", "122", "114", "32", "112",
                              "13", "8", "114", "13"};
        for (int y = 0; y < 17; y++)
            put(0, y, keys[y]);
        const char *pads[] = {"a0", "dpad", "0", "1", "5", "0", "9", "2", "3", "4", "2"};
        for (int y = 0; y < 11; y++)
            put(1, y, pads[y]);
        sheet::value(data(TYPE_DATACONTROLS_202), sheet::Q) = 0;
        sheet::value(data(TYPE_DATACONTROLS_202), sheet::R) = -1;
    }
    // One tick: the poll, then the frame's two passes. The script calls of
    // the tick are kept in calls.
    void tick()
    {
        ScriptFixture::reset();
        ASSERT_TRUE(GameManager::update());
        frame.handle_frame_1_sysevents();
        frame.handle_frame_1_events();
        frame.clean_instances();
        calls = ScriptFixture::record();
    }
    // The calls of the last tick to global, joined by spaces.
    std::string calls_of(const std::string &global)
    {
        std::string out;
        std::stringstream all(calls);
        for (std::string call; std::getline(all, call, ';');)
            if (call.compare(0, global.size() + 1, global + "(") == 0)
                out += (out.empty() ? "" : " ") + call;
        return out;
    }
};

// The same with a virtual gamepad that a test attaches (virtualpad.cpp
// linked in), closed again afterwards.
class RealInputPadFrame : public RealInputFrame
{
protected:
    VirtualPad pad;
    bool pad_open = false;

    void TearDown() override
    {
        if (pad_open)
            pad.close();
        RealInputFrame::TearDown();
    }
    void attach_pad()
    {
        pad = VirtualPad::controller("Pad");
        ASSERT_TRUE(GameManager::update());
        pad.open();
        pad_open = true;
        ASSERT_TRUE(GameManager::update());
        ASSERT_TRUE(GameManager::update());
    }
};

#endif
