// Written by hand: the one writer of the play log list to its file below
// "./Logs\", shared by the application end, KS_savelog and KS_win.
#ifndef WUVOLO_SHEET_PLAYLOG_H
#define WUVOLO_SHEET_PLAYLOG_H

class Frames;

namespace sheet
{

// The first line of every play log, naming its comma-separated columns.
extern const char PLAY_LOG_HEADER[];

// Writes LoggingNew_368 to "./Logs\" + DataLog_230 string 1 + ".txt", CR LF
// lines, over an existing file; a name that would leave the folder is cut
// down to a plain one, an empty name saves nothing, the folder is made when
// missing and a failed write is logged.
void write_play_log(Frames *frame);

} // namespace sheet

#endif
