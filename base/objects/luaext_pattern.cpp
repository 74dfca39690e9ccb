#include "luaext_pattern.h"

#include "luaext_gate.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <lauxlib.h>
#include <lua.h>

namespace
{

// ---------------------------------------------------------------------------
// The charge. Work is counted in units of 1/UNITS_PER_INSTRUCTION of a VM
// instruction and handed to the budget once it comes to CHARGE_EVERY
// instructions, so a script making many small calls pays for them in sum
// without a call of the budget for each. The rates are what each kind of
// work took against the VM on a loaded test machine, where a plain loop
// runs an instruction in about 3 ns, so the budget stops a script at about
// the same time whatever it spends it on.
const uint64_t UNITS_PER_INSTRUCTION = 64;
// One try of a pattern item, or one backtrack: 3 to 5 ns.
const uint64_t STEP_UNITS = 64;
// A byte read by memchr or memcmp.
const uint64_t SCAN_BYTE_UNITS = 2;
// A byte searched for a text of two bytes or more (memmem at its worst).
const uint64_t SEARCH_BYTE_UNITS = 32;
// A byte of a loop in C (a set, %b, tonumber, toupper, %q).
const uint64_t LOOP_BYTE_UNITS = 16;
// A byte of a new string: written, often to fresh pages, and for a long
// result copied once more from the buffer (5 to 10 ns in a long one).
const uint64_t MADE_BYTE_UNITS = 64;
// A value pushed on the stack or moved through a table.
const uint64_t VALUE_UNITS = 128;
// A value table.concat reads, converts and adds (about 30 ns).
const uint64_t CONCAT_VALUE_UNITS = 512;
// One of the n log2 n comparisons and moves of table.sort.
const uint64_t SORT_UNITS = 256;
// A KiB of the heap a full collection walks (about 0.2 us in a heap of
// small tables).
const uint64_t GC_KIB_UNITS = 4096;
const uint64_t CHARGE_EVERY = 1024 * UNITS_PER_INSTRUCTION;
// Far past any budget; keeps the sums the budget adds from wrapping.
const uint64_t MAX_CHARGE = uint64_t(1) << 40;

void (*charge_budget)(uint64_t) = nullptr;
uint64_t pending_units = 0;

uint64_t add_sat(uint64_t a, uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

uint64_t mul_sat(uint64_t a, uint64_t b)
{
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

void flush_charge()
{
    const uint64_t n = pending_units / UNITS_PER_INSTRUCTION;
    pending_units -= n * UNITS_PER_INSTRUCTION;
    // May raise the stop in the script.
    charge_budget(n < MAX_CHARGE ? n : MAX_CHARGE);
}

inline void spend(uint64_t units)
{
    pending_units = add_sat(pending_units, units);
    if (pending_units >= CHARGE_EVERY)
        flush_charge();
}

inline void spend_scan(uint64_t bytes)
{
    spend(mul_sat(bytes, SCAN_BYTE_UNITS));
}

inline void spend_loop(uint64_t bytes)
{
    spend(mul_sat(bytes, LOOP_BYTE_UNITS));
}

inline void spend_made(uint64_t bytes)
{
    spend(mul_sat(bytes, MADE_BYTE_UNITS));
}

inline int uchar(char c)
{
    return static_cast<unsigned char>(c);
}

// ---------------------------------------------------------------------------
// The matcher: Lua 5.3's patterns, by backtracking as the reference manual
// describes them. It recurses where a choice may have to be undone (an
// optional or repeated item, a capture), so deep patterns fail with "pattern
// too complex" at the same depth as Lua's own; every step is charged.

const char ESC = '%';
const int MAX_CAPTURES = 32;
const int MAX_DEPTH = 200;
const ptrdiff_t CAP_OPEN = -1;
const ptrdiff_t CAP_POSITION = -2;

struct Capture {
    const char *start;
    ptrdiff_t len; // or CAP_OPEN, CAP_POSITION
};

// Plain data only: a gmatch iterator keeps one in a userdata.
struct Matcher {
    lua_State *L;
    const char *subject;
    const char *subject_end;
    const char *pattern_end;
    int depth_left;
    int level;
    Capture capture[MAX_CAPTURES];

    void start(lua_State *state, const char *s, size_t ls, const char *p, size_t lp)
    {
        L = state;
        subject = s;
        subject_end = s + ls;
        pattern_end = p + lp;
        restart();
    }
    void restart()
    {
        depth_left = MAX_DEPTH;
        level = 0;
    }
};

bool in_class(int c, int cl)
{
    bool in;
    switch (std::tolower(cl)) {
    case 'a':
        in = std::isalpha(c) != 0;
        break;
    case 'c':
        in = std::iscntrl(c) != 0;
        break;
    case 'd':
        in = std::isdigit(c) != 0;
        break;
    case 'g':
        in = std::isgraph(c) != 0;
        break;
    case 'l':
        in = std::islower(c) != 0;
        break;
    case 'p':
        in = std::ispunct(c) != 0;
        break;
    case 's':
        in = std::isspace(c) != 0;
        break;
    case 'u':
        in = std::isupper(c) != 0;
        break;
    case 'w':
        in = std::isalnum(c) != 0;
        break;
    case 'x':
        in = std::isxdigit(c) != 0;
        break;
    case 'z':
        in = c == 0;
        break; // kept by 5.3, and the sample's scripts use it
    default:
        return cl == c;
    }
    return std::isupper(cl) ? !in : in;
}

// One past the single-character item at p: "%x", a set "[...]" or one
// character. Lua strings end in a zero byte, so *pattern_end can be read.
const char *item_end(Matcher &m, const char *p)
{
    const char c = *p++;
    if (c == ESC) {
        if (p >= m.pattern_end)
            luaL_error(m.L, "malformed pattern (ends with '%%')");
        return p + 1;
    }
    if (c != '[')
        return p;
    const char *first = p;
    if (*p == '^')
        p++;
    // The first character of a set is a member even when it is ']'.
    do {
        if (p >= m.pattern_end)
            luaL_error(m.L, "malformed pattern (missing ']')");
        if (*p++ == ESC && p < m.pattern_end)
            p++;
    } while (*p != ']');
    spend_loop(uint64_t(p - first));
    return p + 1;
}

// Whether c is in the set that runs from p ('[') to last (']').
bool in_set(int c, const char *p, const char *last)
{
    spend_loop(uint64_t(last - p));
    bool in = true;
    if (p[1] == '^') {
        in = false;
        p++;
    }
    while (++p < last) {
        if (*p == ESC) {
            p++;
            if (in_class(c, uchar(*p)))
                return in;
        } else if (p[1] == '-' && p + 2 < last) {
            if (uchar(p[0]) <= c && c <= uchar(p[2]))
                return in;
            p += 2;
        } else if (uchar(*p) == c) {
            return in;
        }
    }
    return !in;
}

// Whether the item from p to ep matches the character at s.
bool item_matches(const Matcher &m, const char *s, const char *p, const char *ep)
{
    if (s >= m.subject_end)
        return false;
    const int c = uchar(*s);
    switch (*p) {
    case '.':
        return true;
    case ESC:
        return in_class(c, uchar(p[1]));
    case '[':
        return in_set(c, p, ep - 1);
    default:
        return uchar(*p) == c;
    }
}

const char *match(Matcher &m, const char *s, const char *p);

// %bxy at s: the end of the balanced run, or null.
const char *balanced(Matcher &m, const char *s, const char *p)
{
    if (p >= m.pattern_end - 1)
        luaL_error(m.L, "malformed pattern (missing arguments to '%%b')");
    if (s >= m.subject_end || *s != p[0])
        return nullptr;
    const char open = p[0];
    const char close = p[1];
    int depth = 1;
    while (++s < m.subject_end) {
        spend(LOOP_BYTE_UNITS);
        if (*s == close) {
            if (--depth == 0)
                return s + 1;
        } else if (*s == open) {
            depth++;
        }
    }
    return nullptr;
}

int capture_to_use(Matcher &m, int digit)
{
    const int i = digit - '1';
    if (i < 0 || i >= m.level || m.capture[i].len == CAP_OPEN)
        luaL_error(m.L, "invalid capture index %%%d", i + 1);
    return i;
}

// A back-reference %1-%9 at s.
const char *same_as_capture(Matcher &m, const char *s, int digit)
{
    const Capture &c = m.capture[capture_to_use(m, digit)];
    // A position capture has no text: it never matches.
    if (c.len < 0)
        return nullptr;
    const size_t len = size_t(c.len);
    if (size_t(m.subject_end - s) < len)
        return nullptr;
    spend_scan(len);
    return std::memcmp(c.start, s, len) == 0 ? s + len : nullptr;
}

const char *open_capture(Matcher &m, const char *s, const char *p, ptrdiff_t kind)
{
    if (m.level >= MAX_CAPTURES)
        luaL_error(m.L, "too many captures");
    m.capture[m.level].start = s;
    m.capture[m.level].len = kind;
    m.level++;
    const char *end = match(m, s, p);
    if (end == nullptr)
        m.level--;
    return end;
}

const char *close_capture(Matcher &m, const char *s, const char *p)
{
    int i = m.level - 1;
    while (i >= 0 && m.capture[i].len != CAP_OPEN)
        i--;
    if (i < 0)
        luaL_error(m.L, "invalid pattern capture");
    m.capture[i].len = s - m.capture[i].start;
    const char *end = match(m, s, p);
    if (end == nullptr)
        m.capture[i].len = CAP_OPEN;
    return end;
}

// Item p..ep repeated as often as it matches from s, then given back one by
// one until the rest of the pattern matches.
const char *longest(Matcher &m, const char *s, const char *p, const char *ep)
{
    ptrdiff_t n = 0;
    while (item_matches(m, s + n, p, ep)) {
        spend(STEP_UNITS);
        n++;
    }
    for (; n >= 0; n--) {
        const char *end = match(m, s + n, ep + 1);
        if (end != nullptr)
            return end;
    }
    return nullptr;
}

// The same, taking one more at a time.
const char *shortest(Matcher &m, const char *s, const char *p, const char *ep)
{
    for (;;) {
        const char *end = match(m, s, ep + 1);
        if (end != nullptr)
            return end;
        if (!item_matches(m, s, p, ep))
            return nullptr;
        spend(STEP_UNITS);
        s++;
    }
}

// The end of the match of pattern p at s, or null.
const char *match_here(Matcher &m, const char *s, const char *p)
{
    for (;;) {
        spend(STEP_UNITS);
        if (p == m.pattern_end)
            return s;
        switch (*p) {
        case '(':
            if (p[1] == ')')
                return open_capture(m, s, p + 2, CAP_POSITION);
            return open_capture(m, s, p + 1, CAP_OPEN);
        case ')':
            return close_capture(m, s, p + 1);
        case '$':
            // An anchor only as the pattern's last character.
            if (p + 1 == m.pattern_end)
                return s == m.subject_end ? s : nullptr;
            break;
        case ESC:
            if (p[1] == 'b') {
                s = balanced(m, s, p + 2);
                if (s == nullptr)
                    return nullptr;
                p += 4;
                continue;
            }
            if (p[1] == 'f') {
                p += 2;
                if (*p != '[')
                    luaL_error(m.L, "missing '[' after '%%f' in pattern");
                const char *ep = item_end(m, p);
                // The subject's edges count as the character '\0'.
                const int before = s == m.subject ? 0 : uchar(s[-1]);
                const int here = s < m.subject_end ? uchar(*s) : 0;
                if (in_set(before, p, ep - 1) || !in_set(here, p, ep - 1))
                    return nullptr;
                p = ep;
                continue;
            }
            if (std::isdigit(uchar(p[1]))) {
                s = same_as_capture(m, s, uchar(p[1]));
                if (s == nullptr)
                    return nullptr;
                p += 2;
                continue;
            }
            break;
        default:
            break;
        }
        const char *ep = item_end(m, p);
        const bool one = item_matches(m, s, p, ep);
        switch (*ep) {
        case '?':
            if (one) {
                const char *end = match(m, s + 1, ep + 1);
                if (end != nullptr)
                    return end;
            }
            p = ep + 1;
            continue;
        case '+':
            return one ? longest(m, s + 1, p, ep) : nullptr;
        case '*':
            if (one)
                return longest(m, s, p, ep);
            p = ep + 1;
            continue;
        case '-':
            if (one)
                return shortest(m, s, p, ep);
            p = ep + 1;
            continue;
        default:
            if (!one)
                return nullptr;
            s++;
            p = ep;
            continue;
        }
    }
}

const char *match(Matcher &m, const char *s, const char *p)
{
    if (m.depth_left-- == 0)
        luaL_error(m.L, "pattern too complex");
    const char *end = match_here(m, s, p);
    m.depth_left++;
    return end;
}

void push_capture(Matcher &m, int i, const char *s, const char *e)
{
    if (i >= m.level) {
        // Without captures, %1 (and a function's argument) is the match.
        if (i != 0)
            luaL_error(m.L, "invalid capture index %%%d", i + 1);
        spend_made(uint64_t(e - s));
        lua_pushlstring(m.L, s, size_t(e - s));
        return;
    }
    const Capture &c = m.capture[i];
    if (c.len == CAP_OPEN)
        luaL_error(m.L, "unfinished capture");
    if (c.len == CAP_POSITION) {
        lua_pushinteger(m.L, c.start - m.subject + 1);
        return;
    }
    spend_made(uint64_t(c.len));
    lua_pushlstring(m.L, c.start, size_t(c.len));
}

// The captures, or the whole match from s to e when there are none and s
// is given.
int push_captures(Matcher &m, const char *s, const char *e)
{
    const int n = m.level == 0 && s != nullptr ? 1 : m.level;
    luaL_checkstack(m.L, n, "too many captures");
    for (int i = 0; i < n; i++)
        push_capture(m, i, s, e);
    return n;
}

// ---------------------------------------------------------------------------
// The library functions.

// A negative position counts from the end; one before the start is 0.
lua_Integer from_end(lua_Integer pos, size_t len)
{
    if (pos >= 0)
        return pos;
    if (size_t(0) - size_t(pos) > len)
        return 0;
    return lua_Integer(len) + pos + 1;
}

bool has_specials(const char *p, size_t lp)
{
    spend_loop(lp);
    for (size_t i = 0; i < lp; i++)
        if (std::strchr("^$*+?.([%-", p[i]) != nullptr && p[i] != '\0')
            return true;
    return false;
}

// The first place of p in s. The subject is searched a window at a time,
// each charged before it is searched, so a search through a long subject
// stops as soon as the budget is spent. memmem takes time linear in what
// it searches: for one byte it is memchr, for more up to 5 ns a byte.
const char *find_plain(const char *s, size_t ls, const char *p, size_t lp)
{
    if (lp == 0)
        return s;
    if (lp > ls)
        return nullptr;
    const size_t window = lp > (size_t(1) << 16) ? lp : size_t(1) << 16;
    const uint64_t rate = lp == 1 ? SCAN_BYTE_UNITS : SEARCH_BYTE_UNITS;
    for (size_t from = 0; from + lp <= ls; from += window) {
        const size_t span = ls - from < window + lp - 1 ? ls - from : window + lp - 1;
        spend(mul_sat(uint64_t(span) + lp, rate));
        const void *hit = memmem(s + from, span, p, lp);
        if (hit != nullptr)
            return static_cast<const char *>(hit);
    }
    return nullptr;
}

int find_or_match(lua_State *L, bool find)
{
    size_t ls, lp;
    const char *s = luaL_checklstring(L, 1, &ls);
    const char *p = luaL_checklstring(L, 2, &lp);
    lua_Integer init = from_end(luaL_optinteger(L, 3, 1), ls);
    if (init < 1)
        init = 1;
    else if (init > lua_Integer(ls) + 1) {
        lua_pushnil(L);
        return 1;
    }
    if (find && (lua_toboolean(L, 4) || !has_specials(p, lp))) {
        const char *hit = find_plain(s + init - 1, ls - size_t(init) + 1, p, lp);
        if (hit == nullptr) {
            lua_pushnil(L);
            return 1;
        }
        lua_pushinteger(L, hit - s + 1);
        lua_pushinteger(L, hit - s + lua_Integer(lp));
        return 2;
    }
    const bool anchored = lp > 0 && *p == '^';
    if (anchored) {
        p++;
        lp--;
    }
    Matcher m;
    m.start(L, s, ls, p, lp);
    const char *from = s + init - 1;
    do {
        m.restart();
        const char *end = match(m, from, p);
        if (end != nullptr) {
            if (!find)
                return push_captures(m, from, end);
            lua_pushinteger(L, from - s + 1);
            lua_pushinteger(L, end - s);
            return push_captures(m, nullptr, nullptr) + 2;
        }
    } while (from++ < m.subject_end && !anchored);
    lua_pushnil(L);
    return 1;
}

int str_find(lua_State *L)
{
    return find_or_match(L, true);
}

int str_match(lua_State *L)
{
    return find_or_match(L, false);
}

struct GmatchState {
    Matcher m;
    const char *next;
    const char *pattern;
    const char *last_match;
};

int gmatch_step(lua_State *L)
{
    GmatchState *g = static_cast<GmatchState *>(lua_touserdata(L, lua_upvalueindex(3)));
    g->m.L = L;
    for (const char *from = g->next; from <= g->m.subject_end; from++) {
        g->m.restart();
        const char *end = match(g->m, from, g->pattern);
        // An empty match where the last one ended is skipped.
        if (end != nullptr && end != g->last_match) {
            g->next = g->last_match = end;
            return push_captures(g->m, from, end);
        }
    }
    // Spent: later calls find nothing at once.
    g->next = g->m.subject_end + 1;
    return 0;
}

// In 5.3 gmatch takes no start, and '^' is an ordinary character in it.
int str_gmatch(lua_State *L)
{
    size_t ls, lp;
    const char *s = luaL_checklstring(L, 1, &ls);
    const char *p = luaL_checklstring(L, 2, &lp);
    // The subject and the pattern stay alive as upvalues of the iterator.
    lua_settop(L, 2);
    // The iterator's state is a block of its own.
    spend_scan(sizeof(GmatchState));
    GmatchState *g = static_cast<GmatchState *>(lua_newuserdata(L, sizeof(GmatchState)));
    g->m.start(L, s, ls, p, lp);
    g->next = s;
    g->pattern = p;
    g->last_match = nullptr;
    lua_pushcclosure(L, gmatch_step, 3);
    return 1;
}

// A replacement string: "%0"-"%9" for the match and its captures, "%%" for
// a '%'.
void add_text(Matcher &m, luaL_Buffer *b, const char *s, const char *e)
{
    lua_State *L = m.L;
    size_t l;
    const char *r = lua_tolstring(L, 3, &l);
    const char *end = r + l;
    while (r < end) {
        const char *esc = static_cast<const char *>(std::memchr(r, ESC, size_t(end - r)));
        const char *run_end = esc != nullptr ? esc : end;
        spend_made(uint64_t(run_end - r));
        luaL_addlstring(b, r, size_t(run_end - r));
        if (esc == nullptr)
            return;
        // A '%' that ends the text is followed by its zero byte.
        const int c = uchar(esc[1]);
        r = esc + 2;
        if (c == ESC) {
            luaL_addchar(b, ESC);
        } else if (c == '0') {
            spend_made(uint64_t(e - s));
            luaL_addlstring(b, s, size_t(e - s));
        } else if (std::isdigit(c)) {
            push_capture(m, c - '1', s, e);
            lua_gate_tolstring(L, -1, nullptr);
            lua_remove(L, -2);
            luaL_addvalue(b);
        } else {
            luaL_error(L, "invalid use of '%c' in replacement string", ESC);
        }
    }
}

void add_replacement(Matcher &m, luaL_Buffer *b, const char *s, const char *e, int kind)
{
    lua_State *L = m.L;
    if (kind == LUA_TFUNCTION) {
        lua_pushvalue(L, 3);
        const int n = push_captures(m, s, e);
        lua_gate_call(L, n, 1);
    } else if (kind == LUA_TTABLE) {
        push_capture(m, 0, s, e);
        lua_gate_gettable(L, 3);
    } else {
        add_text(m, b, s, e);
        return;
    }
    if (!lua_toboolean(L, -1)) {
        // false or nil keeps the match as it is.
        lua_pop(L, 1);
        spend_made(uint64_t(e - s));
        lua_pushlstring(L, s, size_t(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b);
}

int str_gsub(lua_State *L)
{
    size_t ls, lp;
    const char *src = luaL_checklstring(L, 1, &ls);
    const char *p = luaL_checklstring(L, 2, &lp);
    const int kind = lua_type(L, 3);
    const lua_Integer max_n = luaL_optinteger(L, 4, lua_Integer(ls) + 1);
    luaL_argcheck(L,
                  kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION ||
                      kind == LUA_TTABLE,
                  3, "string/function/table expected");
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    const bool anchored = lp > 0 && *p == '^';
    if (anchored) {
        p++;
        lp--;
    }
    Matcher m;
    m.start(L, src, ls, p, lp);
    const char *last_match = nullptr;
    lua_Integer n = 0;
    while (n < max_n) {
        m.restart();
        const char *e = match(m, src, p);
        if (e != nullptr && e != last_match) {
            n++;
            add_replacement(m, &b, src, e, kind);
            src = last_match = e;
        } else if (src < m.subject_end) {
            spend(MADE_BYTE_UNITS);
            luaL_addchar(&b, *src++);
        } else {
            break;
        }
        if (anchored)
            break;
    }
    spend_made(uint64_t(m.subject_end - src));
    luaL_addlstring(&b, src, size_t(m.subject_end - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

// ---------------------------------------------------------------------------
// Charges in front of Lua's own functions. Each cost is read from the
// arguments without raising an error (a bad argument costs nothing and the
// library's function reports it as before) and is an upper bound of the
// bytes or elements the call touches.

size_t string_length(lua_State *L, int i)
{
    return lua_type(L, i) == LUA_TSTRING ? lua_rawlen(L, i) : 0;
}

// An integer argument, def when it is absent; false when it is neither.
bool int_arg(lua_State *L, int i, lua_Integer def, lua_Integer &out)
{
    if (lua_isnoneornil(L, i)) {
        out = def;
        return true;
    }
    int ok = 0;
    out = lua_tointegerx(L, i, &ok);
    return ok != 0;
}

// Elements from i to j, 0 when the range is empty or cannot be read.
uint64_t range_count(lua_Integer i, lua_Integer j)
{
    if (j < i)
        return 0;
    return uint64_t(j) - uint64_t(i) + 1;
}

// The length the table library reads: the raw length, or __len's answer
// when there is one (the library calls it too).
lua_Integer table_length(lua_State *L, int i)
{
    if (luaL_getmetafield(L, i, "__len") != LUA_TNIL) {
        lua_pop(L, 1);
        return lua_gate_len(L, i);
    }
    return lua_type(L, i) == LUA_TTABLE ? lua_Integer(lua_rawlen(L, i)) : 0;
}

// Values a call takes or gives back one by one.
uint64_t values(uint64_t n)
{
    return mul_sat(n, VALUE_UNITS);
}

// n results: more than the stack can take fail at once, at no cost.
uint64_t results(uint64_t n)
{
    return n < LUAI_MAXSTACK ? values(n) : 0;
}

uint64_t cost_all_args(lua_State *L)
{
    return values(uint64_t(lua_gettop(L)));
}

uint64_t cost_loop_arg1(lua_State *L)
{
    return mul_sat(string_length(L, 1), LOOP_BYTE_UNITS);
}

// A new string made from the first argument byte by byte.
uint64_t cost_remade_arg1(lua_State *L)
{
    return mul_sat(string_length(L, 1), LOOP_BYTE_UNITS + MADE_BYTE_UNITS);
}

uint64_t cost_sub(lua_State *L)
{
    const size_t l = string_length(L, 1);
    lua_Integer i, j;
    if (!int_arg(L, 2, 1, i) || !int_arg(L, 3, -1, j))
        return 0;
    i = from_end(i, l);
    j = from_end(j, l);
    if (i < 1)
        i = 1;
    if (j > lua_Integer(l))
        j = lua_Integer(l);
    return mul_sat(range_count(i, j), MADE_BYTE_UNITS);
}

uint64_t cost_byte(lua_State *L)
{
    const size_t l = string_length(L, 1);
    lua_Integer i, j;
    if (!int_arg(L, 2, 1, i))
        return 0;
    i = from_end(i, l);
    if (!int_arg(L, 3, i, j))
        return 0;
    j = from_end(j, l);
    if (i < 1)
        i = 1;
    if (j > lua_Integer(l))
        j = lua_Integer(l);
    return results(range_count(i, j));
}

// n copies of s with sep between: the bytes, and the passes of the copy
// loop (which runs n times even when both texts are empty; a pass is a
// quarter of a value's move).
uint64_t cost_rep(lua_State *L)
{
    lua_Integer n;
    if (!int_arg(L, 2, 0, n) || n <= 0)
        return 0;
    const uint64_t bytes = add_sat(mul_sat(uint64_t(n), string_length(L, 1)),
                                   mul_sat(uint64_t(n) - 1, string_length(L, 3)));
    return add_sat(mul_sat(bytes, MADE_BYTE_UNITS),
                   mul_sat(uint64_t(n), VALUE_UNITS / 4));
}

// Every byte of the format and of the texts it formats (%q goes through
// them one by one).
uint64_t cost_format(lua_State *L)
{
    uint64_t bytes = 0;
    for (int i = 1, top = lua_gettop(L); i <= top; i++)
        bytes = add_sat(bytes, string_length(L, i));
    return add_sat(mul_sat(bytes, LOOP_BYTE_UNITS + MADE_BYTE_UNITS), cost_all_args(L));
}

// The sizes string.pack's format names ("c100000", "i16", "!8", "X"...):
// each option gives at most its number or 16 bytes, and padding up to 16.
uint64_t format_bound(lua_State *L)
{
    size_t l = 0;
    const char *f = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &l) : nullptr;
    uint64_t bytes = mul_sat(l, 32);
    uint64_t number = 0;
    for (size_t i = 0; i < l; i++) {
        if (std::isdigit(uchar(f[i]))) {
            number = add_sat(mul_sat(number, 10), uint64_t(f[i] - '0'));
            continue;
        }
        bytes = add_sat(bytes, number);
        number = 0;
    }
    return add_sat(bytes, number);
}

uint64_t cost_pack(lua_State *L)
{
    uint64_t bytes = format_bound(L);
    for (int i = 2, top = lua_gettop(L); i <= top; i++)
        bytes = add_sat(bytes, string_length(L, i));
    return add_sat(mul_sat(bytes, LOOP_BYTE_UNITS + MADE_BYTE_UNITS), cost_all_args(L));
}

// Unpacking reads no further than the data, and no more than the format
// names unless a "z" or "s" in it takes a length from the data.
uint64_t cost_unpack(lua_State *L)
{
    const size_t format_len = string_length(L, 1);
    uint64_t bytes = string_length(L, 2);
    const char *f = format_len > 0 ? lua_tostring(L, 1) : nullptr;
    if (f != nullptr && std::memchr(f, 'z', format_len) == nullptr &&
        std::memchr(f, 's', format_len) == nullptr) {
        const uint64_t bound = format_bound(L);
        bytes = bound < bytes ? bound : bytes;
    }
    return mul_sat(add_sat(bytes, format_len), LOOP_BYTE_UNITS + MADE_BYTE_UNITS);
}

uint64_t cost_tonumber(lua_State *L)
{
    return mul_sat(string_length(L, 1), LOOP_BYTE_UNITS);
}

// Two long strings of one length are compared byte by byte.
uint64_t cost_rawequal(lua_State *L)
{
    const size_t a = string_length(L, 1);
    return a == string_length(L, 2) ? mul_sat(a, SCAN_BYTE_UNITS) : 0;
}

// select(n, ...) gives back the arguments from n on.
uint64_t cost_select(lua_State *L)
{
    return lua_type(L, 1) == LUA_TNUMBER ? cost_all_args(L) : 0;
}

uint64_t cost_print(lua_State *L)
{
    uint64_t bytes = 0;
    for (int i = 1, top = lua_gettop(L); i <= top; i++)
        bytes = add_sat(bytes, string_length(L, i));
    return add_sat(mul_sat(bytes, LOOP_BYTE_UNITS), cost_all_args(L));
}

// A full cycle (and a step, which may finish one) walks the whole heap.
uint64_t cost_collectgarbage(lua_State *L)
{
    const char *opt = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
    const bool full =
        lua_isnoneornil(L, 1) || (opt != nullptr && (std::strcmp(opt, "collect") == 0 ||
                                                     std::strcmp(opt, "step") == 0));
    if (!full)
        return 0;
    return mul_sat(uint64_t(lua_gc(L, LUA_GCCOUNT, 0)), GC_KIB_UNITS);
}

uint64_t cost_insert(lua_State *L)
{
    lua_Integer pos;
    if (lua_gettop(L) != 3 || !int_arg(L, 2, 0, pos))
        return 0;
    return values(range_count(pos, table_length(L, 1)));
}

uint64_t cost_remove(lua_State *L)
{
    lua_Integer pos;
    if (lua_isnoneornil(L, 2) || !int_arg(L, 2, 0, pos))
        return 0;
    return values(range_count(pos, table_length(L, 1)));
}

uint64_t cost_move(lua_State *L)
{
    lua_Integer f, e;
    if (!int_arg(L, 2, 0, f) || !int_arg(L, 3, 0, e))
        return 0;
    return values(range_count(f, e));
}

// The C side of the sort: about n log2 n comparisons and moves. A Lua
// comparator or __lt is counted by the hook as it runs.
uint64_t cost_sort(lua_State *L)
{
    const lua_Integer n = table_length(L, 1);
    if (n < 2)
        return 0;
    uint64_t log2n = 0;
    for (uint64_t k = uint64_t(n); k > 1; k >>= 1)
        log2n++;
    return mul_sat(mul_sat(uint64_t(n), log2n + 1), SORT_UNITS);
}

uint64_t cost_unpack_table(lua_State *L)
{
    lua_Integer i, j;
    if (!int_arg(L, 2, 1, i))
        return 0;
    if (lua_isnoneornil(L, 3))
        j = table_length(L, 1);
    else if (!int_arg(L, 3, 0, j))
        return 0;
    return results(range_count(i, j));
}

uint64_t cost_concat(lua_State *L)
{
    lua_Integer i, j;
    if (!int_arg(L, 3, 1, i))
        return 0;
    if (lua_isnoneornil(L, 4))
        j = table_length(L, 1);
    else if (!int_arg(L, 4, 0, j))
        return 0;
    return mul_sat(range_count(i, j), CONCAT_VALUE_UNITS);
}

lua_CFunction original(lua_State *L)
{
    return lua_tocfunction(L, lua_upvalueindex(1));
}

template <uint64_t (*Cost)(lua_State *)> int charged(lua_State *L)
{
    spend(Cost(L));
    return original(L)(L);
}

// concat's elements are charged before, the bytes it joined (known only
// once it has read them) after.
int charged_concat(lua_State *L)
{
    spend(cost_concat(L));
    const int n = original(L)(L);
    spend_made(lua_rawlen(L, -1));
    return n;
}

struct Wrap {
    const char *library; // null for the base library
    const char *name;
    lua_CFunction wrapper;
};

const Wrap wraps[] = {
    {"string", "sub", charged<cost_sub>},
    {"string", "upper", charged<cost_remade_arg1>},
    {"string", "lower", charged<cost_remade_arg1>},
    {"string", "reverse", charged<cost_remade_arg1>},
    {"string", "byte", charged<cost_byte>},
    {"string", "char", charged<cost_all_args>},
    {"string", "rep", charged<cost_rep>},
    {"string", "format", charged<cost_format>},
    {"string", "pack", charged<cost_pack>},
    {"string", "packsize", charged<cost_loop_arg1>},
    {"string", "unpack", charged<cost_unpack>},
    {"table", "concat", charged_concat},
    {"table", "insert", charged<cost_insert>},
    {"table", "remove", charged<cost_remove>},
    {"table", "move", charged<cost_move>},
    {"table", "sort", charged<cost_sort>},
    {"table", "unpack", charged<cost_unpack_table>},
    {"table", "pack", charged<cost_all_args>},
    {"math", "max", charged<cost_all_args>},
    {"math", "min", charged<cost_all_args>},
    {nullptr, "tonumber", charged<cost_tonumber>},
    {nullptr, "rawequal", charged<cost_rawequal>},
    {nullptr, "select", charged<cost_select>},
    {nullptr, "assert", charged<cost_all_args>},
    {nullptr, "print", charged<cost_print>},
    {nullptr, "collectgarbage", charged<cost_collectgarbage>},
};

} // namespace

void lua_install_bounded_library(lua_State *L, void (*charge)(uint64_t))
{
    charge_budget = charge;
    lua_raw_getglobal(L, "string");
    const luaL_Reg patterns[] = {{"find", str_find},
                                 {"match", str_match},
                                 {"gmatch", str_gmatch},
                                 {"gsub", str_gsub},
                                 {nullptr, nullptr}};
    for (const luaL_Reg *r = patterns; r->name != nullptr; r++) {
        lua_pushcfunction(L, r->func);
        lua_raw_setfield(L, -2, r->name);
    }
    lua_pop(L, 1);
    for (const Wrap &w : wraps) {
        if (w.library != nullptr)
            lua_raw_getglobal(L, w.library);
        else
            lua_pushglobaltable(L);
        // Each wrapper holds the function it stands for.
        if (lua_raw_getfield(L, -1, w.name) == LUA_TFUNCTION &&
            lua_tocfunction(L, -1) != nullptr) {
            lua_pushcclosure(L, w.wrapper, 1);
            lua_raw_setfield(L, -2, w.name);
        } else {
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
}
