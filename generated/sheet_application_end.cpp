// Written by hand: the sheet's two application-end events, run once when the
// main loop stops: the scripts are told that the run ends, then the play
// log being recorded is saved once more, below "./Logs\"; and the one
// writer of that file.
#include "generated/frame1_1.h"

#include "generated/sheet_access.h"
#include "generated/sheet_playlog.h"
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
// also write: a name that would leave the folder keeps only its letters,
// digits, "_" and "-", and one left with none of them gets a fixed name.
std::string log_file_name(const std::string &name)
{
    const std::string file = name + ".txt";
    if (is_plain_relative_name(file))
        return file;
    std::string kept;
    for (unsigned char c : name)
        if (std::isalnum(c) || c == '_' || c == '-')
            kept += char(c);
    if (kept.empty())
        kept = FALLBACK_LOG_NAME;
    quillog_line("Play log name \"", name, "\" leaves the log folder; saving as ", kept, ".txt");
    return kept + ".txt";
}

void save_play_log(Frames *frame)
{
    if (value(frame, TYPE_DATALOG_230, C) != 1.0 || value(frame, TYPE_DATALOG_230, B) != 0.0)
        return;
    write_play_log(frame);
}

} // namespace

void sheet::write_play_log(Frames *frame)
{
    auto *log = static_cast<ListObject *>(frame->instances[TYPE_LOGGINGNEW_368].back);
    if (log == nullptr)
        return;
    // A failed save is the list's to handle; play goes on as usual.
    log->save_file(LOG_FOLDER + log_file_name(string(frame, TYPE_DATALOG_230, A)));
}

void Frames::on_app_1_end()
{
    if (value(this, TYPE_DATAGENERAL_1, C) == 0.0) {
        LuaObject::push_str("end");
        call_script("dolog");
    }
    save_play_log(this);
}
