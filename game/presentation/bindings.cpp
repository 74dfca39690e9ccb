// Written by hand: the control bindings. Every tick the game's block clears
// the input flags of DataControls_202 and sets them again from the keys and
// gamepad inputs bound in the controls array (Array_257); the editor's block
// does the same for the editor's flags from its gamepad names, the mouse
// buttons, left Control and the wheel. The bindings only ever set flags.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "objects/arrayext.h"
#include "objects/joytokey.h"
#include "platform_display.h"
#include "quillog.h"
#include "run.h"
#include "stringcommon.h"

#include <string>
#include <vector>

using namespace sheet;

namespace
{

// Escape and left Control do not come from the controls array. Both codes go to the same key
// functions as the numbers read from the key cells, so they must use the same numbering.
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_LEFT_CTRL = 1073742048;
const char DPAD[] = "dpad";

// The holders of the flags and the values the conditions read.
FrameObject *controls(Frames *f)
{
    // The holder is looked up again on every call and nothing is cached between events, so each
    // event works on whatever object last() finds at that moment.
    return last(f, TYPE_DATACONTROLS_202);
}

ArrayObject *bindings(Frames *f)
{
    return last<ArrayObject>(f, TYPE_ARRAY_257);
}

const std::string &cell(Frames *f, int x, int y)
{
    // Static, so that the reference returned when there is no array stays valid after the call.
    // Without an array every cell reads as empty text: key and button cells become 0, and a
    // movement cell counts as "not dpad".
    static const std::string empty;
    ArrayObject *array = bindings(f);
    return array != nullptr ? array->get_string(x, y, -1) : empty;
}

// A key or button cell as a number: an empty cell is 0, text that is no
// number reads 0, a fraction is cut off. A number outside the int range
// (or NaN) binds nothing, as -1 does.
int cell_number(const std::string &text)
{
    if (text.empty())
        return 0;
    const double v = fast_atof(text.data(), text.data() + text.size());
    // Written as a negated test so that NaN, for which both comparisons are false, also ends up
    // here. The bounds lie one outside the int range because the cast drops the fraction:
    // 2147483647.9 still becomes 2147483647, while 2147483648.0 is refused. Casting a value that
    // does not fit would be undefined behaviour.
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return -1;
    return int(v);
}

bool pad_on(Frames *f)
{
    // The stored value works as an off switch: 0 means the gamepad may be used, anything else
    // silences the bindings that ask for it.
    return last_value(f, TYPE_DATAGENERAL4_259, X) == 0.0;
}

bool focus()
{
    return platform_has_focus();
}

// A gamepad input name as an id. A name the lookup does not know is logged
// once for the process, not on every tick it is read; past a few dozen
// distinct names nothing more is logged.
int pad_id(const std::string &name)
{
    // Starts as false, so a name counts as unknown only when the lookup says so. The id is
    // returned either way, and an unknown name is passed on to the pressed test with whatever id
    // the lookup gave it.
    bool unknown = false;
    const int id = JoyToKey::find_id(name, unknown);
    if (!unknown)
        return id;
    // One list serves the game's stick names and the editor's names alike. Only unknown names
    // reach the search below, so known ones cost no string comparisons here.
    static std::vector<std::string> logged;
    constexpr size_t MOST_LOGGED = 64;
    for (const std::string &seen : logged)
        if (seen == name)
            return id;
    // The limit bounds both the log and the list searched on each tick. The 65th distinct unknown
    // name is neither stored nor logged, but its id is still returned.
    if (logged.size() < MOST_LOGGED) {
        logged.push_back(name);
        quillog_line("JoyToKey::name_to_id not found: ", name);
    }
    return id;
}

bool pad_held(int id)
{
    return JoyToKey::is_joystick_pressed(id);
}

bool pad_once(int id)
{
    return JoyToKey::is_joystick_pressed_once(id);
}

// ---- the game's bindings -----------------------------------------------------

enum Input : uint8_t {
    // The kind decides which fields of a Binding are read and which tests follow. The PAD, STICK
    // and DPAD kinds need the gamepad switched on; the KEY kinds also update a value in the
    // editor's holder, which the ESC kinds do not.
    KEY_ONCE,   // column 0 key, went down this tick
    KEY_HELD,   // column 0 key, held
    ESC_ONCE,   // Escape, whatever the cells hold
    ESC_HELD,
    PAD_ONCE,   // column 1 button id
    PAD_HELD,
    STICK,      // column 1 movement cell not "dpad": a stick half
    DPAD_HELD,  // column 1 movement cell "dpad": a d-pad direction
};

// Letters are never negative, so -1 can stand for "none" in the int8_t letter fields.
constexpr int NO_LOCK = -1;

// One binding event. For STICK, y is the movement row (0 or 1), axis_step
// adds 1 for the vertical axis and sign is the half; for DPAD_HELD, id is
// the d-pad input.
struct Binding {
    // The table fills these fields by position, so their order here is part of the table's format.
    // Adding or moving a field means changing every row.
    Input input;
    // Column and row of the cell in the controls array. The ESC kinds ignore both.
    int8_t x, y;
    int8_t lock;   // the lock letter that must be 0, or NO_LOCK
    // This letter is written without a check for -1, so each row has to name one. Only the second
    // letter may be left out.
    int8_t first;  // flag letters set, -1 none
    int8_t first_value;
    int8_t second;
    int8_t second_value;
    int8_t axis_step;
    char sign;
    // Wider than the other fields because the d-pad ids 144 to 147 do not fit in an int8_t, which
    // ends at 127.
    int16_t id;
};

// Events 3003 to 3056 in order.
// clang-format off
const Binding GAME[] = {
    {KEY_ONCE, 0, 11, NO_LOCK, I, 1, -1, 0, 0, 0, 0},      // 3003
    {KEY_ONCE, 0, 16, NO_LOCK, I, 1, -1, 0, 0, 0, 0},      // 3004
    {PAD_ONCE, 1, 5, NO_LOCK, I, 1, -1, 0, 0, 0, 0},       // 3005
    {PAD_ONCE, 1, 10, NO_LOCK, I, 1, -1, 0, 0, 0, 0},      // 3006
    {KEY_ONCE, 0, 10, NO_LOCK, D, 1, -1, 0, 0, 0, 0},      // 3007
    {KEY_ONCE, 0, 15, NO_LOCK, D, 1, -1, 0, 0, 0, 0},      // 3008
    {PAD_ONCE, 1, 4, NO_LOCK, D, 1, -1, 0, 0, 0, 0},       // 3009
    {PAD_ONCE, 1, 9, NO_LOCK, D, 1, -1, 0, 0, 0, 0},       // 3010
    {KEY_ONCE, 0, 8, NO_LOCK, E, 1, -1, 0, 0, 0, 0},       // 3011
    {KEY_ONCE, 0, 13, NO_LOCK, E, 1, -1, 0, 0, 0, 0},      // 3012
    {PAD_ONCE, 1, 2, NO_LOCK, E, 1, -1, 0, 0, 0, 0},       // 3013
    {PAD_ONCE, 1, 7, NO_LOCK, E, 1, -1, 0, 0, 0, 0},       // 3014
    {KEY_HELD, 0, 8, NO_LOCK, J, 1, -1, 0, 0, 0, 0},       // 3015
    {KEY_HELD, 0, 13, NO_LOCK, J, 1, -1, 0, 0, 0, 0},      // 3016
    {PAD_HELD, 1, 2, NO_LOCK, J, 1, -1, 0, 0, 0, 0},       // 3017
    {PAD_HELD, 1, 7, NO_LOCK, J, 1, -1, 0, 0, 0, 0},       // 3018
    {KEY_ONCE, 0, 9, NO_LOCK, G, 1, -1, 0, 0, 0, 0},       // 3019
    {KEY_ONCE, 0, 14, NO_LOCK, G, 1, -1, 0, 0, 0, 0},      // 3020
    {PAD_ONCE, 1, 3, NO_LOCK, G, 1, -1, 0, 0, 0, 0},       // 3021
    {PAD_ONCE, 1, 8, NO_LOCK, G, 1, -1, 0, 0, 0, 0},       // 3022
    {KEY_HELD, 0, 9, NO_LOCK, H, 1, -1, 0, 0, 0, 0},       // 3023
    {KEY_HELD, 0, 14, NO_LOCK, H, 1, -1, 0, 0, 0, 0},      // 3024
    {PAD_HELD, 1, 3, NO_LOCK, H, 1, -1, 0, 0, 0, 0},       // 3025
    {PAD_HELD, 1, 8, NO_LOCK, H, 1, -1, 0, 0, 0, 0},       // 3026
    {ESC_ONCE, 0, 0, NO_LOCK, F, 1, -1, 0, 0, 0, 0},       // 3027
    {KEY_ONCE, 0, 12, NO_LOCK, F, 1, -1, 0, 0, 0, 0},      // 3028
    {PAD_ONCE, 1, 6, NO_LOCK, F, 1, -1, 0, 0, 0, 0},       // 3029
    {ESC_HELD, 0, 0, NO_LOCK, U, 1, -1, 0, 0, 0, 0},       // 3030
    {KEY_HELD, 0, 12, NO_LOCK, U, 1, -1, 0, 0, 0, 0},      // 3031
    {PAD_HELD, 1, 6, NO_LOCK, U, 1, -1, 0, 0, 0, 0},       // 3032
    {KEY_HELD, 0, 0, N, B, 1, S, 1, 0, 0, 0},              // 3033
    {KEY_HELD, 0, 4, P, K, 1, S, 1, 0, 0, 0},              // 3034
    {KEY_HELD, 0, 2, N, B, -1, S, -1, 0, 0, 0},            // 3035
    {KEY_HELD, 0, 6, P, K, -1, S, -1, 0, 0, 0},            // 3036
    {KEY_HELD, 0, 1, M, C, -1, T, -1, 0, 0, 0},            // 3037
    {KEY_HELD, 0, 5, O, L, -1, T, -1, 0, 0, 0},            // 3038
    {KEY_HELD, 0, 3, M, C, 1, T, 1, 0, 0, 0},              // 3039
    {KEY_HELD, 0, 7, O, L, 1, T, 1, 0, 0, 0},              // 3040
    {STICK, 1, 0, N, B, 1, S, 1, 0, '+', 0},               // 3041
    {STICK, 1, 0, N, B, -1, S, -1, 0, '-', 0},             // 3042
    {STICK, 1, 0, M, C, -1, T, -1, 1, '-', 0},             // 3043
    {STICK, 1, 0, M, C, 1, T, 1, 1, '+', 0},               // 3044
    {STICK, 1, 1, P, K, 1, S, 1, 0, '+', 0},               // 3045
    {STICK, 1, 1, P, K, -1, S, -1, 0, '-', 0},             // 3046
    {STICK, 1, 1, O, L, -1, T, -1, 1, '-', 0},             // 3047
    {STICK, 1, 1, O, L, 1, T, 1, 1, '+', 0},               // 3048
    {DPAD_HELD, 1, 0, N, B, 1, S, 1, 0, 0, 145},           // 3049
    {DPAD_HELD, 1, 0, N, B, -1, S, -1, 0, 0, 147},         // 3050
    {DPAD_HELD, 1, 0, M, C, -1, T, -1, 0, 0, 144},         // 3051
    {DPAD_HELD, 1, 0, M, C, 1, T, 1, 0, 0, 146},           // 3052
    {DPAD_HELD, 1, 1, P, K, 1, S, 1, 0, 0, 145},           // 3053
    {DPAD_HELD, 1, 1, P, K, -1, S, -1, 0, 0, 147},         // 3054
    {DPAD_HELD, 1, 1, O, L, -1, T, -1, 0, 0, 144},         // 3055
    {DPAD_HELD, 1, 1, O, L, 1, T, 1, 0, 0, 146},           // 3056
};
// clang-format on
constexpr int FIRST_GAME = 3003;
// A row is found as event minus 3003, so a missing row would shift every later event onto its
// neighbour's binding. The assert checks the count, 54 rows, but not the order, which has to be
// kept by hand.
static_assert(sizeof(GAME) / sizeof(GAME[0]) == 3056 - FIRST_GAME + 1, "one row per event");

// The stick half a movement row is bound to: "a", the axis number, the sign.
std::string stick_name(double axis, char sign)
{
    // Axis 1 with '-' gives "a1-". The text has to match a name the gamepad lookup knows,
    // otherwise pad_id logs it as unknown.
    std::string name = "a";
    name += fast_dtoa(axis);
    name += sign;
    return name;
}

// The input test of a game binding, which reads its cell whatever follows.
// Movement rows are tested only in their own form (stick or d-pad).
bool game_input(Frames *f, const Binding &b)
{
    switch (b.input) {
    case KEY_ONCE:
        // The cell holds the key code as text and is parsed again on each call, so a rebinding
        // takes effect the next time the event runs.
        return is_key_pressed_once(cell_number(cell(f, b.x, b.y)));
    case KEY_HELD:
        return is_key_pressed(cell_number(cell(f, b.x, b.y)));
    case ESC_ONCE:
        return is_key_pressed_once(KEY_ESCAPE);
    case ESC_HELD:
        return is_key_pressed(KEY_ESCAPE);
    case PAD_ONCE:
        // Button cells in column 1 hold a numeric id, so they skip pad_id. The editor's cells hold
        // names and do go through it.
        return pad_once(cell_number(cell(f, b.x, b.y)));
    case PAD_HELD:
        return pad_held(cell_number(cell(f, b.x, b.y)));
    case STICK: {
        // Any text other than "dpad" selects the stick, an empty cell included. This and the test
        // for DPAD_HELD exclude each other, so a movement row answers to one form at a time.
        if (cell(f, b.x, b.y) == DPAD)
            return false;
        // The axis number comes from the flags holder, Q for row 0 and R for row 1, not from the
        // cell. With Q at 2, a row with axis_step 1 and sign '-' asks for axis 3 and the name
        // "a3-".
        const double axis = value(controls(f), b.y == 0 ? Q : R) + b.axis_step;
        return pad_held(pad_id(stick_name(axis, b.sign)));
    }
    case DPAD_HELD:
        // The cell only switches the d-pad on; the direction is the fixed id of the row. The
        // button is not queried unless the cell matches.
        return cell(f, b.x, b.y) == DPAD && pad_held(b.id);
    }
    return false;
}

bool is_pad(Input input)
{
    return input == PAD_ONCE || input == PAD_HELD || input == STICK || input == DPAD_HELD;
}

void run_game_binding(Frames *f, int event)
{
    // There is no range check: event must lie between 3003 and 3056, which holds for the methods
    // generated by GAME_BINDING.
    const Binding &b = GAME[event - FIRST_GAME];
    if (!game_input(f, b))
        return;
    FrameObject *flags = controls(f);
    // The lock belongs to the other axis and still holds what the previous tick left, because the
    // locks are updated after the bindings. Rows that set B look at N, which follows C, and rows
    // that set C look at M, which follows B; K and L use P and O in the same way.
    if (b.lock != NO_LOCK && value(flags, Letter(b.lock)) != 0.0)
        return;
    // Keyboard and Escape rows pass here whatever the gamepad switch says.
    if (is_pad(b.input) && !pad_on(f))
        return;
    if (!focus())
        return;
    // A row writes only when its input is active and never writes a 0 to undo another, so several
    // rows can share a flag and any one of them is enough. For opposite directions the later event
    // wins: with the keys of rows 0 and 2 both held, 3033 sets B to 1 and 3035 then sets it to -1.
    set_value(flags, Letter(b.first), b.first_value);
    if (b.second >= 0)
        set_value(flags, Letter(b.second), b.second_value);
    if (b.input == KEY_ONCE || b.input == KEY_HELD) {
        // Key bindings also copy J into the editor holder's C, capped at 1: 0.4 stays 0.4 and 3
        // becomes 1. This happens only after the lock and focus tests have passed, so a refused
        // key leaves C alone.
        const double j = last_value(f, TYPE_DATA3D_366, J);
        set_value(last(f, TYPE_DATACONTROLSEDITOR_343), C, j < 1.0 ? j : 1.0);
    }
}

// A direction lock: the sign of its source value as the tick left it.
void set_lock(Frames *f, Letter source, Letter lock, int sign)
{
    // Each lock is updated by three events, one per sign, and at most one of them writes. With the
    // source at -1 only the call for -1 matches and the lock becomes -1. The call for 0 is what
    // releases the lock once the direction is let go.
    FrameObject *flags = controls(f);
    const double v = value(flags, source);
    if ((sign > 0 && v > 0.0) || (sign < 0 && v < 0.0) || (sign == 0 && v == 0.0))
        set_value(flags, lock, double(sign));
}

// Event 3057 hides every object of these types while the gamepad hint is up. A new keyboard hint
// has to be added here to give way as well.
const int TITLE_KEY_HINTS[] = {TYPE_TITLESPACE_115,  TYPE_TITLEARROWS_114,
                               TYPE_TITLERESTART_116, TYPE_TITLEUNDO_117,
                               TYPE_TITLEESCAPE_118,  TYPE_TITLEFULLSCREEN_119,
                               TYPE_TITLESPACE2_183,  TYPE_TITLESPACE3_184,
                               TYPE_TITLESPACE4_185,  TYPE_TITLESPACE5_186,
                               TYPE_TITLESPACE6_187,  TYPE_TITLESPACE7_188};

// ---- the editor's bindings ---------------------------------------------------

enum EditorInput : uint8_t {
    // The pad and stick kinds read a name from the cell at (x, y); the mouse and wheel kinds
    // ignore the cell.
    E_PAD_ONCE,
    E_PAD_HELD,
    E_STICK,       // (x, y) a stick name; step 0 or 1 for the axis, sign the half
    E_LEFT_ONCE,
    E_LEFT_HELD,
    E_RIGHT_ONCE,
    E_WHEEL_UP,
    E_WHEEL_DOWN,
};

// One bit per test, so a row can combine them freely. All the bits set in a row must hold, and a
// test whose bit is absent is not made.
enum Condition : uint16_t {
    NO_TRANSITION = 1 << 0,
    PAD_ON = 1 << 1,
    // MOD_UP and MOD_DOWN ask for E2's X to be 0 or 1. Event 3071 clears X and event 3072 sets it
    // while its button is held, so both must run before the rows that test it. This lets one
    // button do two things: cell (2, 6) sets E1's W with X at 0 and E3's B with X at 1.
    MOD_UP = 1 << 2,
    MOD_DOWN = 1 << 3,
    MENU_EDITOR = 1 << 4,
    MENU_CURROBJLIST = 1 << 5,
    MENU_OBJLIST = 1 << 6,
    NOT_CURROBJLIST = 1 << 7,
    CTRL_UP = 1 << 8,
    CTRL_DOWN = 1 << 9,
    FOCUS = 1 << 10,
};

// The values index the type list in holder(), so both must stay in the same order.
enum Holder : uint8_t { E1, E2, E3, G5 };

struct Set {
    int8_t holder; // -1 ends the list
    int8_t letter;
    int8_t value;
};

// Rows are picked by position, like the game's, and filled by position too.
struct EditorBinding {
    int16_t event;
    EditorInput input;
    int8_t x, y;
    int8_t axis_step;
    char sign;
    uint16_t conditions;
    // Up to three writes, made in order. A row that uses all three, such as 3104 or 3128, has no
    // END; the loop then stops at the end of the array.
    Set sets[3];
};

// Only the -1 counts. The letter and value are never read, because the loop breaks first.
constexpr Set END = {-1, 0, 0};
constexpr uint16_t NT = NO_TRANSITION, PO = PAD_ON, MU = MOD_UP, MD = MOD_DOWN,
                   ME = MENU_EDITOR, MC = MENU_CURROBJLIST, MO = MENU_OBJLIST,
                   NC = NOT_CURROBJLIST, CU = CTRL_UP, CD = CTRL_DOWN, FO = FOCUS;

// Every binding event of the editor block, in sheet order.
// clang-format off
const EditorBinding EDITOR[] = {
    {3072, E_PAD_HELD, 2, 16, 0, 0, NT | PO | FO, {{E2, X, 1}, END, END}},
    {3073, E_PAD_ONCE, 2, 2, 0, 0, NT | ME | PO | MU | FO, {{E1, Q, 1}, {E2, A, 1}, END}},
    {3074, E_LEFT_ONCE, 0, 0, 0, 0, NT | FO, {{E2, A, 1}, END, END}},
    {3075, E_PAD_HELD, 2, 2, 0, 0, ME | NT | MU | PO | FO, {{E1, M, 1}, {E2, B, 1}, END}},
    {3076, E_LEFT_HELD, 0, 0, 0, 0, NT | CU | FO, {{E2, B, 1}, END, END}},
    {3077, E_PAD_ONCE, 2, 4, 0, 0, NT | MU | PO | FO, {{E1, R, 1}, END, END}},
    {3078, E_PAD_HELD, 2, 4, 0, 0, ME | NT | MU | PO | FO, {{E1, O, 1}, {E2, D, 1}, END}},
    {3079, E_LEFT_HELD, 0, 0, 0, 0, NT | CD | FO, {{E2, D, 1}, END, END}},
    {3080, E_PAD_ONCE, 2, 5, 0, 0, NT | MU | PO | FO, {{E1, S, 1}, END, END}},
    {3081, E_PAD_HELD, 2, 5, 0, 0, NT | MU | PO | FO, {{E1, T, 1}, END, END}},
    {3082, E_PAD_ONCE, 2, 3, 0, 0, ME | NT | MU | PO | FO, {{E1, N, 1}, {E2, C, 1}, END}},
    {3083, E_RIGHT_ONCE, 0, 0, 0, 0, NT | FO, {{E2, C, 1}, END, END}},
    {3084, E_PAD_ONCE, 2, 10, 0, 0, MU | NT | PO | FO, {{E1, U, 1}, {E3, S, 1}, END}},
    {3085, E_PAD_ONCE, 2, 11, 0, 0, MU | NT | PO | FO, {{E1, V, 1}, END, END}},
    {3086, E_PAD_ONCE, 2, 6, 0, 0, MU | NT | PO | FO, {{E1, W, 1}, END, END}},
    {3087, E_PAD_ONCE, 2, 6, 0, 0, MD | NT | PO | FO, {{E3, B, 1}, END, END}},
    {3088, E_PAD_ONCE, 2, 7, 0, 0, MU | NT | PO | FO, {{E1, X, 1}, END, END}},
    {3089, E_PAD_ONCE, 2, 7, 0, 0, MD | NT | ME | PO | FO, {{E3, A, 1}, END, END}},
    {3090, E_WHEEL_UP, 0, 0, 0, 0, FO | NT | CU, {{E1, W, 1}, END, END}},
    {3091, E_WHEEL_DOWN, 0, 0, 0, 0, FO | NT | CU, {{E1, X, 1}, END, END}},
    {3092, E_PAD_ONCE, 2, 13, 0, 0, NT | PO | FO, {{E1, Y, 1}, END, END}},
    {3093, E_PAD_ONCE, 2, 14, 0, 0, NT | PO | FO, {{E1, Z, 1}, END, END}},
    {3094, E_PAD_HELD, 2, 13, 0, 0, NT | PO | FO, {{E2, F, 1}, END, END}},
    {3095, E_PAD_HELD, 2, 14, 0, 0, NT | PO | FO, {{E2, F, -1}, END, END}},
    {3096, E_PAD_ONCE, 2, 8, 0, 0, NT | MU | PO | FO, {{E2, M, 1}, END, END}},
    {3097, E_PAD_ONCE, 2, 8, 0, 0, NT | MD | PO | FO, {{E3, C, 1}, END, END}},
    {3098, E_PAD_ONCE, 2, 9, 0, 0, NT | MU | PO | FO, {{E2, N, 1}, END, END}},
    {3099, E_PAD_ONCE, 2, 9, 0, 0, NT | MD | PO | FO, {{E3, D, 1}, END, END}},
    {3100, E_PAD_ONCE, 2, 22, 0, 0, NT | MD | PO | FO, {{E3, F, 1}, END, END}},
    {3101, E_PAD_ONCE, 2, 23, 0, 0, NT | MD | PO | FO, {{E3, G, 1}, END, END}},
    {3102, E_PAD_ONCE, 2, 24, 0, 0, NT | MD | PO | FO, {{E3, H, 1}, END, END}},
    {3103, E_PAD_ONCE, 2, 25, 0, 0, NT | MD | PO | FO, {{E3, I, 1}, END, END}},
    {3104, E_PAD_ONCE, 2, 12, 0, 0, NT | MD | ME | PO | FO, {{E2, G, 1}, {E1, P, 1}, {G5, V, 1}}},
    {3105, E_PAD_HELD, 2, 12, 0, 0, NT | MD | ME | PO | FO, {{G5, V, 1}, {E3, T, 1}, END}},
    {3106, E_PAD_ONCE, 2, 17, 0, 0, NT | MD | ME | PO | FO, {{E2, Z, 1}, END, END}},
    {3107, E_PAD_ONCE, 2, 19, 0, 0, NT | MD | ME | PO | FO, {{E1, N, -1}, {E2, C, -1}, END}},
    {3108, E_PAD_HELD, 2, 18, 0, 0, NT | MD | ME | PO | FO, {{E2, Y, 1}, END, END}},
    {3109, E_WHEEL_UP, 0, 0, 0, 0, NT | MC | FO, {{E2, G, 1}, {G5, V, 1}, END}},
    {3110, E_WHEEL_DOWN, 0, 0, 0, 0, NT | MC | FO, {{E2, G, 1}, {G5, V, -1}, END}},
    {3111, E_WHEEL_UP, 0, 0, 0, 0, NT | ME | FO | CD, {{E2, G, 1}, {G5, V, 1}, END}},
    {3112, E_WHEEL_DOWN, 0, 0, 0, 0, NT | ME | FO | CD, {{E2, G, 1}, {G5, V, -1}, END}},
    {3113, E_STICK, 2, 0, 0, '+', PO | FO, {{E1, G, 1}, END, END}},
    {3114, E_STICK, 2, 0, 0, '-', PO | FO, {{E1, G, -1}, END, END}},
    {3115, E_STICK, 2, 0, 1, '+', PO | FO, {{E1, H, 1}, END, END}},
    {3116, E_STICK, 2, 0, 1, '-', PO | FO, {{E1, H, -1}, END, END}},
    {3117, E_STICK, 2, 1, 0, '+', PO | FO, {{E1, I, 1}, END, END}},
    {3118, E_STICK, 2, 1, 0, '-', PO | FO, {{E1, I, -1}, END, END}},
    {3119, E_STICK, 2, 1, 1, '+', PO | FO, {{E1, J, 1}, END, END}},
    {3120, E_STICK, 2, 1, 1, '-', PO | FO, {{E1, J, -1}, END, END}},
    {3121, E_PAD_HELD, 2, 15, 0, 0, NT | ME | PO | FO, {{E2, W, 1}, END, END}},
    {3122, E_PAD_ONCE, 3, 14, 0, 0, NT | MD | PO | FO, {{E3, H, 1}, {E3, P, 1}, END}},
    {3123, E_PAD_ONCE, 3, 15, 0, 0, NT | MU | PO | FO, {{E3, Q, 1}, END, END}},
    {3124, E_PAD_ONCE, 3, 16, 0, 0, NT | MU | PO | FO, {{E3, R, 1}, END, END}},
    {3125, E_PAD_ONCE, 3, 4, 0, 0, PO | FO, {{E2, L, 1}, END, END}},
    {3126, E_PAD_ONCE, 3, 7, 0, 0, MC | PO | FO, {{E2, Q, 1}, END, END}},
    {3127, E_PAD_ONCE, 3, 1, 0, 0, MC | PO | FO, {{E2, R, 1}, END, END}},
    {3128, E_PAD_ONCE, 3, 2, 0, 0, MC | PO | FO, {{E2, G, 1}, {G5, V, 1}, {E1, P, 1}}},
    {3129, E_PAD_ONCE, 3, 3, 0, 0, MC | PO | FO, {{E2, I, 1}, END, END}},
    {3130, E_PAD_ONCE, 3, 12, 0, 0, MC | PO | FO, {{E2, H, 1}, END, END}},
    {3131, E_PAD_ONCE, 3, 11, 0, 0, MC | PO | FO, {{E2, J, 1}, END, END}},
    {3132, E_PAD_ONCE, 3, 10, 0, 0, MC | PO | FO, {{E2, K, 1}, END, END}},
    {3133, E_PAD_ONCE, 3, 9, 0, 0, MC | PO | FO, {{E2, V, 1}, END, END}},
    {3134, E_PAD_ONCE, 3, 8, 0, 0, MC | PO | FO, {{E2, T, 1}, END, END}},
    {3135, E_PAD_ONCE, 3, 8, 0, 0, MO | PO | FO, {{E2, T, 1}, END, END}},
    {3136, E_PAD_HELD, 3, 3, 0, 0, MC | PO | FO, {{E2, U, 1}, {E2, D, 1}, END}},
    {3137, E_PAD_HELD, 3, 5, 0, 0, MC | PO | FO, {{E2, E, 1}, END, END}},
    {3138, E_PAD_HELD, 3, 6, 0, 0, MC | PO | FO, {{E2, E, -1}, END, END}},
    {3139, E_STICK, 3, 0, 0, '+', MC | PO | FO, {{E2, O, 1}, END, END}},
    {3140, E_STICK, 3, 0, 0, '-', MC | PO | FO, {{E2, O, -1}, END, END}},
    {3141, E_STICK, 3, 0, 1, '+', MC | PO | FO, {{E2, P, 1}, END, END}},
    {3142, E_STICK, 3, 0, 1, '-', MC | PO | FO, {{E2, P, -1}, END, END}},
    {3143, E_PAD_ONCE, 3, 13, 0, 0, MC | PO | FO, {{E3, E, 1}, END, END}},
    {3144, E_PAD_ONCE, 2, 10, 0, 0, PO | FO, {{E3, L, 1}, END, END}},
    {3145, E_PAD_ONCE, 2, 4, 0, 0, PO | FO, {{E3, K, 1}, END, END}},
    {3146, E_PAD_ONCE, 2, 5, 0, 0, PO | FO, {{E3, J, 1}, END, END}},
    {3147, E_PAD_ONCE, 2, 5, 0, 0, NT | PO | FO, {{E3, M, 1}, END, END}},
    {3148, E_PAD_ONCE, 2, 3, 0, 0, NT | NC | PO | FO, {{E3, N, 1}, END, END}},
    {3149, E_PAD_ONCE, 2, 8, 0, 0, NT | MC | PO | FO, {{E3, N, 1}, END, END}},
};
// clang-format on
constexpr int FIRST_EDITOR = 3072;
// 78 rows, found as event minus 3072. As with the game's table, the count is checked but the order
// is not.
static_assert(sizeof(EDITOR) / sizeof(EDITOR[0]) == 3149 - FIRST_EDITOR + 1,
              "one row per event");

FrameObject *holder(Frames *f, int h)
{
    static const int types[] = {TYPE_DATACONTROLSEDITOR_343, TYPE_DATACONTROLSEDITOR2_344,
                                TYPE_DATACONTROLSEDITOR3_363, TYPE_DATAGENERAL5_348};
    return last(f, types[h]);
}

// An editor stick name: the cell's first character, then its last
// character read as a number (plus 1 for the vertical axis), then the sign.
std::string editor_stick_name(const std::string &text, int step, char sign)
{
    // Only the first and the last character of the cell are used, so the cell has to end in the
    // digit of the horizontal axis. "a2" with step 1 and '-' gives "a3-"; "a12" would be read as
    // axis 2. An empty cell counts as axis 0 and yields a name without its leading letter, such as
    // "0+".
    std::string name = text.empty() ? std::string() : text.substr(0, 1);
    const double n =
        text.empty() ? 0.0 : fast_atof(text.data() + text.size() - 1, text.data() + text.size());
    name += fast_dtoa(n + step);
    name += sign;
    return name;
}

bool editor_input(Frames *f, const EditorBinding &b)
{
    switch (b.input) {
    case E_PAD_ONCE:
        return pad_once(pad_id(cell(f, b.x, b.y)));
    case E_PAD_HELD:
        return pad_held(pad_id(cell(f, b.x, b.y)));
    case E_STICK:
        return pad_held(pad_id(editor_stick_name(cell(f, b.x, b.y), b.axis_step, b.sign)));
    case E_LEFT_ONCE:
        return is_mouse_pressed_once(1);
    case E_LEFT_HELD:
        return is_mouse_pressed(1);
    case E_RIGHT_ONCE:
        return is_mouse_pressed_once(3);
    case E_WHEEL_UP:
        // Only the direction of the wheel matters: a turn of 3 sets the same flag values as a turn
        // of 1.
        return get_mouse_wheel_y() > 0;
    case E_WHEEL_DOWN:
        return get_mouse_wheel_y() < 0;
    }
    return false;
}

bool editor_conditions(Frames *f, uint16_t c)
{
    // Stops the binding while S is anything but 0. The stick rows 3113 to 3120 do not carry this
    // bit and go on working then.
    if ((c & NO_TRANSITION) && last_value(f, TYPE_DATAGENERAL3_225, S) != 0.0)
        return false;
    if ((c & PAD_ON) && !pad_on(f))
        return false;
    if (c & (MOD_UP | MOD_DOWN)) {
        // X is read afresh for each row, so a change made by event 3072 counts in the same tick.
        // The two tests are exact: a value other than 0 or 1 would satisfy neither.
        const double mod = last_value(f, TYPE_DATACONTROLSEDITOR2_344, X);
        if ((c & MOD_UP) && mod != 0.0)
            return false;
        if ((c & MOD_DOWN) && mod != 1.0)
            return false;
    }
    if (c & (MENU_EDITOR | MENU_CURROBJLIST | MENU_OBJLIST | NOT_CURROBJLIST)) {
        // The menu name is fetched only when a row asks about it. The comparisons are exact and
        // case-sensitive.
        const std::string &menu = string(f, TYPE_DATAEDITOR_194, C);
        if ((c & MENU_EDITOR) && menu != "editor")
            return false;
        if ((c & MENU_CURROBJLIST) && menu != "currobjlist")
            return false;
        if ((c & MENU_OBJLIST) && menu != "objlist")
            return false;
        if ((c & NOT_CURROBJLIST) && menu == "currobjlist")
            return false;
    }
    // Left Control splits one mouse input into two actions. A held left button sets E2's B with
    // Control up (3076) and D with it down (3079); the wheel sets E1's W or X with Control up, and
    // with it down, in the "editor" menu, E2's G and G5's V.
    if ((c & CTRL_UP) && is_key_pressed(KEY_LEFT_CTRL))
        return false;
    if ((c & CTRL_DOWN) && !is_key_pressed(KEY_LEFT_CTRL))
        return false;
    // A row without the FOCUS bit passes here; for the others the window is asked last, once the
    // rest has held.
    return !(c & FOCUS) || focus();
}

void run_editor_binding(Frames *f, int event)
{
    // Valid for events 3072 to 3149 only; nothing checks the range.
    const EditorBinding &b = EDITOR[event - FIRST_EDITOR];
    if (!editor_input(f, b) || !editor_conditions(f, b.conditions))
        return;
    for (const Set &s : b.sets) {
        if (s.holder < 0)
            break;
        // Writes to G5 last longer than the others: event 3071 clears flags in E1, E2 and E3 but
        // leaves G5 alone, so V keeps its value past the tick unless other code changes it.
        set_value(holder(f, s.holder), Letter(s.letter), s.value);
    }
}

} // namespace

// ---- game block ----------------------------------------------------------------

void Frames::event_func_3002()
{
    // Must run before the bindings, which only switch flags on; without it a released key would
    // leave its flag set. M, N, O and P are left out on purpose of the list: they are the locks
    // carried over from the last tick, and clearing them would let the second axis through. Q and
    // R are kept as the stick axis numbers.
    FrameObject *flags = controls(this);
    for (Letter l : {B, C, D, E, F, G, H, I, J, K, L, S, T, U})
        set_value(flags, l, 0.0);
    // Event 3062 sets this O again while C is positive. It belongs to the game block, which is why
    // event 3071 skips it.
    set_value(last(this, TYPE_DATACONTROLSEDITOR3_363), O, 0.0);
}

// The number both names the method and picks the table row, so a new event needs a row in GAME and
// an entry in the list below.
#define GAME_BINDING(n)                                                                      \
    void Frames::event_func_##n() { run_game_binding(this, n); }
// clang-format off
GAME_BINDING(3003) GAME_BINDING(3004) GAME_BINDING(3005) GAME_BINDING(3006)
GAME_BINDING(3007) GAME_BINDING(3008) GAME_BINDING(3009) GAME_BINDING(3010)
GAME_BINDING(3011) GAME_BINDING(3012) GAME_BINDING(3013) GAME_BINDING(3014)
GAME_BINDING(3015) GAME_BINDING(3016) GAME_BINDING(3017) GAME_BINDING(3018)
GAME_BINDING(3019) GAME_BINDING(3020) GAME_BINDING(3021) GAME_BINDING(3022)
GAME_BINDING(3023) GAME_BINDING(3024) GAME_BINDING(3025) GAME_BINDING(3026)
GAME_BINDING(3027) GAME_BINDING(3028) GAME_BINDING(3029) GAME_BINDING(3030)
GAME_BINDING(3031) GAME_BINDING(3032) GAME_BINDING(3033) GAME_BINDING(3034)
GAME_BINDING(3035) GAME_BINDING(3036) GAME_BINDING(3037) GAME_BINDING(3038)
GAME_BINDING(3039) GAME_BINDING(3040) GAME_BINDING(3041) GAME_BINDING(3042)
GAME_BINDING(3043) GAME_BINDING(3044) GAME_BINDING(3045) GAME_BINDING(3046)
GAME_BINDING(3047) GAME_BINDING(3048) GAME_BINDING(3049) GAME_BINDING(3050)
GAME_BINDING(3051) GAME_BINDING(3052) GAME_BINDING(3053) GAME_BINDING(3054)
GAME_BINDING(3055) GAME_BINDING(3056)
// clang-format on
#undef GAME_BINDING

// Keyboard hints give way to the gamepad hint while it is shown.
void Frames::event_func_3057()
{
    // The search comes first and the hiding after it, so the keyboard hints are touched only if at
    // least one gamepad hint is visible with A at 1. Nothing here shows them again.
    bool gamepad_hint = false;
    each_alive(
        this, TYPE_TITLEGAMEPADINFO_236,
        [](FrameObject *o) { return val(o, A) == 1.0 && shown(o); },
        [&](FrameObject *) { gamepad_hint = true; });
    if (!gamepad_hint)
        return;
    for (int type : TITLE_KEY_HINTS)
        each(this, type, [](FrameObject *o) { o->set_visible(false); });
}

void Frames::event_func_3058()
{
    // The counterpart of event 3057: a gamepad hint whose A is 0 is hidden itself. Since the two
    // events ask for different values of A, one object cannot satisfy both.
    each_alive(
        this, TYPE_TITLEGAMEPADINFO_236,
        [](FrameObject *o) { return shown(o) && val(o, A) == 0.0; },
        [](FrameObject *o) { o->set_visible(false); });
}

// The locks are set after the bindings so that they act on the next tick. Suppose B is held alone:
// M becomes 1, C is refused on the next tick, N stays 0 and B goes on. When B is released it reads
// 0, M returns to 0, and C is accepted one tick later.
void Frames::event_func_3059() { set_lock(this, B, M, 1); }
void Frames::event_func_3060() { set_lock(this, B, M, -1); }
void Frames::event_func_3061() { set_lock(this, B, M, 0); }

void Frames::event_func_3062()
{
    // The positive case for lock N, written out instead of calling set_lock because it also raises
    // O in the third editor holder. That O is a different value from the lock O in the flags
    // holder.
    if (value(controls(this), C) > 0.0) {
        set_value(controls(this), N, 1.0);
        set_value(last(this, TYPE_DATACONTROLSEDITOR3_363), O, 1.0);
    }
}
void Frames::event_func_3063() { set_lock(this, C, N, -1); }
void Frames::event_func_3064() { set_lock(this, C, N, 0); }
void Frames::event_func_3065() { set_lock(this, K, O, 1); }
void Frames::event_func_3066() { set_lock(this, K, O, -1); }
void Frames::event_func_3067() { set_lock(this, K, O, 0); }
void Frames::event_func_3068() { set_lock(this, L, P, 1); }
void Frames::event_func_3069() { set_lock(this, L, P, -1); }
void Frames::event_func_3070() { set_lock(this, L, P, 0); }

// ---- editor block ----------------------------------------------------------------

void Frames::event_func_3071()
{
    FrameObject *e1 = last(this, TYPE_DATACONTROLSEDITOR_343);
    // A to F, K and L are not cleared here. C among them is written by the game's key bindings and
    // by event 3150, so adding it to the list would wipe their value.
    for (Letter l : {G, H, I, J, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z})
        set_value(e1, l, 0.0);
    FrameObject *e2 = last(this, TYPE_DATACONTROLSEDITOR2_344);
    // Clears the whole alphabet, X included, so the modifier is down only if event 3072 sets it
    // again in this tick. The loop relies on the letters being consecutive numbers.
    for (int l = A; l <= Z; l++)
        set_value(e2, Letter(l), 0.0);
    FrameObject *e3 = last(this, TYPE_DATACONTROLSEDITOR3_363);
    for (int l = A; l <= T; l++)
        if (l != O)
            set_value(e3, Letter(l), 0.0);
}

// Works as GAME_BINDING does, with the row taken from EDITOR.
#define EDITOR_BINDING(n)                                                                    \
    void Frames::event_func_##n() { run_editor_binding(this, n); }
// clang-format off
EDITOR_BINDING(3072) EDITOR_BINDING(3073) EDITOR_BINDING(3074) EDITOR_BINDING(3075)
EDITOR_BINDING(3076) EDITOR_BINDING(3077) EDITOR_BINDING(3078) EDITOR_BINDING(3079)
EDITOR_BINDING(3080) EDITOR_BINDING(3081) EDITOR_BINDING(3082) EDITOR_BINDING(3083)
EDITOR_BINDING(3084) EDITOR_BINDING(3085) EDITOR_BINDING(3086) EDITOR_BINDING(3087)
EDITOR_BINDING(3088) EDITOR_BINDING(3089) EDITOR_BINDING(3090) EDITOR_BINDING(3091)
EDITOR_BINDING(3092) EDITOR_BINDING(3093) EDITOR_BINDING(3094) EDITOR_BINDING(3095)
EDITOR_BINDING(3096) EDITOR_BINDING(3097) EDITOR_BINDING(3098) EDITOR_BINDING(3099)
EDITOR_BINDING(3100) EDITOR_BINDING(3101) EDITOR_BINDING(3102) EDITOR_BINDING(3103)
EDITOR_BINDING(3104) EDITOR_BINDING(3105) EDITOR_BINDING(3106) EDITOR_BINDING(3107)
EDITOR_BINDING(3108) EDITOR_BINDING(3109) EDITOR_BINDING(3110) EDITOR_BINDING(3111)
EDITOR_BINDING(3112) EDITOR_BINDING(3113) EDITOR_BINDING(3114) EDITOR_BINDING(3115)
EDITOR_BINDING(3116) EDITOR_BINDING(3117) EDITOR_BINDING(3118) EDITOR_BINDING(3119)
EDITOR_BINDING(3120) EDITOR_BINDING(3121) EDITOR_BINDING(3122) EDITOR_BINDING(3123)
EDITOR_BINDING(3124) EDITOR_BINDING(3125) EDITOR_BINDING(3126) EDITOR_BINDING(3127)
EDITOR_BINDING(3128) EDITOR_BINDING(3129) EDITOR_BINDING(3130) EDITOR_BINDING(3131)
EDITOR_BINDING(3132) EDITOR_BINDING(3133) EDITOR_BINDING(3134) EDITOR_BINDING(3135)
EDITOR_BINDING(3136) EDITOR_BINDING(3137) EDITOR_BINDING(3138) EDITOR_BINDING(3139)
EDITOR_BINDING(3140) EDITOR_BINDING(3141) EDITOR_BINDING(3142) EDITOR_BINDING(3143)
EDITOR_BINDING(3144) EDITOR_BINDING(3145) EDITOR_BINDING(3146) EDITOR_BINDING(3147)
EDITOR_BINDING(3148) EDITOR_BINDING(3149)
// clang-format on
#undef EDITOR_BINDING

void Frames::event_func_3150()
{
    // Overrides the capped value the key bindings may have written to C: while F is exactly "n", C
    // is 1.
    if (string(this, TYPE_DATAGENERAL_1, F) == "n")
        set_value(last(this, TYPE_DATACONTROLSEDITOR_343), C, 1.0);
}

// A repeating two-second timer; nothing reads it yet.
void Frames::event_func_3151()
{
    // The slot in event_timers, not the length of the period, which is the 2.0f below.
    constexpr int TIMER = 2;
    const float sum = event_timers[TIMER] + GameManager::dt;
    // Subtracting the period instead of restarting at 0 keeps the overshoot, so the timer does not
    // drift: 1.99 plus 0.02 leaves about 0.01. Only one period is taken off per call, so after a
    // very long tick the rest is worked off over the following ones.
    event_timers[TIMER] = sum >= 2.0f ? sum - 2.0f : sum;
}
