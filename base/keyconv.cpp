#include "keyconv.h"

#include "stringcommon.h"

#include <cstdint>
#include <string_view>

namespace
{

// Which directions of the lookup a row serves.
enum KeyUse : unsigned char {
    NAME_TO_CODE = 1,
    CODE_TO_NAME = 2,
    BOTH = NAME_TO_CODE | CODE_TO_NAME
};

struct KeyName {
    std::string_view name;
    int code;
    KeyUse use;
};

// SDL's 0x40000000 + scan code values.
constexpr int SC = 0x40000000;

// The names of the keys. A name that only leads to a code (NAME_TO_CODE)
// shares that code with the canonical name; the keypad Enter key only gets a
// name.
constexpr KeyName KEY_NAMES[] = {
    {"Mouse Left", 1, BOTH},
    {"Mouse Middle", 2, BOTH},
    {"Mouse Right", 3, BOTH},
    {"Mouse X1", 4, BOTH},
    {"Mouse X2", 5, BOTH},
    {"Backspace", 8, BOTH},
    {"Tab", 9, BOTH},
    {"Return", 13, BOTH},
    {"Escape", 27, BOTH},
    {"Space", 32, BOTH},
    {"Delete", 127, BOTH},
    {"0", '0', BOTH},
    {"1", '1', BOTH},
    {"2", '2', BOTH},
    {"3", '3', BOTH},
    {"4", '4', BOTH},
    {"5", '5', BOTH},
    {"6", '6', BOTH},
    {"7", '7', BOTH},
    {"8", '8', BOTH},
    {"9", '9', BOTH},
    {"A", 'a', BOTH},
    {"B", 'b', BOTH},
    {"C", 'c', BOTH},
    {"D", 'd', BOTH},
    {"E", 'e', BOTH},
    {"F", 'f', BOTH},
    {"G", 'g', BOTH},
    {"H", 'h', BOTH},
    {"I", 'i', BOTH},
    {"J", 'j', BOTH},
    {"K", 'k', BOTH},
    {"L", 'l', BOTH},
    {"M", 'm', BOTH},
    {"N", 'n', BOTH},
    {"O", 'o', BOTH},
    {"P", 'p', BOTH},
    {"Q", 'q', BOTH},
    {"R", 'r', BOTH},
    {"S", 's', BOTH},
    {"T", 't', BOTH},
    {"U", 'u', BOTH},
    {"V", 'v', BOTH},
    {"W", 'w', BOTH},
    {"X", 'x', BOTH},
    {"Y", 'y', BOTH},
    {"Z", 'z', BOTH},
    {";", 59, BOTH},
    {"=", 61, BOTH},
    {",", 44, BOTH},
    {"-", 45, BOTH},
    {".", 46, BOTH},
    {"/", 47, BOTH},
    {"[", 91, BOTH},
    {"]", 93, BOTH},
    {"\\", 92, BOTH},
    {"#", 39, BOTH}, // the apostrophe key, labelled # on UK keyboards
    {"'", 96, NAME_TO_CODE},
    {"`", 96, BOTH},
    {"Capslock", SC + 0x39, BOTH},
    {"F1", SC + 0x3A, BOTH},
    {"F2", SC + 0x3B, BOTH},
    {"F3", SC + 0x3C, BOTH},
    {"F4", SC + 0x3D, BOTH},
    {"F5", SC + 0x3E, BOTH},
    {"F6", SC + 0x3F, BOTH},
    {"F7", SC + 0x40, BOTH},
    {"F8", SC + 0x41, BOTH},
    {"F9", SC + 0x42, BOTH},
    {"F10", SC + 0x43, BOTH},
    {"F11", SC + 0x44, BOTH},
    {"F12", SC + 0x45, BOTH},
    {"Scrollock", SC + 0x47, BOTH},
    {"Break", SC + 0x48, BOTH},
    {"Insert", SC + 0x49, BOTH},
    {"Home", SC + 0x4A, BOTH},
    {"Page up", SC + 0x4B, BOTH},
    {"End", SC + 0x4D, BOTH},
    {"Page down", SC + 0x4E, BOTH},
    {"Right", SC + 0x4F, BOTH},
    {"Left", SC + 0x50, BOTH},
    {"Down", SC + 0x51, BOTH},
    {"Up", SC + 0x52, BOTH},
    {"Numlock", SC + 0x53, BOTH},
    {"/ numeric", SC + 0x54, BOTH},
    {"* numeric", SC + 0x55, BOTH},
    {"- numeric", SC + 0x56, BOTH},
    {"+ numeric", SC + 0x57, BOTH},
    {"Return", SC + 0x58, CODE_TO_NAME}, // keypad Enter
    {"1 numeric", SC + 0x59, BOTH},
    {"2 numeric", SC + 0x5A, BOTH},
    {"3 numeric", SC + 0x5B, BOTH},
    {"4 numeric", SC + 0x5C, BOTH},
    {"5 numeric", SC + 0x5D, BOTH},
    {"6 numeric", SC + 0x5E, BOTH},
    {"7 numeric", SC + 0x5F, BOTH},
    {"8 numeric", SC + 0x60, BOTH},
    {"9 numeric", SC + 0x61, BOTH},
    {"0 numeric", SC + 0x62, BOTH},
    {". numeric", SC + 0xDC, BOTH}, // the keypad decimal key
    {"F13", SC + 0x68, BOTH},
    {"F14", SC + 0x69, BOTH},
    {"F15", SC + 0x6A, BOTH},
    {"F16", SC + 0x6B, BOTH},
    {"F17", SC + 0x6C, BOTH},
    {"F18", SC + 0x6D, BOTH},
    {"F19", SC + 0x6E, BOTH},
    {"F20", SC + 0x6F, BOTH},
    {"F21", SC + 0x70, BOTH},
    {"F22", SC + 0x71, BOTH},
    {"F23", SC + 0x72, BOTH},
    {"F24", SC + 0x73, BOTH},
    {"Menu", SC + 0x76, BOTH},
    {"Clear", SC + 0x9C, BOTH},
    {"Control Left", SC + 0xE0, BOTH},
    {"Control", SC + 0xE0, NAME_TO_CODE},
    {"Shift Left", SC + 0xE1, BOTH},
    {"Shift", SC + 0xE1, NAME_TO_CODE},
    {"Alt Left", SC + 0xE2, BOTH},
    {"Alt", SC + 0xE2, NAME_TO_CODE},
    {"Left Window", SC + 0xE3, BOTH},
    {"Control Right", SC + 0xE4, BOTH},
    {"Shift Right", SC + 0xE5, BOTH},
    {"Alt Right", SC + 0xE6, BOTH},
    {"Right Window", SC + 0xE7, BOTH},
};
constexpr int KEY_NAME_ROWS = int(sizeof(KEY_NAMES) / sizeof(KEY_NAMES[0]));
static_assert(KEY_NAME_ROWS < 255, "row indices are bytes, 255 marks none");

constexpr int count_names()
{
    int n = 0;
    for (const KeyName &k : KEY_NAMES)
        n += (k.use & NAME_TO_CODE) ? 1 : 0;
    return n;
}
static_assert(count_names() == 124, "the key-name table has 124 names");

// Perfect hash of the names: length, first, second and last byte packed
// into a word, scrambled by one multiplication; the top 9 bits pick the
// slot. The multiplier was searched so that no two names share a slot, and
// the name in the slot is still compared, so any other text gives -1.
constexpr uint32_t NAME_HASH_MULTIPLIER = 0x8908eea1u;
constexpr int NAME_SLOT_BITS = 9;
constexpr int NAME_SLOTS = 1 << NAME_SLOT_BITS;
constexpr unsigned char NO_ROW = 255;

constexpr unsigned name_slot(std::string_view name)
{
    size_t n = name.size();
    uint32_t key = uint32_t(n & 0xFF) | uint32_t((unsigned char)name[0]) << 8 |
                   uint32_t(n > 1 ? (unsigned char)name[1] : 0) << 16 |
                   uint32_t((unsigned char)name[n - 1]) << 24;
    return uint32_t(key * NAME_HASH_MULTIPLIER) >> (32 - NAME_SLOT_BITS);
}

// Code-to-name rows for the two code ranges that have names: 0..127 and
// 0x40000000..0x400000FF.
constexpr int CODE_RANGE = 256;

struct KeyTables {
    unsigned char by_slot[NAME_SLOTS];
    unsigned char by_low_code[CODE_RANGE];
    unsigned char by_sc_code[CODE_RANGE];
    int clashes;
};

constexpr KeyTables make_key_tables()
{
    KeyTables t{};
    for (int i = 0; i < NAME_SLOTS; ++i)
        t.by_slot[i] = NO_ROW;
    for (int i = 0; i < CODE_RANGE; ++i) {
        t.by_low_code[i] = NO_ROW;
        t.by_sc_code[i] = NO_ROW;
    }
    for (int row = 0; row < KEY_NAME_ROWS; ++row) {
        const KeyName &k = KEY_NAMES[row];
        if (k.use & NAME_TO_CODE) {
            unsigned char &slot = t.by_slot[name_slot(k.name)];
            if (slot != NO_ROW)
                ++t.clashes;
            slot = (unsigned char)row;
        }
        if (k.use & CODE_TO_NAME) {
            unsigned char *slot = nullptr;
            if (k.code >= 0 && k.code < CODE_RANGE)
                slot = &t.by_low_code[k.code];
            else if (k.code >= SC && k.code < SC + CODE_RANGE)
                slot = &t.by_sc_code[k.code - SC];
            if (slot == nullptr || *slot != NO_ROW)
                ++t.clashes;
            else
                *slot = (unsigned char)row;
        }
    }
    return t;
}

constexpr KeyTables KEY_TABLES = make_key_tables();
static_assert(KEY_TABLES.clashes == 0,
              "two names share a hash slot or a code has two canonical names");

// The names as texts, made once.
const std::string &key_name_text(int row)
{
    static const std::string *texts = [] {
        static std::string t[KEY_NAME_ROWS];
        for (int i = 0; i < KEY_NAME_ROWS; ++i)
            t[i] = std::string(KEY_NAMES[i].name);
        return t;
    }();
    return texts[row];
}

int key_name_row(int code)
{
    if (code >= 0 && code < CODE_RANGE)
        return KEY_TABLES.by_low_code[code];
    if (code >= SC && code < SC + CODE_RANGE)
        return KEY_TABLES.by_sc_code[code - SC];
    return NO_ROW;
}

// ---- virtual keys ----------------------------------------------------------

constexpr int VK_TABLE_SIZE = 226;
constexpr int VK_NAME_BIT = 0x100;

struct VirtualKey {
    int vk;
    int code;
};

// The standard Windows virtual-key numbers of the keys above. Where one key
// has a generic and a left-hand number (shift, control, alt) the generic one
// comes first and is the one a key code maps to.
constexpr VirtualKey VIRTUAL_KEYS[] = {
    {0x01, 1},         // left button
    {0x02, 3},         // right button
    {0x04, 2},         // middle button
    {0x05, 4},         // first extra button
    {0x06, 5},         // second extra button
    {0x08, 8},         // backspace
    {0x09, 9},         // tab
    {0x0C, SC + 0x9C}, // clear
    {0x0D, 13},        // return
    {0x10, SC + 0xE1}, // shift
    {0x11, SC + 0xE0}, // control
    {0x12, SC + 0xE2}, // alt
    {0x13, SC + 0x48}, // pause
    {0x14, SC + 0x39}, // caps lock
    {0x1B, 27},        // escape
    {0x20, 32},        // space
    {0x21, SC + 0x4B}, // page up
    {0x22, SC + 0x4E}, // page down
    {0x23, SC + 0x4D}, // end
    {0x24, SC + 0x4A}, // home
    {0x25, SC + 0x50}, // left
    {0x26, SC + 0x52}, // up
    {0x27, SC + 0x4F}, // right
    {0x28, SC + 0x51}, // down
    {0x29, SC + 0x77}, // select
    {0x2B, SC + 0x74}, // execute
    {0x2C, SC + 0x46}, // print screen
    {0x2D, SC + 0x49}, // insert
    {0x2E, 127},       // delete
    {0x2F, SC + 0x75}, // help
    {0x30, '0'},       {0x31, '1'},       {0x32, '2'},
    {0x33, '3'},       {0x34, '4'},       {0x35, '5'},
    {0x36, '6'},       {0x37, '7'},       {0x38, '8'},
    {0x39, '9'},       {0x41, 'a'},       {0x42, 'b'},
    {0x43, 'c'},       {0x44, 'd'},       {0x45, 'e'},
    {0x46, 'f'},       {0x47, 'g'},       {0x48, 'h'},
    {0x49, 'i'},       {0x4A, 'j'},       {0x4B, 'k'},
    {0x4C, 'l'},       {0x4D, 'm'},       {0x4E, 'n'},
    {0x4F, 'o'},       {0x50, 'p'},       {0x51, 'q'},
    {0x52, 'r'},       {0x53, 's'},       {0x54, 't'},
    {0x55, 'u'},       {0x56, 'v'},       {0x57, 'w'},
    {0x58, 'x'},       {0x59, 'y'},       {0x5A, 'z'},
    {0x5B, SC + 0xE3}, // left window
    {0x5C, SC + 0xE7}, // right window
    {0x5D, SC + 0x76}, // application (menu) key
    {0x60, SC + 0x62}, // keypad 0
    {0x61, SC + 0x59}, // keypad 1 to 9
    {0x62, SC + 0x5A}, {0x63, SC + 0x5B}, {0x64, SC + 0x5C},
    {0x65, SC + 0x5D}, {0x66, SC + 0x5E}, {0x67, SC + 0x5F},
    {0x68, SC + 0x60}, {0x69, SC + 0x61}, {0x6A, SC + 0x55}, // keypad *
    {0x6B, SC + 0x57},                                       // keypad +
    {0x6D, SC + 0x56},                                       // keypad -
    {0x6E, SC + 0xDC},                                       // keypad decimal
    {0x6F, SC + 0x54},                                       // keypad /
    {0x70, SC + 0x3A},                                       // F1 to F12
    {0x71, SC + 0x3B}, {0x72, SC + 0x3C}, {0x73, SC + 0x3D},
    {0x74, SC + 0x3E}, {0x75, SC + 0x3F}, {0x76, SC + 0x40},
    {0x77, SC + 0x41}, {0x78, SC + 0x42}, {0x79, SC + 0x43},
    {0x7A, SC + 0x44}, {0x7B, SC + 0x45}, {0x7C, SC + 0x68}, // F13 to F24
    {0x7D, SC + 0x69}, {0x7E, SC + 0x6A}, {0x7F, SC + 0x6B},
    {0x80, SC + 0x6C}, {0x81, SC + 0x6D}, {0x82, SC + 0x6E},
    {0x83, SC + 0x6F}, {0x84, SC + 0x70}, {0x85, SC + 0x71},
    {0x86, SC + 0x72}, {0x87, SC + 0x73}, {0x90, SC + 0x53}, // num lock
    {0x91, SC + 0x47},                                       // scroll lock
    {0xA0, SC + 0xE1},                                       // left shift
    {0xA1, SC + 0xE5},                                       // right shift
    {0xA2, SC + 0xE0},                                       // left control
    {0xA3, SC + 0xE4},                                       // right control
    {0xA4, SC + 0xE2},                                       // left alt
    {0xA5, SC + 0xE6},                                       // right alt
    {0xBA, 59},                                              // ;
    {0xBB, 61},                                              // =
    {0xBC, 44},                                              // ,
    {0xBD, 45},                                              // -
    {0xBE, 46},                                              // .
    {0xBF, 47},                                              // /
    {0xC0, 96},                                              // `
    {0xDB, 91},                                              // [
    {0xDC, 92},                                              // backslash
    {0xDD, 93},                                              // ]
    {0xDE, 39},                                              // apostrophe (#)
};

struct VkTable {
    int code[VK_TABLE_SIZE]; // -1: no key
    int bad_rows;
};

constexpr VkTable make_vk_table()
{
    VkTable t{};
    for (int i = 0; i < VK_TABLE_SIZE; ++i)
        t.code[i] = -1;
    int last = 0;
    for (const VirtualKey &v : VIRTUAL_KEYS) {
        if (v.vk <= last || v.vk >= VK_TABLE_SIZE || v.code < 0)
            ++t.bad_rows;
        else
            t.code[v.vk] = v.code;
        last = v.vk;
    }
    return t;
}

constexpr VkTable VK_TABLE = make_vk_table();
static_assert(VK_TABLE.bad_rows == 0, "virtual keys must be ascending, 1..225");

} // namespace

int translate_string_to_key(const std::string &name)
{
    if (name.empty())
        return -1;
    std::string_view text(name);
    unsigned char row = KEY_TABLES.by_slot[name_slot(text)];
    if (row == NO_ROW || KEY_NAMES[row].name != text)
        return -1;
    return KEY_NAMES[row].code;
}

std::string translate_key_to_string(int code)
{
    int row = key_name_row(code);
    if (row != NO_ROW)
        return key_name_text(row);
    return "K " + fast_itoa(code);
}

int translate_key_to_vk(int code)
{
    for (int vk = 1; vk < VK_TABLE_SIZE; ++vk) {
        if (VK_TABLE.code[vk] != -1 && VK_TABLE.code[vk] == code)
            return vk;
    }
    return code | VK_NAME_BIT;
}

int translate_vk_to_key(int vk)
{
    if (vk <= 0)
        return 0;
    if (vk & VK_NAME_BIT)
        return vk & ~VK_NAME_BIT;
    if (vk >= VK_TABLE_SIZE)
        return -1;
    return VK_TABLE.code[vk];
}

std::string translate_vk_to_string(int vk)
{
    if (vk <= 0)
        return "Invalid";
    if (vk < VK_TABLE_SIZE && VK_TABLE.code[vk] != -1) {
        int row = key_name_row(VK_TABLE.code[vk]);
        if (row != NO_ROW)
            return key_name_text(row);
    }
    return "VK " + fast_itoa(vk);
}
