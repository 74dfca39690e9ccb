// Key codes and their names. A key code is an SDL2 key code (printable keys
// by their ASCII code, letters lower-case, other keys 0x40000000 + scan
// code); 1 to 5 are the mouse buttons (left, middle, right, first and second
// extra) in the same number space. The values are plain ints here so that
// this module needs no SDL header.
#ifndef QUILLRUN_KEYCONV_H
#define QUILLRUN_KEYCONV_H

#include <string>

// The code of one of the 124 key names ("Space", "Page up", "Shift", ...);
// -1 for the empty text and for any text that is not a key name.
int translate_string_to_key(const std::string &name);

// The name of a key code; "K " and the code in decimal for a code without a
// name. Several names share a code; this gives the canonical one ("`" for
// 96, "Shift Left" for the left shift key), and the keypad Enter key gives
// "Return".
std::string translate_key_to_string(int code);

// Windows virtual-key layer of the runtime; the game itself does not use it.
// A key without a virtual-key number maps to its code with bit 0x100 set,
// and such a number maps back to the code.
int translate_key_to_vk(int code);
// 0 for 0 or less, -1 for a number outside the table or without a key.
int translate_vk_to_key(int vk);
// The key name of a virtual-key number; "Invalid" for 0 or less, "VK " and
// the number for a number without a name.
std::string translate_vk_to_string(int vk);

#endif
