// The file opener of script loading and the loaders built on it.
#ifndef QUILLRUN_LUAEXT_IO_H
#define QUILLRUN_LUAEXT_IO_H

#include <cstdint>
#include <cstdio>
#include <string>

struct lua_State;

// The largest script file that is loaded: far above the game's largest
// script (27 KB), far below the scripts' memory.
constexpr uint64_t SCRIPT_SIZE_CAP = 16u << 20;

// Opens "./" + path after the path conversion for reading, logging the
// converted path: a regular file of at most SCRIPT_SIZE_CAP bytes only,
// without waiting on a FIFO or a device; else null with why set.
FILE *fopen_nx(const char *path, std::string &why);

// Replaces dofile, loadfile, package.searchpath and the Lua-file package
// searcher with ones that take only names the path guard lets through (files
// of the game folder, no link on the way), open them through fopen_nx and
// load text chunks only; load takes text only too. package.path names the
// game folder only. Removes package.loadlib, package.cpath and the C
// searchers.
void lua_install_file_loaders(lua_State *L);
// Leaves the debug library only getinfo and traceback.
void lua_restrict_debug_library(lua_State *L);

#endif
