// Written by hand: the sheet's two application-end events, run once when the
// main loop stops: the scripts are told that the run ends, then the play
// log being recorded is saved once more, below "./Logs\"; and the one
// writer of that file.
#include "generated/frame1_1.h"

#include "game/spine/access.h"
#include "game/presentation/playlog.h"
#include "objects/listext.h"
#include "objects/luaext.h"
#include "pathguard.h"
#include "quillog.h"

#include <cctype>

using namespace sheet;

namespace
{

const char LOG_FOLDER[] = "./Logs\\";
const char FALLBACK_LOG_NAME[] = "playlog";

// The log's name comes from the settings and the log INI, which scripts can
// also write: a name that would leave the folder (through a link too) keeps
// only its letters, digits, "_" and "-", and one left with none of them, or
// made only of dots, gets a fixed name. The path, or empty when even that
// one is refused.
std::string log_file_path(const std::string &name)
{
    std::string path;
    const bool dots_only = !name.empty() && name.find_first_not_of('.') == std::string::npos;
    if (!dots_only && guarded_join(LOG_FOLDER, name + ".txt", path, "play log"))
        return path;
    std::string kept;
    for (unsigned char c : name)
        if (std::isalnum(c) || c == '_' || c == '-')
            kept += char(c);
    if (kept.empty())
        kept = FALLBACK_LOG_NAME;
    quillog_line("Play log name \"", name, "\" leaves the log folder; saving as ", kept, ".txt");
    if (!guarded_join(LOG_FOLDER, kept + ".txt", path, "play log"))
        path.clear();
    return path;
}

void save_play_log(Frames *frame)
{
    if (value(frame, TYPE_DATALOG_230, C) != 1.0 || value(frame, TYPE_DATALOG_230, B) != 0.0)
        return;
    write_play_log(frame);
}

} // namespace

const char sheet::PLAY_LOG_HEADER[] =
    "ID,Global timestamp,Timestamp,Event type,Event,Level,Details";

void sheet::write_play_log(Frames *frame)
{
    auto *log = static_cast<ListObject *>(frame->instances[TYPE_LOGGINGNEW_368].back);
    if (log == nullptr)
        return;
    const std::string &name = string(frame, TYPE_DATALOG_230, A);
    // No name is no log to keep: a file called ".txt" would hide among the
    // others and be overwritten by every unnamed session.
    if (name.empty()) {
        quillog_line("Play log has no name; not saved");
        return;
    }
    const std::string path = log_file_path(name);
    if (path.empty())
        return;
    if (!File::directory_exists("./Logs"))
        File::create_directory("./Logs");
    // Play goes on as usual whether or not the log could be written.
    if (!log->save_file(path, File::Links::REFUSE))
        quillog_line("Could not save the play log to ", path);
}

void Frames::on_app_1_end()
{
    if (value(this, TYPE_DATAGENERAL_1, C) == 0.0) {
        LuaObject::push_str("end");
        call_script("dolog");
    }
    save_play_log(this);
}
