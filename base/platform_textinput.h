// The platform side of the modal text input: SDL's text-input mode, the
// system clipboard, and SDL events read into a plain record, so the dialog
// never needs SDL's headers. Main thread only.
#ifndef QUILLRUN_PLATFORM_TEXTINPUT_H
#define QUILLRUN_PLATFORM_TEXTINPUT_H

#include <string>

struct TextInputEvent
{
    enum Kind
    {
        OTHER,
        KEY_DOWN,     // a key went down or repeats
        TEXT_EDITING, // the IME composition changed
        TEXT_INPUT    // committed text
    };
    Kind kind = OTHER;
    int key = 0; // SDL key code of KEY_DOWN
    int mod = 0; // SDL modifier mask of KEY_DOWN
    std::string text;
};

// Reads one SDL_Event (given as a pointer) into out.
void platform_read_text_event(const void *sdl_event, TextInputEvent &out);

void platform_start_text_input();
void platform_stop_text_input();

// The system clipboard itself, without the text set this tick.
bool platform_has_clipboard_text();
std::string platform_get_clipboard_text();

// The text input's reader of SDL events: it sees every event the display
// polls before the platform handles it. The text input module
// (objects/tuvo/tuvo_textinput.cpp) sets it at start-up; none, no event is
// read.
extern void (*text_input_events)(void *sdl_event);

// Builds the SDL event a physical keyboard gives and hands it to the text
// input's reader: a key down in the pressed state, or committed text.
void platform_send_text_key(int key);
void platform_send_text(const std::string &text);

#endif
