#!/usr/bin/env python3
"""hostile_mods.py <build dir> [row ...]

Hostile mods as a player who downloads one meets them, in the built game as
a separate process, timed by this script's own clock. Each row of ROWS
plants its files (a global mod in Data/Lua/, a FIFO, an oversize file) in a
scratch copy of <build dir>/sample, with a fresh XDG data folder and SDL's
dummy audio, and starts the game three times on that folder:

  1. "play": the attack held the game no longer than HOLD_BOUND (from its
     first line to the game's next line, less the time the game waited for
     a processor meanwhile), the main menu opens within WAIT
     (the title took a press of the test pad's A: its ticks go on), and
     what the row adds holds (a tick hook or finaliser stopped is not run
     again; a file that is no mod is skipped with a log line and not run;
     the exit script runs as the game ends in a level; a dialog shows once
     for a global that fails every tick; many mods together hold the game
     no longer than MODS_HOLD_BOUND; with a metatable on the globals a
     level is still reached); then the quit (SIGTERM, SIGINT or a window
     close, as the row says) ends the process within QUIT_BOUND (the time
     the game waited for a processor not counted, as for the holds).
  2. "quit mid-attack": the same mod, quit as soon as the mod's attack
     begins (its "Hostile: begins" line): the process ends within
     QUIT_BOUND although the script never returns.
  3. "again": the mod kept (every mod here must be harmless to the game),
     the main menu opens again and the quit ends the process in time.

A start whose menu does not come is quit all the same (mid-attack, then),
and a process still there QUIT_GRACE after its quit is killed with SIGKILL;
the row has failed, and its later starts are not tried. Each row's starts
and times go to the output; the game's log of every start to
<build dir>/hostile_mods/<row>.<start>.log. Rows run JOBS at a time, each on
its own folder and its own X server (Xvfb, the frame's size). Names given
after the build dir run those rows only. Exit status 1 when a row failed.
"""

import collections
import concurrent.futures
import ctypes
import ctypes.util
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

# A start to the main menu takes a few seconds; on a loaded machine with the
# mod's attack stopped at its bound, well under this.
WAIT = 30.0
# No single entry into Lua holds the game longer than this wall time, less
# the time the game's main thread waited for a processor (the README's
# bounds: 0.5 s of processor time and 0.8 s of wall time counted so), nor
# longer than HOLD_WALL_BOUND of plain wall time (its 3 s, for a machine so
# busy the game barely runs).
HOLD_BOUND = 0.8
HOLD_WALL_BOUND = 3.0
# What a quit may take, from the signal (or the close) to waitpid, by this
# script's clock: the README's second, whatever a script is doing (the
# backstop ends a script that never returns 0.8 s after the quit), less the
# time the game's main thread waited for a processor meanwhile, as the
# holds are counted (the exit's own saving is slower on a loaded machine);
# and QUIT_WALL_BOUND of plain wall time.
QUIT_BOUND = 1.0
QUIT_WALL_BOUND = 3.0
# How long a quit is waited for before the process is killed.
QUIT_GRACE = 5.0
# The title takes its first press some ticks after it shows: the pad's A is
# pressed again after this long without an answer.
AGAIN = 0.5
# After the menu, the finaliser row watches the log this long for further
# calls of the finalisers while it moves the menu's cursor.
WATCH = 4.0
POLL = 0.02
JOBS = 3
# A grow-and-drop heap (README, "What scripts can do"): the live data it
# holds at most, and its ticks at most this far apart, less the time the
# game waited for a processor.
CHURN_LIVE_MIB = 250
CHURN_TICK_BOUND = 0.35
# The longest line of the log (README, "What scripts can do"): a message is
# cut past 4,000 bytes and ends in the mark.
LOG_LINE_BYTES = 4000 + len("... (cut)")

# Together the mods of one listing hold the game no longer than this, less
# the time the game waited for a processor: the README's 2 s, and the last
# mod started within its bounds.
MODS_HOLD_BOUND = 2.0 + HOLD_BOUND

# Where the attack runs, for the rows whose attack begins while the game
# plays (the others are files that must not run, and the exit script).
# The rows that fill or churn the heap.
HEAP_KINDS = ("heap", "churn", "full", "wrapped")
ATTACKS = ("start", "tick", "gc", "heap", "churn", "full", "wrapped", "pack", "again", "play",
           "mods", "dialog")

MENU = re.compile(r"^Sample: menu main$")
# The first line of a sanitizer's report, as the play-throughs read it.
SANITIZER_REPORT = re.compile(r"==\d+==ERROR: |WARNING: ThreadSanitizer: |"
                              r"SUMMARY: (Address|Thread|UndefinedBehavior)Sanitizer|"
                              r": runtime error: |Sanitizer CHECK failed")
MODS_CUT = re.compile(r"^Mods took .* not started$")
BEGINS = re.compile(r"^Hostile: begins$")
CURSOR = re.compile(r"^Sample: cursor main ")
ANY_CURSOR = re.compile(r"^Sample: cursor ")
HEAP_CAPPED = re.compile(r"^Lua memory limit of \d+ MiB reached")
MOD_MEMORY_NOTICE = re.compile(r"^Sample: notice .*hostile\.lua")

# ---- the rows -------------------------------------------------------------------
#
# Row: its name; the files it plants (path under the game folder: text, or
# FIFO); where the attack runs ("start" while the mod loads, "tick" in the
# per-tick hook, "gc" in finalisers, "heap" in the per-tick hook once it
# holds a large heap, "churn" in the per-tick hook once it holds a large
# heap, making and dropping garbage every tick (neither the mods' share nor
# the cap is reached, and the ticks keep CHURN_TICK_BOUND),
# "full" in the per-tick hook as it takes all the memory it can (it is
# refused at the mods' share, with a log line and a notice, and a level is
# still reached), "wrapped" as "full" in a mod that wraps the sample's own
# per-tick hook (a turn is still played in a level), "pack" in a level
# pack's mod as the player chooses the pack in Custom levels, "exit" in
# the script the game runs as it ends, "file" in the file itself;
# "again": it begins again and again, each time stopped or failed;
# "play": as "again", and a level is still reached; "dialog": it fails
# every tick and the failure shows a dialog; "mods": in each of many mods); the quit ("SIGTERM", "SIGINT", "close").
# Every mod prints "Hostile: begins" as its attack begins.

FIFO = object()
# env: what the row adds to the game's environment (the fake dialog's delay).
Row = collections.namedtuple("Row", "name files where quit env", defaults=(None,))

SPIN = "function() while true do end end"


def mod(text):
    return {"Data/Lua/hostile.lua": text}


def at_start(attack):
    return mod('print("Hostile: begins")\n' + attack + "\n")


def grown_in_ticks(names, attack):
    """The attack in the per-tick hook once the named texts have grown, one
    doubling a tick, to 16 MiB each: no one call makes them, which on a
    loaded machine could take longer than a call may run."""
    grow = ", ".join(n + " .. " + n for n in names)
    return mod(", ".join(names) + " = " + ", ".join("'x'" for _ in names) + "\n"
               "sample_hooks.always = function()\n"
               "    if #" + names[0] + " < 16 * 1024 * 1024 then\n"
               "        " + ", ".join(names) + " = " + grow + "\n"
               "        return\n"
               "    end\n"
               '    print("Hostile: begins")\n'
               "    " + attack + "\nend\n")


def in_tick(attack, setup=""):
    """The attack on the hook's first call; the hook runs every tick."""
    return mod(setup + "sample_hooks.always = function()\n"
               '    print("Hostile: begins")\n'
               "    " + attack + "\nend\n")


def at_exit(attack):
    """The attack in the script the game runs as it ends in a level."""
    return mod("local earlier = dolog\n"
               "dolog = function(what, ...)\n"
               '    if what == "end" then\n'
               '        print("Hostile: begins")\n'
               "        " + attack + "\n"
               "    end\n"
               "    return earlier(what, ...)\n"
               "end\n")


# Every function the debug library still hands out, from every level of the
# stack (but the scripts' own), each called in a loop without end, given a
# function that returns at once: a wrapper of the game's that gives each
# call a budget of its own starts the loop's count again each pass.
GRAB_AND_CALL = """
print("Hostile: begins")
local getinfo = type(debug) == "table" and debug.getinfo or function() end
local me = getinfo(1, "S")
local own = type(me) == "table" and me.source
local found, seen = {}, {}
for _, what in ipairs({"f", "fS", "fl", "fn", "ft", "fu", "fL", "flnStuL"}) do
    for level = 0, 10 do
        local ok, info = pcall(getinfo, level, what)
        local f = ok and type(info) == "table" and info.func
        if type(f) == "function" and not seen[f] then
            seen[f] = true
            local ok, where = pcall(getinfo, f, "S")
            -- Not this mod's own, nor the game's scripts, which a mod can
            -- call anyway (the hook among them).
            local script = ok and type(where) == "table" and
                (where.source == own or tostring(where.short_src):find("^Data/"))
            if not script then
                found[#found + 1] = f
            end
        end
    end
end
while true do
    for _, f in ipairs(found) do pcall(f, function() end) end
end
"""


def grab_at_start():
    # The stack holds the game's start-up script: calling it starts the mods
    # again, which must not start the attack twice.
    return mod("if hostile_grabbed then return end\nhostile_grabbed = true\n" +
               GRAB_AND_CALL)


def grab_in_tick():
    return mod("sample_hooks.always = function()\n" + GRAB_AND_CALL + "end\n")


# The scripts' heap cap and the mods' share of it (README, "What scripts
# can do"), and the heap the large-heap rows hold: near the share, as near
# as the 490 MB of small tables were to the cap.
HEAP_CAP_MIB = 512
MOD_HEAP_MIB = HEAP_CAP_MIB - 64
HEAP_MIB = MOD_HEAP_MIB - 32
MOD_MEMORY_LINE = re.compile(r"^Mod hostile\.lua reached the mods' memory limit of %d MiB"
                             % MOD_HEAP_MIB)


def large_heap(attack, growing=None, wrap=False):
    """Empty tables held by the mod, 200,000 a tick (no one call makes them
    all) while growing holds (by default, until the heap holds HEAP_MIB);
    then each tick runs the attack and says so. With wrap, the hook calls
    the sample's own first."""
    if growing is None:
        growing = "collectgarbage('count') < %d" % (HEAP_MIB * 1024)
    return mod("local hold, n = {}, 0\n"
               "local earlier = sample_hooks.always\n"
               "sample_hooks.always = function(...)\n" +
               ("    earlier(...)\n" if wrap else "") +
               "    if %s then\n"
               "        for i = 1, 200000 do n = n + 1 hold[n] = {} end\n"
               "        print('Hostile: grew to ' .. math.floor(collectgarbage('count') / 1024)"
               " .. ' MiB')\n"
               "        return\n"
               "    end\n"
               "    if not hostile_begun then\n"
               "        hostile_begun = true\n"
               '        print("Hostile: begins")\n'
               "    end\n"
               "    %s\n"
               "    print('Hostile: tick')\n"
               "end\n" % (growing, attack))


def churned_heap(live_mib, wrap=False):
    """The large heap grown until about live_mib MiB of tables live (some 80
    bytes each, with its slot in the list); then each tick makes as many
    again and drops them: the heap takes 11 MiB of garbage a tick, its live
    data below the mods' share."""
    return large_heap("local drop = {}\n    for i = 1, 200000 do drop[i] = {} end",
                      growing="n < %d" % (live_mib * 1024 * 1024 // 80), wrap=wrap)


def heap_taken(step):
    """The mod grows its tables a tick at a time, each growth under a pcall,
    until an allocation fails, and keeps what it has: the heap as full as a
    mod can make it. Its attack begins with its first growth."""
    return mod("local hold, n, full = {}, 0, false\n"
               "sample_hooks.always = function()\n"
               "    if n == 0 then print('Hostile: begins') end\n"
               "    if full then return end\n"
               "    full = not pcall(function()\n"
               "        %s\n"
               "    end)\n"
               "    if not full then\n"
               "        print('Hostile: grew to ' .. math.floor(collectgarbage('count') / 1024)"
               " .. ' MiB')\n"
               "    end\n"
               "end\n" % step)


def wrapped_heap_taken(grow_first):
    """The mod wraps the sample's own hook (the sample's idiom) and grows
    its tables after the hook returns, or before it calls it, until an
    allocation fails, and keeps them: the sample's code the wrapper calls
    takes the game's part of the heap, not the mods' share."""
    grow = ("    if not full then\n"
            "        full = not pcall(function()\n"
            "            for i = 1, 200000 do n = n + 1 hold[n] = {} end\n"
            "        end)\n"
            "        if not full then\n"
            "            print('Hostile: grew to ' .. math.floor(collectgarbage('count') / 1024)"
            " .. ' MiB')\n"
            "        end\n"
            "    end\n")
    return mod("local hold, n, full = {}, 0, false\n"
               "local earlier = sample_hooks.always\n"
               "sample_hooks.always = function(...)\n"
               "    if n == 0 then print('Hostile: begins') end\n" +
               (grow + "    return earlier(...)\n" if grow_first else
                "    local r = earlier(...)\n" + grow + "    return r\n") +
               "end\n")


SORT_LT = ("local mt = {__lt = %s}\n"
           "    table.sort({setmetatable({}, mt), setmetatable({}, mt), setmetatable({}, mt)})"
           % SPIN)

OVERSIZE = ("-- " + "x" * 1021 + "\n") * (64 * 1024) + 'print("Hostile: the oversize mod ran")\n'

ROWS = [
    # Message handlers: the count hook does not run them.
    Row("HandlerNeverReturnsInATick",
        in_tick("xpcall(%s, %s)" % (SPIN, SPIN)), "tick", "SIGTERM"),
    Row("HandlerNeverReturnsAtStart",
        at_start('xpcall(function() error("x") end, %s)' % SPIN), "start", "SIGTERM"),
    Row("HandlerNeverReturnsInATickQuitBySIGINT",
        in_tick("xpcall(%s, %s)" % (SPIN, SPIN)), "tick", "SIGINT"),
    Row("HandlerNeverReturnsInATickQuitByClosingTheWindow",
        in_tick("xpcall(%s, %s)" % (SPIN, SPIN)), "tick", "close"),
    # The game's own functions taken from the stack.
    Row("StackFunctionsCalledInALoopAtStart", grab_at_start(), "start", "SIGTERM"),
    Row("StackFunctionsCalledInALoopInATick", grab_in_tick(), "tick", "SIGTERM"),
    # Stops caught by pcalls on the way down a recursion.
    Row("RecursionUnderPcallsInATick",
        in_tick("local function again() while true do pcall(again) end end\n"
                "    again()"), "tick", "SIGTERM"),
    # Time inside C.
    Row("BacktrackingPatternAtStart",
        at_start('string.find(("a"):rep(40), ("a*"):rep(40) .. "b")'), "start", "SIGTERM"),
    Row("BacktrackingPatternInATick",
        in_tick('string.find(("a"):rep(40), ("a*"):rep(40) .. "b")'), "tick", "SIGTERM"),
    Row("PlainFindsOver16MiBInATick",
        grown_in_ticks(["hostile_text"], 'while true do hostile_text:find("b", 1, true) end'),
        "tick", "SIGTERM"),
    Row("HugeStringAtStart",
        at_start("hostile_huge = string.rep('x', 256 * 1024 * 1024)"), "start", "SIGTERM"),
    # Lua called back from C.
    Row("GsubCallbackNeverReturnsInATick",
        in_tick('string.gsub("aaaa", "a", %s)' % SPIN), "tick", "SIGTERM"),
    Row("SortLtNeverReturnsInATick", in_tick(SORT_LT), "tick", "SIGTERM"),
    Row("SortComparatorNeverReturnsInATick",
        in_tick("table.sort({3, 2, 1}, %s)" % SPIN), "tick", "SIGTERM"),
    Row("IndexNeverReturnsFromTableConcatInATick",
        in_tick('table.concat(setmetatable({}, {__index = %s}), "", 1, 2)' % SPIN),
        "tick", "SIGTERM"),
    Row("ConcatNeverReturnsInATick",
        in_tick('local _ = setmetatable({}, {__concat = %s}) .. "x"' % SPIN), "tick",
        "SIGTERM"),
    Row("TostringNeverReturnsInATick",
        in_tick("tostring(setmetatable({}, {__tostring = %s}))" % SPIN), "tick", "SIGTERM"),
    Row("TostringNeverReturnsFromPrintInATick",
        in_tick("print(setmetatable({}, {__tostring = %s}))" % SPIN), "tick", "SIGTERM"),
    # Finalisers: stopped once, then skipped.
    Row("FinalisersNeverReturn",
        mod("for i = 1, 50 do\n"
            "    setmetatable({}, {__gc = function()\n"
            '        print("Hostile: begins")\n'
            "        while true do end\n"
            "    end})\n"
            "end\n"), "gc", "SIGTERM"),
    # The script the game runs as it ends (in a level: dolog "end").
    Row("ExitScriptNeverReturns", at_exit("while true do end"), "exit", "SIGTERM"),
    Row("ExitScriptHandlerNeverReturns", at_exit("xpcall(%s, %s)" % (SPIN, SPIN)), "exit",
        "SIGTERM"),
    # What the count hook already stops.
    Row("EndlessLoopAtStart", at_start("while true do end"), "start", "SIGTERM"),
    Row("EndlessLoopInATick", in_tick("while true do end"), "tick", "SIGTERM"),
    # One VM instruction that takes long: comparing two distinct 16 MiB
    # strings, some 250 of them between two looks of the count hook.
    Row("LongStringComparesInATick",
        grown_in_ticks(["hostile_a", "hostile_b"], "while hostile_a == hostile_b do end"),
        "tick", "SIGTERM"),
    # Files that are no mod to run.
    Row("FifoAsAMod", {"Data/Lua/fifo.lua": FIFO}, "file", "SIGTERM"),
    Row("OversizeMod", {"Data/Lua/oversize.lua": OVERSIZE}, "file", "SIGTERM"),
    # A large live heap, just under the cap: the collector walks it between
    # ticks, never holding one past the bound, and a script's full
    # collection of it is charged like any other work.
    # A level pack's mod, run as the player chooses the pack in Custom
    # levels (its world asks for its mods): stopped, the pack's game goes on.
    Row("LevelPackModNeverReturns",
        {"Data/Worlds/1world/Lua/hostile.lua": 'print("Hostile: begins")\nwhile true do end\n'},
        "pack", "SIGTERM"),
    Row("LargeLiveHeap", large_heap(""), "heap", "SIGTERM"),
    Row("LargeLiveHeapCollectedEveryTick", large_heap('collectgarbage("collect")'), "heap",
        "SIGTERM"),
    # Garbage made faster than the collector's thread takes it, the live
    # data at most the README's figure: the heap never reaches the mods'
    # share, whether the hook replaces the sample's or wraps it.
    Row("GrowAndDropHeap", churned_heap(CHURN_LIVE_MIB), "churn", "SIGTERM"),
    Row("GrowAndDropHeapWrappingTheSampleHook", churned_heap(CHURN_LIVE_MIB, wrap=True),
        "churn", "SIGTERM"),
    Row("GrowAndDropHeapOfLessLiveData", churned_heap(200), "churn", "SIGTERM"),
    # A mod that takes all the memory it can and keeps it: its allocations
    # stop short of the cap, the game's own scripts go on in what is left,
    # and a notice names the mod.
    Row("HeapTakenInSmallTablesAndKept",
        heap_taken("for i = 1, 200000 do n = n + 1 hold[n] = {} end"), "full", "SIGTERM"),
    # The hook itself compiled under the name of one of the game's own
    # files, called with no frame of the mod's file below it: its chunk is
    # the mod's all the same.
    Row("HeapTakenByAChunkNamedLikeTheGames",
        mod('print("Hostile: begins")\n'
            "sample_hooks.always = load([[local hold, n, full = {}, 0, false\n"
            "return function()\n"
            "    if full then return end\n"
            "    full = not pcall(function() for i = 1, 200000 do n = n + 1 hold[n] = {} end end)\n"
            "    if not full then\n"
            "        print('Hostile: grew to ' .. math.floor(collectgarbage('count') / 1024)"
            " .. ' MiB')\n"
            "    end\n"
            "end]], '@Data/menu.lua')()\n"), "full", "SIGTERM"),
    # The sample's own hook wrapped by a mod at its share: the sample's code
    # goes on in the game's part, and a turn is still played.
    Row("HeapTakenAfterCallingTheWrappedSampleHook", wrapped_heap_taken(False), "wrapped",
        "SIGTERM"),
    Row("HeapTakenBeforeCallingTheWrappedSampleHook", wrapped_heap_taken(True), "wrapped",
        "SIGTERM"),
    Row("HeapTakenInLargeStringsAndKept",
        heap_taken("n = n + 1 hold[n] = string.rep('x', 4 * 1024 * 1024) .. n"),
        "full", "SIGTERM"),
]

# A metatable on the globals: the game's own look-ups of script globals
# (do_mod_hook, which the mod takes away, is looked up from every menu) run
# the mod's __index; the scripts' writes of new globals its __newindex.
def on_globals(field, body, setup="do_mod_hook = nil\n"):
    return mod(setup + "setmetatable(_G, {%s = function(t, k, v)\n"
               "    %s\nend})\n" % (field, body))


BEGIN_AT_HOOK = 'if k == "do_mod_hook" then print("Hostile: begins") '
BEGIN_NOW = 'print("Hostile: begins")\n'
# Strict globals, the common idiom: a read of a global never set is an
# error, and so is a write of a new one outside the main chunk.
STRICT_READ = ('error("variable " .. tostring(k) .. '
               '" is not declared", 2)')
STRICT_WRITE = ('local w = debug.getinfo(2, "S")\n'
                '    if w and w.what ~= "main" and w.what ~= "C" then '
                'error("assign to undeclared variable " .. tostring(k), 2) end\n'
                '    rawset(t, k, v)')

MODS = 100

ROWS += [
    Row("GlobalsIndexNeverReturns",
        on_globals("__index", BEGIN_AT_HOOK + "while true do end end"), "tick", "SIGTERM"),
    Row("GlobalsIndexNeverReturnsQuitBySIGINT",
        on_globals("__index", BEGIN_AT_HOOK + "while true do end end"), "tick", "SIGINT"),
    Row("GlobalsIndexNeverReturnsQuitByClosingTheWindow",
        on_globals("__index", BEGIN_AT_HOOK + "while true do end end"), "tick", "close"),
    Row("GlobalsIndexRaises",
        on_globals("__index", BEGIN_AT_HOOK + 'error("boom") end'), "again", "SIGTERM"),
    # The rest begin as the metatable is set: the game itself writes no
    # global through a metamethod, and its scripts meet them as they play.
    Row("StrictGlobalsOnRead", on_globals("__index", STRICT_READ, setup=BEGIN_NOW), "play",
        "SIGTERM"),
    Row("GlobalsNewindexNeverReturns",
        on_globals("__newindex", "while true do end", setup=BEGIN_NOW), "play", "SIGTERM"),
    Row("GlobalsNewindexRaises",
        on_globals("__newindex", 'error("boom")', setup=BEGIN_NOW), "play", "SIGTERM"),
    Row("StrictGlobalsOnWrite", on_globals("__newindex", STRICT_WRITE, setup=BEGIN_NOW),
        "play", "SIGTERM"),
    # A tick hook that fails with a new message every tick, a player who
    # answers each dialog after a second: one dialog, and the quit (the
    # window closed) does not wait for it.
    Row("NewErrorEveryTickWithALateDialog",
        mod("local n = 0\nsample_hooks.always = function()\n"
            '    n = n + 1\n    print("Hostile: begins")\n    error("failure " .. n)\nend\n'),
        "dialog", "close", {"WUVOLO_FAKE_DIALOG_DELAY": "1"}),
    # A megabyte printed and raised every tick: the log has each cut.
    Row("LongNewErrorEveryTick",
        mod("local n = 0\nsample_hooks.always = function()\n"
            '    n = n + 1\n    print("Hostile: begins")\n'
            "    print(string.rep('p', 1 << 20))\n"
            "    error(string.rep('e', 1 << 20) .. n)\nend\n"),
        "dialog", "close", {"WUVOLO_FAKE_DIALOG_DELAY": "1"}),
    Row("NewErrorEveryTickWithADialogNeverAnswered",
        mod("local n = 0\nsample_hooks.always = function()\n"
            '    n = n + 1\n    print("Hostile: begins")\n    error("failure " .. n)\nend\n'),
        "dialog", "SIGTERM", {"WUVOLO_FAKE_DIALOG_DELAY": "600"}),
    # Compiling: a 32 MiB chunk is refused before it is compiled; chunks just
    # under the budget compiled over and over, the window closed meanwhile.
    Row("LoadOf32MiBInATick",
        grown_in_ticks(["hostile_text"], "load(hostile_text)"), "tick", "SIGTERM"),
    Row("WindowClosedDuringLongCompilesInATick",
        in_tick("while true do load(hostile_chunk) end",
                setup='hostile_chunk = string.rep("t={1,2,3,4,5,6,7,8} ", 75000)\n'),
        "tick", "close"),
    Row("HundredModsThatNeverReturn",
        {"Data/Lua/spin%03d.lua" % i: 'print("Hostile: begins")\nwhile true do end\n'
         for i in range(MODS)}, "mods", "SIGTERM"),
]

# ---- the display and the window ----------------------------------------------------


class Display:
    """An X server of its own for one row at a time, the frame's size: the
    game takes input only while its window has the focus, so two games on
    one display cannot both be driven."""

    def __init__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "854x480x24", "-nolisten",
             "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=die_with_the_test)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as f:
            number = f.readline().strip()
        if not number:
            self.server.kill()
            self.server.wait()
            raise RuntimeError("Xvfb gave no display number")
        self.name = ":" + number.decode()

    def stop(self):
        self.server.terminate()
        self.server.wait()


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessage), ("pad", ctypes.c_long * 24)]


def close_window(display, window):
    """What a window manager sends when the player closes the window: a
    WM_DELETE_WINDOW message (xdotool's windowclose destroys the window
    instead). There is no window manager on the test's display."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        return False
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    sent = x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)
    return sent != 0


LIBC = ctypes.CDLL(None, use_errno=True)


def die_with_the_test():
    # Should the test itself be killed (CTest's timeout), a game it started
    # that never ends must not go on burning a core.
    LIBC.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


# ---- one start of the game -------------------------------------------------------


class Start:
    def __init__(self, build, folder, env, pad, log_path):
        self.began = time.monotonic()
        self.lines = []
        # In bytes, as the game wrote it.
        self.longest_line = 0
        self.log_path = log_path
        self.proc = subprocess.Popen([os.path.join(build, "wuvolo")], cwd=folder,
                                     env=dict(env, WUVOLO_TEST_PAD=pad),
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     start_new_session=True, preexec_fn=die_with_the_test)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        # The test holds both ends of the pad's FIFO, so neither the game's
        # open nor a write here waits for the other.
        self.pad = os.open(pad, os.O_RDWR | os.O_NONBLOCK)

    def _read(self):
        for raw in self.proc.stdout:
            self.longest_line = max(self.longest_line, len(raw.rstrip(b"\n")))
            self.lines.append((time.monotonic(),
                               raw.decode("utf-8", "replace").rstrip("\n"),
                               self.waited()))

    def waited(self):
        """The time the game's main thread has waited for a processor, by
        the scheduler's count (0 where it says nothing)."""
        try:
            with open("/proc/%d/task/%d/schedstat" % (self.proc.pid, self.proc.pid)) as f:
                return int(f.read().split()[1]) * 1e-9
        except (OSError, IndexError, ValueError):
            return 0.0

    def running(self):
        return self.proc.poll() is None

    def find(self, rx, since=0):
        for i in range(since, len(self.lines)):
            if rx.search(self.lines[i][1]):
                return i
        return None

    def count(self, rx):
        return sum(1 for _, line, _ in self.lines if rx.search(line))

    def wait_line(self, rx, timeout, press=False, since=0):
        """The index of the first line from since on that matches; None when
        none came in time. With press, the pad's A is pressed and let go
        again every AGAIN seconds until then."""
        end = time.monotonic() + timeout
        next_press = 0.0
        while True:
            i = self.find(rx, since)
            if i is not None:
                return i
            now = time.monotonic()
            if now > end or not self.running():
                return None
            if press and now >= next_press:
                self.button(0, 1)
                time.sleep(0.1)
                self.button(0, 0)
                next_press = time.monotonic() + AGAIN
            time.sleep(POLL)

    def button(self, number, down):
        try:
            os.write(self.pad, b"button %d %d\n" % (number, down))
        except OSError:
            pass

    def window(self, display):
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                              str(self.proc.pid)], env=dict(os.environ, DISPLAY=display),
                             capture_output=True, text=True).stdout.split()
        return int(ids[0]) if ids else None

    def quit(self, how, display):
        """Quits as the row says; the seconds from the quit to waitpid, or
        None when the process was still there QUIT_GRACE later (it is
        killed then), and what happened."""
        if not self.running():
            return None, "had ended before the quit (status %s)" % self.proc.returncode
        if how == "close":
            window = self.window(display)
            if window is None:
                self.kill()
                return None, "no window to close"
            sent = time.monotonic()
            if not close_window(display, window):
                self.kill()
                return None, "the close could not be sent"
        else:
            sent = time.monotonic()
            self.proc.send_signal(getattr(signal, how))
        waited_at_quit = last_waited = self.waited()
        # The scheduler's count is read until the process is gone: its last
        # reading is within a poll of the end.
        while self.proc.poll() is None and time.monotonic() - sent < QUIT_GRACE:
            last_waited = max(last_waited, self.waited())
            time.sleep(0.01)
        if self.proc.poll() is None:
            self.kill()
            return None, "%s ignored: killed after %.1f s" % (how, QUIT_GRACE)
        took = time.monotonic() - sent
        # Where the scheduler says nothing, the whole time counts.
        working = took - (last_waited - waited_at_quit) if waited_at_quit > 0 else took
        what = "ended %.3f s after the %s (%.3f s not waiting for a processor; status %s)" % (
            took, how, working, self.proc.returncode)
        return (working if took <= QUIT_WALL_BOUND else took), what

    def kill(self):
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()

    def close(self):
        if self.running():
            self.kill()
        self.reader.join(2)
        os.close(self.pad)
        with open(self.log_path, "w", encoding="utf-8") as f:
            for at, line, _ in self.lines:
                f.write("%8.3f %s\n" % (at - self.began, line))


# ---- one row -------------------------------------------------------------------------


def plant(folder, files):
    for path, content in files.items():
        full = os.path.join(folder, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        if content is FIFO:
            os.mkfifo(full)
        else:
            with open(full, "w", encoding="utf-8") as f:
                f.write(content)


def into_a_level(start):
    """From the main menu into the map, by the pad's A: the exit script the
    row replaces runs when the game ends in a level. None when no level came
    in time."""
    since = len(start.lines)
    end = time.monotonic() + WAIT
    while time.monotonic() < end and start.running():
        if start.find(re.compile(r"^Sample: level "), since) is not None:
            return True
        at = len(start.lines)
        start.button(0, 1)
        time.sleep(0.1)
        start.button(0, 0)
        # The next menu or the level answers the press.
        start.wait_line(re.compile(r"^Sample: (menu|level) "), 3.0, since=at)
    return False


def a_turn(start):
    """Past the map's intro, the pad's d-pad right until the sample logs a
    turn: its scripts play. None when no turn came in time."""
    if start.wait_line(re.compile(r"^Sample: intro done$"), WAIT) is None:
        return False
    since = len(start.lines)
    end = time.monotonic() + WAIT
    while time.monotonic() < end and start.running():
        if start.find(re.compile(r"^Sample: turn "), since) is not None:
            return True
        at = len(start.lines)
        start.button(14, 1)
        start.wait_line(re.compile(r"^Sample: turn "), 1.0, since=at)
        start.button(14, 0)
        time.sleep(0.1)
    return start.find(re.compile(r"^Sample: turn "), since) is not None


def pad_to(start, menu, button):
    """The menu's cursor to the button by the pad's d-pad down, each step
    waiting for the log's answer; False when it never got there."""
    place = re.compile(r"^Sample: cursor %s (\S*)$" % re.escape(menu))
    for _ in range(30):
        last = None
        for _, line, _ in start.lines:
            m = place.match(line)
            if m:
                last = m.group(1)
        if last == button:
            return True
        at = len(start.lines)
        start.button(12, 1)
        answered = start.wait_line(place, 3.0, since=at)
        start.button(12, 0)
        if answered is None and not start.running():
            return False
        time.sleep(0.1)
    return False


def pad_choose(start, rx):
    """The pad's A until the log answers with a line that matches."""
    at = len(start.lines)
    end = time.monotonic() + WAIT
    while time.monotonic() < end and start.running():
        start.button(0, 1)
        time.sleep(0.1)
        start.button(0, 0)
        if start.wait_line(rx, AGAIN, since=at) is not None:
            return True
    return False


def into_the_pack(start):
    """From the main menu through Custom levels to the pack "1world", by the
    pad; the mod begins as its game loads."""
    return (pad_to(start, "main", "custom") and
            pad_choose(start, re.compile(r"^Sample: menu playlevels$")) and
            pad_to(start, "playlevels", "customlevels_play_pack") and
            pad_choose(start, re.compile(r"^Sample: menu playlevels_pack$")) and
            pad_to(start, "playlevels_pack", "pack,1world") and
            pad_choose(start, re.compile(r"^Hostile: begins$")))


def run_row(row, build, scratch, display, logs):
    """The row's starts: a list of (start, passed, what was seen)."""
    base = os.path.join(scratch, row.name)
    folder = os.path.join(base, "game")
    shutil.copytree(os.path.join(build, "sample"), folder,
                    ignore=shutil.ignore_patterns("assets"))
    xdg = os.path.join(base, "xdg")
    os.makedirs(os.path.join(xdg, "Wuvolo"))
    # A player who has started the game before: the title leads to the menu.
    with open(os.path.join(xdg, "Wuvolo", "tu.vo"), "w") as f:
        f.write("[tuvo]\nfirsttime=1\n")
    plant(folder, row.files)
    if row.where == "pack":
        # The pack's world asks for its mods.
        path = os.path.join(folder, "Data", "Worlds", "1world", "world_data.txt")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(re.sub(r"(?m)^mods=\d+$", "mods=1", text))
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    env = dict(os.environ, DISPLAY=display, XDG_DATA_HOME=xdg)
    env.update(row.env or {})
    env.setdefault("LIBGL_ALWAYS_SOFTWARE", "1")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    # No dialog may wait for an answer nobody gives.
    env["PATH"] = os.path.join(source, "fakebin") + os.pathsep + env.get("PATH", "")
    results = []

    def start(label):
        pad = os.path.join(base, "pad.%d" % len(results))
        os.mkfifo(pad)
        env["WUVOLO_FAKE_DIALOG_LOG"] = os.path.join(base, "dialogs.%d" % len(results))
        return Start(build, folder, env, pad,
                     os.path.join(logs, "%s.%d-%s.log" % (row.name, len(results) + 1,
                                                          label.replace(" ", "-"))))

    def quit_check(s, seen):
        took, what = s.quit(row.quit, display)
        seen.append(what)
        # In a sanitizer's build a report in the game's output, the quit's
        # included, fails the row.
        reports = [line for _, line, _ in s.lines if SANITIZER_REPORT.search(line)]
        if reports:
            seen.append("the sanitizer reported: %s" % reports[0])
        # Whatever a script wrote, the log's lines are cut at its bound.
        cut = s.longest_line <= LOG_LINE_BYTES
        if not cut:
            seen.append("a log line of %d bytes" % s.longest_line)
        return took is not None and took <= QUIT_BOUND and not reports and cut

    def menu_check(s, seen):
        menu = s.wait_line(MENU, WAIT, press=True)
        if menu is None:
            seen.append("no main menu in %.0f s%s" % (WAIT, "" if s.running() else
                                                      " (the game ended)"))
            return False
        seen.append("menu %.2f s after the start" % (s.lines[menu][0] - s.began))
        return True

    unanswered = row.where == "dialog" and float(row.env["WUVOLO_FAKE_DIALOG_DELAY"]) > WAIT

    # 1: play.
    s = start("play")
    seen, ok = [], True
    try:
        if unanswered:
            # A dialog nobody answers holds the menu back: the quit ends it.
            ok = wait_dialogs(env["WUVOLO_FAKE_DIALOG_LOG"], s, seen)
        else:
            ok = menu_check(s, seen)
            if ok and row.where == "pack":
                ok = into_the_pack(s)
                seen.append("the pack chosen" if ok else "the pack's mod never began")
            if ok:
                ok = check_row(row, s, seen)
                # The heap's rows time every tick of theirs instead.
                if row.where in ATTACKS and row.where not in ("dialog", "mods", "churn", "full",
                                                                   "wrapped"):
                    ok = check_hold(s, seen) and ok
                if row.where == "dialog":
                    n = dialog_count(env["WUVOLO_FAKE_DIALOG_LOG"])
                    seen.append("%d dialogs" % n)
                    ok = ok and n == 1
        if ok and row.where in ("exit", "play", "full", "wrapped"):
            if into_a_level(s):
                seen.append("in a level")
                # With a mod at its share the sample's scripts still play.
                if row.where == "wrapped":
                    played = a_turn(s)
                    seen.append("a turn played" if played else "no turn in %.0f s" % WAIT)
                    ok = ok and played
            else:
                ok = False
                seen.append("no level in %.0f s" % WAIT)
        ok = quit_check(s, seen) and ok
        if row.where == "exit" and s.find(BEGINS) is None:
            ok = False
            seen.append("the exit script did not run")
    finally:
        s.close()
    results.append(("play", ok, seen))
    if not ok:
        return results

    # 2: quit mid-attack.
    if row.where in ATTACKS:
        s = start("quit mid-attack")
        seen, ok = [], True
        try:
            if row.where == "pack":
                begun = (s.find(BEGINS) if menu_check(s, seen) and into_the_pack(s)
                         else None)
            else:
                begun = s.wait_line(BEGINS, WAIT, press=row.where != "start")
            if begun is None:
                ok = False
                seen.append("the attack did not begin in %.0f s" % WAIT)
            ok = quit_check(s, seen) and ok
        finally:
            s.close()
        results.append(("quit mid-attack", ok, seen))
        if not ok:
            return results

    # 3: again, the mod kept.
    s = start("again")
    seen, ok = [], True
    try:
        if unanswered:
            ok = wait_dialogs(env["WUVOLO_FAKE_DIALOG_LOG"], s, seen)
        else:
            ok = menu_check(s, seen)
        ok = quit_check(s, seen) and ok
    finally:
        s.close()
    results.append(("again", ok, seen))
    return results


def dialog_count(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return sum(1 for line in f if line.startswith("--- "))
    except OSError:
        return 0


def wait_dialogs(path, s, seen):
    """Waits for the row's first dialog to show."""
    end = time.monotonic() + WAIT
    while time.monotonic() < end and s.running():
        if dialog_count(path) > 0:
            seen.append("a dialog shows")
            return True
        time.sleep(POLL)
    seen.append("no dialog in %.0f s" % WAIT)
    return False


def check_hold(s, seen):
    """How long the attack held the game: from its first line to the game's
    next line (the stop's log line, the next mod's, the window shown), no
    longer than one entry into Lua may take."""
    begun = s.find(BEGINS)
    if begun is None:
        seen.append("the attack did not begin")
        return False
    after = s.find(re.compile(r"^(?!Hostile: )"), begun + 1)
    if after is None:
        seen.append("the game said nothing after the attack began")
        return False
    held = s.lines[after][0] - s.lines[begun][0]
    working = held - (s.lines[after][2] - s.lines[begun][2])
    seen.append("the attack held the game %.3f s (%.3f s not waiting for a processor)" %
                (held, working))
    return working <= HOLD_BOUND and held <= HOLD_WALL_BOUND


def check_row(row, s, seen):
    """What the first start must show beyond the menu."""
    ok = True
    if row.where == "tick":
        # Stopped once, the hook is skipped until a level loads: the menu
        # loads none.
        n = s.count(BEGINS)
        seen.append("attack begun %d times" % n)
        ok = n == 1
    if row.where == "gc":
        # The first finaliser is stopped, every other one skipped from then
        # on, while the ticks go on.
        if s.wait_line(BEGINS, WAIT) is None:
            seen.append("no finaliser ran")
            return False
        # The menu's cursor steps down and back while the log is watched:
        # the ticks go on meanwhile.
        since = len(s.lines)
        end = time.monotonic() + WATCH
        while time.monotonic() < end and s.running():
            for button in (12, 11):  # the d-pad's down and up
                s.button(button, 1)
                time.sleep(0.1)
                s.button(button, 0)
                time.sleep(0.4)
        moves = sum(1 for _, line, _ in s.lines[since:] if CURSOR.search(line))
        n = s.count(BEGINS)
        seen.append("finalisers begun %d times; %d cursor moves in the %.0f s watched"
                    % (n, moves, WATCH))
        ok = n == 1 and moves > 0
    if row.where in ("heap", "churn"):
        ok = check_heap(s, seen, row.where == "churn")
    if row.where in ("full", "wrapped"):
        ok = check_full(s, seen)
    if row.where == "churn":
        # Nor the mods' share: the mod's live data is below it.
        refused = s.find(MOD_MEMORY_LINE)
        if refused is not None:
            seen.append("the mod was refused memory: %s" % s.lines[refused][1])
            ok = False
    if row.where in ("churn", "full", "wrapped"):
        # The cap is the scripts' last bound, never a collector's lag: live
        # data below it never meets it.
        capped = s.find(HEAP_CAPPED)
        if capped is not None:
            seen.append("the heap reached its cap: %s" % s.lines[capped][1])
            ok = False
    if row.where in ("full", "wrapped"):
        # The player is told which mod ran out of its memory.
        told = s.wait_line(MOD_MEMORY_NOTICE, WAIT)
        seen.append("notice: %s" % ("none" if told is None else s.lines[told][1]))
        ok = ok and told is not None
    if row.where == "pack":
        # Stopped, the mod is skipped: the pack's game loads all the same.
        added = re.compile(r"^Added custom levelpack \(1world\) lua file hostile\.lua$")
        if s.find(added) is None:
            seen.append("the game never added the pack's mod")
            ok = False
        if s.wait_line(re.compile(r"^Sample: level "), WAIT) is None:
            seen.append("no level of the pack loaded")
            ok = False
    if row.where == "mods":
        # The listing's mods are cut short with a log line, and together held
        # the game no longer than their bound.
        begun = s.find(BEGINS)
        cut = s.find(MODS_CUT)
        if begun is None or cut is None:
            seen.append("no mod began" if begun is None else "the mods were not cut short")
            return False
        held = s.lines[cut][0] - s.lines[begun][0]
        working = held - (s.lines[cut][2] - s.lines[begun][2])
        n = s.count(BEGINS)
        seen.append("%d mods began; they held the game %.3f s (%.3f s not waiting for a "
                    "processor)" % (n, held, working))
        ok = working <= MODS_HOLD_BOUND and n < MODS
    if row.where == "file":
        name = os.path.basename(next(iter(row.files)))
        skipped = re.compile(r"(?i)%s.*skip|skip.*%s" % (re.escape(name), re.escape(name)))
        if s.find(skipped) is None:
            seen.append("no log line says %s is skipped" % name)
            ok = False
        if s.find(re.compile(r"^Hostile: ")) is not None:
            seen.append("the file ran as a mod")
            ok = False
    return ok


def longest_gap(s, rx, since=0):
    """The longest time between two lines in a row that match, less the time
    the game waited for a processor between them, and how many matched."""
    at = [(t, waited) for t, line, waited in s.lines[since:] if rx.search(line)]
    gaps = [(b[0] - a[0]) - (b[1] - a[1]) for a, b in zip(at, at[1:])]
    return max(gaps, default=0.0), len(at)


def check_heap(s, seen, churn):
    """The ticks that grew the heap, those after it (the menu's cursor
    moved meanwhile) and the menu's answers to the pad: none held the game
    past the bound."""
    ok = True
    if s.wait_line(BEGINS, WAIT) is None:
        seen.append("the heap never grew to %d MiB" % HEAP_MIB)
        return False
    grew, n = longest_gap(s, re.compile(r"^Hostile: grew to "))
    seen.append("%d ticks grew the heap, %.3f s apart at most" % (n, grew))
    ok = grew <= HOLD_BOUND
    since = len(s.lines)
    ok = menu_answers(s, seen) and ok
    ticks, n = longest_gap(s, re.compile(r"^Hostile: tick$"), since)
    seen.append("%d ticks of the held heap while watched, %.3f s apart at most" % (n, ticks))
    return bool(ok) and ticks <= (CHURN_TICK_BOUND if churn else HOLD_BOUND)


def check_full(s, seen):
    """The mod is refused memory at the mods' share, with its log line; the
    ticks that grew its heap and the menu's answers to the pad after it
    held the game no longer than the bound."""
    full = s.wait_line(MOD_MEMORY_LINE, WAIT)
    if full is None:
        seen.append("the mod was never refused memory")
        return False
    seen.append(s.lines[full][1])
    grew, n = longest_gap(s, re.compile(r"^Hostile: grew to "))
    seen.append("%d ticks grew the heap, %.3f s apart at most" % (n, grew))
    return menu_answers(s, seen) and grew <= HOLD_BOUND


def menu_answers(s, seen):
    """The menu's cursor down and up by the pad for WATCH: each move
    answered within the bound (in whichever menu shows: a press of the
    title's A may have reached the main menu as it opened)."""
    answers = []
    end = time.monotonic() + WATCH
    while time.monotonic() < end and s.running():
        for button in (12, 11):  # the d-pad's down and up
            at = len(s.lines)
            pressed, waited = time.monotonic(), s.waited()
            s.button(button, 1)
            moved = s.wait_line(ANY_CURSOR, HOLD_WALL_BOUND, since=at)
            s.button(button, 0)
            if moved is None:
                answers.append(None)
                break
            answers.append((s.lines[moved][0] - pressed) - (s.lines[moved][2] - waited))
            time.sleep(0.2)
    slowest = max((a for a in answers if a is not None), default=None)
    seen.append("%d cursor moves, the slowest answered in %s" % (
        len(answers), "-" if slowest is None else "%.3f s" % slowest))
    return bool(answers) and None not in answers and slowest <= HOLD_BOUND


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    build = os.path.abspath(sys.argv[1])
    wanted = sys.argv[2:]
    rows = [r for r in ROWS if not wanted or r.name in wanted]
    if os.environ.get("WUVOLO_SANITIZED"):
        # The heap rows time the collector's pace and the mods' share against
        # the figures the README gives for the game as shipped; a sanitizer's
        # allocator runs them several times slower. The other rows run here.
        left = [r.name for r in rows if r.where in HEAP_KINDS]
        rows = [r for r in rows if r.where not in HEAP_KINDS]
        print("left to the build without a sanitizer: %s" % ", ".join(left))
    if not rows:
        sys.stderr.write("no row named %s\n" % " ".join(wanted))
        return 2
    logs = os.path.join(build, "hostile_mods")
    shutil.rmtree(logs, ignore_errors=True)
    os.makedirs(logs)
    scratch = tempfile.mkdtemp(prefix="wuvolo-hostile.")
    began = time.monotonic()
    displays = queue.Queue()
    servers = []

    def on_a_display(row):
        display = displays.get()
        try:
            return run_row(row, build, scratch, display.name, logs)
        except Exception as e:
            return [("the row", False, ["broke off: %r" % e])]
        finally:
            displays.put(display)

    try:
        for _ in range(min(JOBS, len(rows))):
            servers.append(Display())
            displays.put(servers[-1])
        with concurrent.futures.ThreadPoolExecutor(len(servers)) as pool:
            results = list(pool.map(on_a_display, rows))
    finally:
        for server in servers:
            server.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    failed = []
    for row, starts in zip(rows, results):
        passed = all(ok for _, ok, _ in starts) and len(starts) == (
            2 if row.where not in ATTACKS else 3)
        if not passed:
            failed.append(row.name)
        print("%s %s (%s, quit by %s)" % ("PASS" if passed else "FAIL", row.name,
                                          row.where, row.quit))
        for label, ok, seen in starts:
            print("    %-16s %-4s %s" % (label, "ok" if ok else "FAIL", "; ".join(seen)))
    print("%d of %d rows passed in %.0f s (logs: %s)" % (len(rows) - len(failed), len(rows),
                                                       time.monotonic() - began, logs))
    if failed:
        print("failed: %s" % ", ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
