// Written by hand: what the menu and settings bodies share: the menu sounds
// at the player's sound volume, the settings file, the controls array and
// the menu state the scripts keep in the data holders.
#ifndef WUVOLO_SHEET_MENUS_H
#define WUVOLO_SHEET_MENUS_H

#include "generated/frame1_1.h"

#include <string>

class ArrayObject;
class FrameObject;
class INI;

namespace sheet
{

// Plays a sound on the first free channel at the sound volume.
void menu_sound(Frames *f, const std::string &name);
// One of "click_1" to "click_5", drawn from the menus' random generator.
void menu_click(Frames *f);

INI *settings_ini(Frames *f);
// The sharing service as the settings file names it ([sharing] host and
// cafile): a host that is not a plain name with an optional port leaves
// sharing not set up.
void apply_sharing_settings(Frames *f);
INI *save_ini(Frames *f);
ArrayObject *controls_array(Frames *f);

// The controls array's size: one column per control group, one row per
// action of the longest group.
constexpr int CONTROL_COLUMNS = 4;
constexpr int CONTROL_ROWS = 26;
// The stick a movement cell names: 0, 2 or 4 for "a0", "a2", "a4"; -1 for
// "dpad" and for anything else.
int movement_stick(const std::string &cell);

// Calls a script global with one text argument.
void call_with(Frames *f, const char *global, const std::string &text);

// Makes the language of code the game's (IniLang_270 on its file,
// DataGeneral_1 string 8 the code). A file that cannot be read, or whose
// text is damaged (lines the format drops, texts the default language has
// and it lacks), is not taken: the language loaded before stays, one log line
// says why and a notice on screen tells the player. English is always
// taken, its built-in texts standing in for its file. True when taken.
bool switch_language(Frames *f, const std::string &code);

// The start's English texts: Data/Languages/lang_en.txt, or the English texts
// built into the game when that file is missing or damaged, with one log line
// and a notice on screen.
void load_default_language(Frames *f);
// Once the built-in face stood in for the data's default font, a notice
// says so, in the words of the language in use ([texts] "fontfailed");
// nothing until the start has loaded the language of the player's setting
// (settle_language), and nothing after the first time.
void tell_font_fallback(Frames *f);
// The start has taken the language of the player's setting (or kept
// English): what waited for it is told.
void settle_language(Frames *f);

// The open menu and the button under the cursor.
const std::string &current_menu(Frames *f);
const std::string &pressed_button(Frames *f);
// The button is chosen on this tick (confirmed or backed with the cursor on
// it, or clicked), not only under the cursor: the events that run every
// tick act on a choice.
bool chosen_now(Frames *f, const char *button);

// Shows or hides the menu cursor (the newest IntroSelector_193).
void show_cursor(Frames *f, bool on);

// The newest living menu button (EditorEditorbutton_206) named as the
// pressed button, null without one.
FrameObject *pressed_menu_button(Frames *f);
// The cursor's column and row for the menu the scripts build next.
void set_menu_cursor(Frames *f, double column, double row);

} // namespace sheet

#endif
