// Script file loading: dofile, loadfile and the Lua package searcher open
// their files through fopen_nx, so script paths get the same conversion as
// every other game path, and only a regular file of at most
// SCRIPT_SIZE_CAP bytes is opened, never waiting on a FIFO or a device. Every name a script loads goes through the path
// guard first, so scripts run only files of the game folder (no "..", no
// link anywhere on the way), and an error never quotes a file outside it.
// Scripts get no way to native code: no C library loading, and chunks are
// text only, since the VM does not check bytecode and a forged binary
// chunk can reach any function of the process.
#include "luaext_io.h"

#include "luaext_gate.h"

#include "pathguard.h"
#include "platform.h"
#include "quillog.h"

#include <cstdio>
#include <cstring>
#include <lauxlib.h>
#include <lua.h>
#include <string>

FILE *fopen_nx(const char *path, std::string &why)
{
    std::string converted = convert_path(std::string("./") + path);
    quillog_line("fopen nx: ", converted);
    return platform_open_regular(converted, SCRIPT_SIZE_CAP, why);
}

namespace
{

// Where require looks: the game folder only, whatever LUA_PATH says.
const char GAME_PACKAGE_PATH[] = "./?.lua;./?/init.lua";

// Whether the guard lets a script load the file it names: a file of the
// game folder reached through no link (the guard logs a refusal).
bool loadable(const std::string &name)
{
    std::string joined;
    return guarded_join_without_links("./", name, joined, "script loader");
}

struct FileReader {
    FILE *fp;
    bool first; // the byte in buff[0] was read ahead
    char buff[4096];
};

const char *read_file(lua_State *, void *ud, size_t *size)
{
    FileReader *r = static_cast<FileReader *>(ud);
    if (r->first) {
        r->first = false;
        *size = 1;
        return r->buff;
    }
    if (std::feof(r->fp)) {
        *size = 0;
        return nullptr;
    }
    *size = std::fread(r->buff, 1, sizeof(r->buff), r->fp);
    return *size > 0 ? r->buff : nullptr;
}

// Skips a UTF-8 byte-order mark and a first line starting with '#', as the
// stock loader does; leaves the first byte of the chunk read ahead.
void skip_prefix(FileReader &r)
{
    int c = std::getc(r.fp);
    if (c == 0xEF) {
        if (std::getc(r.fp) == 0xBB && std::getc(r.fp) == 0xBF)
            c = std::getc(r.fp);
        else
            c = EOF;
    }
    if (c == '#') {
        while (c != EOF && c != '\n')
            c = std::getc(r.fp);
        if (c == '\n')
            c = '\n'; // keep the line end so line numbers stay right
    }
    if (c != EOF) {
        r.buff[0] = static_cast<char>(c);
        r.first = true;
    }
}

// Loads a script file; pushes the chunk, or an error message and returns
// non-zero, as luaL_loadfilex does.
int load_file(lua_State *L, const std::string &name, const char *mode)
{
    const char *path = name.c_str();
    FileReader r;
    r.first = false;
    // The whole name, so one cut at a NUL byte is refused, not loaded by its
    // first part.
    if (!loadable(name)) {
        lua_pushfstring(L, "cannot open %s: not a file of the game folder", path);
        return LUA_ERRFILE;
    }
    std::string why;
    r.fp = fopen_nx(path, why);
    if (r.fp == nullptr) {
        quillog_repeat("script loader: cannot open", "script loader: cannot open ", path, ": ",
                       why);
        lua_pushfstring(L, "cannot open %s: %s", path, why.c_str());
        return LUA_ERRFILE;
    }
    skip_prefix(r);
    std::string chunkname = std::string("@") + path;
    int status = lua_gate_load(L, read_file, &r, chunkname.c_str(), mode);
    bool failed = std::ferror(r.fp) != 0;
    std::fclose(r.fp);
    if (failed) {
        lua_pop(L, 1);
        lua_pushfstring(L, "cannot read %s", path);
        return LUA_ERRFILE;
    }
    return status;
}

// Argument arg as a whole string, NUL bytes and all.
std::string string_arg(lua_State *L, int arg)
{
    size_t length;
    const char *s = luaL_checklstring(L, arg, &length);
    return std::string(s, length);
}

int lua_dofile_nx(lua_State *L)
{
    const std::string path = string_arg(L, 1);
    lua_settop(L, 1);
    if (load_file(L, path, "t") != LUA_OK)
        return lua_error(L);
    lua_gate_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

int lua_loadfile_nx(lua_State *L)
{
    const std::string path = string_arg(L, 1);
    luaL_optstring(L, 2, nullptr); // checked as before; text is the only mode taken
    int env = lua_isnone(L, 3) ? 0 : 3;
    if (load_file(L, path, "t") == LUA_OK) {
        if (env != 0) {
            lua_pushvalue(L, env);
            if (lua_setupvalue(L, -2, 1) == nullptr)
                lua_pop(L, 1);
        }
        return 1;
    }
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

bool readable(const std::string &path)
{
    if (!loadable(path))
        return false;
    std::string why;
    FILE *fp = fopen_nx(path.c_str(), why);
    if (fp == nullptr)
        return false;
    std::fclose(fp);
    return true;
}

// The first readable file the templates give for name (each "?" replaced
// by name with every sep turned into rep), as package.searchpath finds it;
// else false, with the names tried in tried.
bool search_path(const std::string &name, const std::string &templates, const char *sep,
                 const char *rep, std::string &found, std::string &tried)
{
    std::string modname = name;
    const std::string from = sep, to = rep;
    if (!from.empty())
        for (size_t at = modname.find(from); at != std::string::npos;
             at = modname.find(from, at + to.size()))
            modname.replace(at, from.size(), to);
    size_t start = 0;
    while (start <= templates.size()) {
        size_t end = templates.find(';', start);
        if (end == std::string::npos)
            end = templates.size();
        std::string candidate = templates.substr(start, end - start);
        start = end + 1;
        if (candidate.empty())
            continue;
        for (size_t q = candidate.find('?'); q != std::string::npos;
             q = candidate.find('?', q + modname.size()))
            candidate.replace(q, 1, modname);
        if (readable(candidate)) {
            found = candidate;
            return true;
        }
        tried += "\n\tno file '" + candidate + "'";
    }
    return false;
}

// The Lua-file searcher of package.searchers over package.path.
int lua_searcher_nx(lua_State *L)
{
    const std::string name = string_arg(L, 1);
    // package.path as the scripts set it: package may have a metatable.
    lua_gate_getfield(L, lua_upvalueindex(1), "path");
    size_t length;
    const char *path = lua_tolstring(L, -1, &length);
    if (path == nullptr)
        return luaL_error(L, "'package.path' must be a string");
    const std::string templates(path, length);
    lua_pop(L, 1);
    std::string found, tried;
    if (!search_path(name, templates, ".", LUA_DIRSEP, found, tried)) {
        lua_pushstring(L, tried.c_str());
        return 1;
    }
    if (load_file(L, found, "t") != LUA_OK)
        return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name.c_str(),
                          found.c_str(), lua_tostring(L, -1));
    lua_pushstring(L, found.c_str());
    return 2;
}

// package.searchpath, whose readability test goes through the guard too.
int lua_searchpath_nx(lua_State *L)
{
    const std::string name = string_arg(L, 1);
    const std::string path = string_arg(L, 2);
    const char *sep = luaL_optstring(L, 3, ".");
    const char *rep = luaL_optstring(L, 4, LUA_DIRSEP);
    std::string found, tried;
    if (search_path(name, path, sep, rep, found, tried)) {
        lua_pushstring(L, found.c_str());
        return 1;
    }
    lua_pushnil(L);
    lua_pushstring(L, tried.c_str());
    return 2;
}

// Slot that keeps the piece a reader function returned from collection.
const int READER_SLOT = 5;

const char *read_function(lua_State *L, void *, size_t *size)
{
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_gate_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(L, -1))
        luaL_error(L, "reader function must return a string");
    lua_replace(L, READER_SLOT);
    return lua_tolstring(L, READER_SLOT, size);
}

// The base library's load, built here with text chunks only (whatever mode
// is asked for) rather than wrapping the original: a wrapper would keep the
// original where scripts can reach it (as an upvalue, say), and the
// original takes binary chunks.
int lua_load_text(lua_State *L)
{
    size_t length;
    const char *text = lua_tolstring(L, 1, &length);
    luaL_optstring(L, 3, nullptr); // checked as before; text is the only mode taken
    int env = lua_isnone(L, 4) ? 0 : 4;
    int status;
    if (text != nullptr) {
        const char *chunkname = luaL_optstring(L, 2, text);
        status = lua_gate_loadbuffer(L, text, length, chunkname, "t");
    } else {
        const char *chunkname = luaL_optstring(L, 2, "=(load)");
        luaL_checktype(L, 1, LUA_TFUNCTION);
        lua_settop(L, READER_SLOT);
        status = lua_gate_load(L, read_function, nullptr, chunkname, "t");
    }
    if (status != LUA_OK) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    if (env != 0) {
        lua_pushvalue(L, env);
        if (lua_setupvalue(L, -2, 1) == nullptr)
            lua_pop(L, 1);
    }
    return 1;
}

} // namespace

void lua_install_file_loaders(lua_State *L)
{
    lua_pushcfunction(L, lua_dofile_nx);
    lua_raw_setglobal(L, "dofile");
    lua_pushcfunction(L, lua_loadfile_nx);
    lua_raw_setglobal(L, "loadfile");
    lua_pushcfunction(L, lua_load_text);
    lua_raw_setglobal(L, "load");
    lua_raw_getglobal(L, "package");
    lua_pushstring(L, GAME_PACKAGE_PATH);
    lua_raw_setfield(L, -2, "path");
    lua_pushcfunction(L, lua_searchpath_nx);
    lua_raw_setfield(L, -2, "searchpath");
    // C libraries: package.loadlib opens any shared object, io and os
    // included; the C searchers do the same through package.cpath.
    lua_pushnil(L);
    lua_raw_setfield(L, -2, "loadlib");
    lua_pushnil(L);
    lua_raw_setfield(L, -2, "cpath");
    lua_raw_getfield(L, -1, "searchers");
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, lua_searcher_nx, 1);
    lua_rawseti(L, -2, 2);
    // Only the preload table and the Lua-file searcher stay.
    for (lua_Integer i = lua_Integer(lua_rawlen(L, -1)); i > 2; i--) {
        lua_pushnil(L);
        lua_rawseti(L, -2, i);
    }
    lua_pop(L, 2);
}

void lua_restrict_debug_library(lua_State *L)
{
    // Only what reads the stack stays: the rest reaches upvalues, locals,
    // the registry and metatables, and with them values scripts must not
    // hold (the state's internals, the light userdata of the proxies) or
    // replace.
    const char *kept[] = {"getinfo", "traceback"};
    lua_raw_getglobal(L, "debug");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_newtable(L);
    for (const char *name : kept) {
        lua_raw_getfield(L, -2, name);
        lua_raw_setfield(L, -2, name);
    }
    // Emptied in place, so package.loaded.debug, the same table, is too.
    lua_pushnil(L);
    while (lua_next(L, -3) != 0) {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_pushnil(L);
        lua_rawset(L, -5);
    }
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -5);
    }
    lua_pop(L, 2);
}
