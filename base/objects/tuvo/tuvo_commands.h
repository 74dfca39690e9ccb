// The records that level sharing passes between the main thread, which
// queues requests and reads their results, and the worker thread, which runs
// them; and the list of written files whose caches the main thread drops.
#ifndef QUILLRUN_TUVO_COMMANDS_H
#define QUILLRUN_TUVO_COMMANDS_H

#include "mutex.h"

#include <atomic>
#include <string>
#include <vector>

enum TuvoCommandType { TUVO_DOWNLOAD = 0, TUVO_UPLOAD = 1, TUVO_LIST = 2, TUVO_REPORT = 3 };
enum TuvoCommandState { TUVO_PENDING = 0, TUVO_SUCCEEDED = 1, TUVO_FAILED = 2 };

struct LevelInfo {
    std::string id, name, author, difficulty, desc;
    std::string thumbnail; // local path of the downloaded thumbnail (list entries)
};

// The worker writes the result fields and the error first, then the state
// with an exchange as its last write; the main thread reads them only after
// it has seen state 1 or 2. cancelled is the main thread's alone.
class CommandBase
{
public:
    explicit CommandBase(int type) : type(type) {}
    virtual ~CommandBase() {}
    CommandBase(const CommandBase &) = delete;
    CommandBase &operator=(const CommandBase &) = delete;

    // The last write of the worker to the command.
    void finish(bool ok, const std::string &key = std::string());

    int type;
    std::atomic<bool> cancelled{false};
    std::atomic<int> state{TUVO_PENDING};
    std::string error;
};

class DownloadCommand : public CommandBase
{
public:
    DownloadCommand() : CommandBase(TUVO_DOWNLOAD) {}
    std::string code, map_path, data_path, thumb_path;
    LevelInfo info;
};

class UploadCommand : public CommandBase
{
public:
    UploadCommand() : CommandBase(TUVO_UPLOAD) {}
    std::string map_path, data_path, name, author, difficulty;
    std::string level_id;
};

class ListCommand : public CommandBase
{
public:
    ListCommand() : CommandBase(TUVO_LIST) {}
    int page = 0;
    std::string category, thumb_folder;
    int page_count = 0;
    std::vector<LevelInfo> levels;
};

class ReportCommand : public CommandBase
{
public:
    ReportCommand() : CommandBase(TUVO_REPORT) {}
    std::string code;
};

extern Mutex tuvo_cache_mutex;
// Paths written by transfers; the worker appends, the main thread drains.
extern std::vector<std::string> tuvo_cache_clears;

void tuvo_add_cache_clear(const std::string &path);
std::vector<std::string> tuvo_take_cache_clears();

#endif
