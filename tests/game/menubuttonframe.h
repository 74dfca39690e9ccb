// The editor's frame (editorframe.h) set up for its menu buttons: the
// comma splitter as the game's start sets it up and the fixture level
// loaded; a test presses through EditorFrame::press.
#ifndef WUVOLO_MENUBUTTONFRAME_H
#define WUVOLO_MENUBUTTONFRAME_H

#include "game/editorframe.h"
#include "objects/stringparser.h"

namespace editorframe
{

class MenuButtonFrame : public EditorFrame
{
protected:
    void SetUp() override
    {
        EditorFrame::SetUp();
        if (HasFatalFailure())
            return;
        auto *parser = last<StringParser>(&frame, TYPE_STRINGPARSERCOMMA_33);
        ASSERT_NE(parser, nullptr);
        parser->reset_delimiters();
        parser->add_delimiter(",");
        // The level's file name, as opening a level leaves it.
        set_string(data(TYPE_DATAGENERAL_1), C, "1level");
        load();
        ticks(2);
        ScriptFixture::reset();
    }
    FrameObject *ed() { return data(TYPE_DATAEDITOR_194); }
    FrameObject *ed2() { return data(TYPE_DATAEDITOR2_241); }
    FrameObject *ed3() { return data(TYPE_DATAEDITOR3_323); }
    FrameObject *ed4() { return data(TYPE_DATAEDITOR4_352); }
    FrameObject *vars() { return data(TYPE_DATAVARS_55); }
};

} // namespace editorframe

#endif
