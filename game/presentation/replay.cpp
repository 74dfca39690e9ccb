// Written by hand: replaying a play log, a debugging aid. "startplayback"
// opens the log named in the settings and its first session, "newplayback"
// moves to the next session (after the last, back to the first) and
// "logcheck" feeds one recorded entry to the turn.
//
// The replay reads sessions: ["general"] "sessions" counts them, and group
// n + "logs" holds session n's "level" and its entries "1", "2", ... in
// order. A log file below "./Logs\" holds them either as that INI text or as
// the comma lines the game records (its header line first), which are read
// into the same form: a level start line opens a session, a "command" line
// adds its command, an "undo", "restart" or "end" event adds itself, and a
// session left without an end gets one. The file is outside data: its name
// must stay in the log folder, and a log without a usable session count or
// without the session to play stops the replay with a log line.
#include "generated/frame1_1.h"

#include "fileops.h"
#include "game/presentation/playlog.h"
#include "game/spine/access.h"
#include "media.h"
#include "objects/ini.h"
#include "objects/inicontent.h"
#include "objects/listext.h"
#include "objects/objectfactory.h"
#include "pathguard.h"
#include "platform.h"
#include "quillog.h"
#include "stringcommon.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

const char LOG_FOLDER[] = "./Logs\\";

FrameObject *replay(Frames *f)
{
    return last(f, TYPE_DATALOG_230);
}

FrameObject *general(Frames *f)
{
    return last(f, TYPE_DATAGENERAL_1);
}

INI *log_ini(Frames *f)
{
    return last<INI>(f, TYPE_INILOG_121);
}

std::string setting(Frames *f, const char *key)
{
    INI *settings = last<INI>(f, TYPE_INISETTINGS_122);
    return settings != nullptr ? settings->get_string("log", key) : std::string();
}

std::string session_group(double session)
{
    return fast_dtoa(session) + "logs";
}

// The entry of the current session at the current step; empty past its end.
std::string current_entry(Frames *f)
{
    INI *log = log_ini(f);
    FrameObject *state = replay(f);
    if (log == nullptr || !has_alterables(state))
        return std::string();
    return log->get_string(session_group(val(state, A)), fast_dtoa(val(state, D)));
}

bool replaying(Frames *f)
{
    return value(replay(f), B) == 1.0;
}

void stop_replay(Frames *f, const std::string &why)
{
    quillog_line("Replay stopped: ", why);
    set_value(replay(f), B, 0.0);
}

// The number of sessions the log declares, or -1 when the log cannot say:
// no count, one that is no whole number, or more sessions than the file has
// groups to hold them.
int session_count(INI *log, std::string &why)
{
    const std::string text = log->get_string("general", "sessions");
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        why = "the log has no session count";
        return -1;
    }
    const int groups = log->get_group_count();
    if (text.size() > 9 || fast_atoi(text) > groups) {
        why = "the log claims " + text + " sessions but holds " + fast_itoa(groups) +
              " groups";
        return -1;
    }
    return fast_atoi(text);
}

// The session that follows current: 1, 2, ..., sessions, then 1 again (1
// when there are none). 0, with why saying so, when the log cannot give it.
double next_session(INI *log, double current, std::string &why)
{
    const int sessions = session_count(log, why);
    if (sessions < 0)
        return 0.0;
    const double next = sessions == 0 ? 1.0 : std::fmod(current, double(sessions)) + 1.0;
    if (!log->has_group(session_group(next))) {
        why = "the log has no session " + fast_dtoa(next);
        return 0.0;
    }
    return next;
}

// The log file named in the settings, through the one path guard.
bool log_path(const std::string &name, std::string &path)
{
    return guarded_join(LOG_FOLDER, name + ".txt", path, "startplayback");
}

// The comma fields of a recorded line; a "," inside a field splits it, as
// the recorder writes them unquoted, so only the leading fields are relied on.
std::vector<std::string> fields(const std::string &line)
{
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == ',')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

bool ends_session(const std::string &entry)
{
    return entry == "end" || entry == "restart";
}

// The sessions of the recorded lines, in the form the replay reads.
SectionMap sessions_of(const std::string &text)
{
    SectionMap out;
    int sessions = 0, entries = 0;
    std::string last;
    auto add = [&](const std::string &entry) {
        out[fast_itoa(sessions) + "logs"][fast_itoa(++entries)] = entry;
        last = entry;
    };
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> f = fields(line);
        if (f.size() < 6)
            continue;
        const std::string &type = f[3], &event = f[4];
        if (type == "event" && event == "start") {
            if (sessions > 0 && !ends_session(last))
                add("end");
            sessions++;
            entries = 0;
            last.clear();
            // The level field is the level's file name, then ":" and its title.
            out[fast_itoa(sessions) + "logs"]["level"] = f[5].substr(0, f[5].find(':'));
        } else if (sessions > 0 && !event.empty() &&
                   (type == "command" ||
                    (type == "event" && (event == "undo" || ends_session(event))))) {
            add(event);
        }
    }
    out["general"]["sessions"] = fast_itoa(sessions);
    return out;
}

// A recorded log (its header first) is read into the log INI's content in
// the form the replay reads, so the INI object finds it there and never
// parses the comma lines as INI text.
void read_recorded(const std::string &path)
{
    std::string text;
    if (!File::file_readable(path) || !read_file(path.c_str(), text, true))
        return;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    const std::string header = PLAY_LOG_HEADER;
    if (text.compare(0, header.size(), header) != 0)
        return;
    get_ini_cache_entry(convert_path(path)) = sessions_of(text);
}

// The session to start from: the setting "session", 1 below that; the
// first session played is the one after it.
double start_session(Frames *f)
{
    const std::string text = setting(f, "session");
    const double session = fast_atof(text.data(), text.data() + text.size());
    return (session >= 1.0 ? session : 1.0) - 1.0;
}

} // namespace

void Frames::loop_startplayback_0()
{
    FrameObject *state = replay(this);
    INI *log = log_ini(this);
    if (!has_alterables(state) || log == nullptr)
        return;
    const std::string name = setting(this, "file");
    std::string path;
    if (!log_path(name, path)) {
        stop_replay(this, "no log file for the name \"" + name + "\"");
        return;
    }
    // The log is only read; it is checked whole before anything changes.
    read_recorded(path);
    log->load_file(path, true);
    const double from = start_session(this);
    std::string why;
    if (next_session(log, from, why) == 0.0) {
        stop_replay(this, path + ": " + why);
        return;
    }
    FrameObject *g = general(this);
    set_string(g, B, "tuvo");
    set_string(state, A, name);
    set_value(g, C, 0.0);
    if (INI *map = last<INI>(this, TYPE_INIMAP_86))
        map->load_file("./Data\\Worlds\\" + string(g, B) + "\\world_data.txt");
    set_value(state, A, from);
    set_value(state, B, 1.0);
    set_value(state, C, 0.0);
    set_value(state, D, 0.0);
    start_loop(LOOP_LOADGAME, 1);
    loop_newplayback_0();
    start_loop(LOOP_HIDETITLE, 1);
    set_value(state, E, 0.0);
    if (ListObject *lines = last<ListObject>(this, TYPE_LOGGINGNEW_368))
        lines->load_file(path);
}

void Frames::loop_newplayback_0()
{
    FrameObject *state = replay(this);
    INI *log = log_ini(this);
    if (!has_alterables(state) || log == nullptr)
        return;
    FrameObject *g = general(this);
    set_value(g, C, 0.0);
    std::string why;
    const double session = next_session(log, val(state, A), why);
    if (session == 0.0) {
        stop_replay(this, log->filename + ": " + why);
        return;
    }
    val(state, A) = session;
    val(state, D) = 0.0;
    set_string(g, C, log->get_string(session_group(session), "level"));
    start_loop(LOOP_CLEAR, 1);
    start_loop(LOOP_NEW, 1);
    val(state, E) = 0.0;
}

void Frames::loop_logcheck_0()
{
    FrameObject *state = replay(this);
    if (!has_alterables(state))
        return;
    val(state, D) += 1.0;
    val(state, E) += 1.0;
    if (!replaying(this))
        return;
    const std::string entry = current_entry(this);
    if (!entry.empty() && entry != "end" && entry != "restart" && entry != "undo") {
        LuaObject::push_str(entry);
        call_script("command");
    }
    // Each step reads the entry afresh: "command" may have moved the replay.
    FrameObject *g = general(this);
    const std::string after = current_entry(this);
    if (replaying(this) && (after == "end" || after == "restart")) {
        set_value(g, S, 1.0);
        set_value(g, T, 12.0);
        start_loop(LOOP_TRANSITION, 1);
        // The next step reads entry 0, which no log has.
        val(state, D) = -1.0;
    }
    if (replaying(this) && current_entry(this) == "undo") {
        start_loop(LOOP_UNDO, 1);
        const int n = pick_random(5, 1, 2, 3, 4, 5);
        media.play_name("undo" + fast_itoa(n), -1,
                        to_int(last_value(this, TYPE_DATAGENERAL3_225, F)), 0, 0, 0);
        const double steps = value(g, Q);
        set_value(g, D, 9.0 - std::min(5.0, std::floor(steps / 6.0)));
        set_value(g, Q, steps + 1.0);
    }
}
