// The modal text input: one dialog per process that takes typed, pasted and
// composed text under its filters, and the on-screen keyboard of its
// overlay. TuvoImpl holds the operations the events call; this header holds
// the state they share. Main thread only.
#ifndef QUILLRUN_TUVO_TEXTINPUT_H
#define QUILLRUN_TUVO_TEXTINPUT_H

#include <cstdint>
#include <string>

class Image;

// ---- the dialog ------------------------------------------------------------

enum TextInputFilter
{
    FILTER_UPPER = 0,
    FILTER_LOWER = 1,
    FILTER_MAXLEN = 2,
    FILTER_MINLEN = 3
};

extern bool show_text_input;
extern std::string queued_text_input_title;
extern std::string queued_text_input_default;
extern std::string text_input_title;
extern std::string input_text;  // committed text being edited
extern std::string marked_text; // IME composition shown after input_text
extern bool text_input_filters[4];
extern int32_t maxlen_val; // code points
extern int32_t minlen_val; // code points, for Return
extern std::string queued_text_input;
extern int32_t queued_text_input_res; // 0 none, 1 Return, 2 Escape
extern std::string text_input;        // result of the current tick
extern int32_t text_input_res;

// Adds text to target under the filters: markup characters become '?', the
// case filters map code point by code point, the maxlen filter cuts after
// whole code points. Text that is not well-formed UTF-8 is refused whole
// (one log line) and nothing is added. text is rewritten in place.
void append_with_filters(std::string &target, std::string &text);

// Moves the queued result into the one-tick result; once per tick, from
// TuvoImpl::update.
void hand_over_text_input();

// Closes the dialog and puts every variable of the dialog and the overlay
// back to its start value (tests).
void reset_text_input();

// ---- the on-screen keyboard ------------------------------------------------

struct VirtualKey
{
    int32_t x1, y1, x2, y2; // layout image pixels, x2 and y2 exclusive
    uint8_t code;           // the character, or 8 Backspace, 13 Return, 15 Shift
};

struct VirtualKeyboard
{
    const char *name; // the image is "./Data/" + name + ".png"
    uint32_t count;
    const VirtualKey *keys; // in hit-test order
    Image *image;

    // The layout's image, loaded on first use and kept; none when the file
    // cannot be loaded.
    Image *get_image();
};

extern VirtualKeyboard keyboardupper;
extern VirtualKeyboard keyboardlower;

extern VirtualKeyboard *cur_kb; // none until the first frame of a dialog
extern int32_t keyboard_x, keyboard_y;
extern float backa;
extern int32_t timer;

// The first key of kb at (x, y), none outside every key; Shift is none
// while a case filter is set.
const VirtualKey *get_key(VirtualKeyboard &kb, int x, int y);
const VirtualKey *get_cur_key(VirtualKeyboard &kb);

// No layout, cursor on the '1' key; done by every opening.
void reset_virtual_keyboard();
// That, and the dimming, timer, mouse memory, placement, repeat state and
// image pointers back to their start values (tests).
void reset_text_input_overlay();

#endif
