/*
 * Turns level-sharing calls from the event sheet into heap-allocated commands for a worker thread
 * and hands the results back one per tick. A request fills a command and queues it;
 * TuvoImpl::update later moves a finished one from out_commands to cond_cmd, and the conditions
 * and getters read only that one until the next update deletes it. out_commands is accessed under
 * tuvo_mutex, while cond_cmd and cond_trigger belong to the whole process, not to one object.
 * TuvoObject passes the scene's update and draw calls on to its TuvoImpl.
 */
#include "tuvo.h"

#include "collision.h"
#include "imagecache.h"
#include "layer.h"
#include "objects/ini.h"
#include "platform.h"
#include "tuvo_commands.h"
#include "tuvo_worker.h"
#include "tuvohttp.h"

// Null is a constant initialiser, in place before dynamic initialisers run, so it cannot overwrite
// a hook that another source file sets at start-up.
void (*text_input_hand_over)() = nullptr;

unsigned int global_loop_count = 0;

ObjectPool<256, alignof(std::max_align_t)> TuvoObject::pool;

namespace
{

// Getters return references, so their fallback has to outlive the call.
const std::string empty_text;

// Gives the command reported this tick if it has the given type, else null. The type test is what
// makes the callers' static_cast to the matching command class valid.
CommandBase *reported(int type)
{
    if (!cond_trigger || cond_cmd == nullptr || cond_cmd->type != type)
        return nullptr;
    return cond_cmd;
}

bool reported_with(int type, bool failed)
{
    CommandBase *c = reported(type);
    // update() reports a command only once its state has left TUVO_PENDING, so not failed means
    // succeeded here.
    return c != nullptr && (c->state.load() == TUVO_FAILED) == failed;
}

const LevelInfo *list_entry(int i)
{
    auto *c = static_cast<ListCommand *>(reported(TUVO_LIST));
    // With 3 levels, indexes 0 to 2 pass; -1 and 3 give null.
    if (c == nullptr || i < 0 || static_cast<size_t>(i) >= c->levels.size())
        return nullptr;
    return &c->levels[static_cast<size_t>(i)];
}

const LevelInfo *downloaded()
{
    auto *c = static_cast<DownloadCommand *>(reported(TUVO_DOWNLOAD));
    return c == nullptr ? nullptr : &c->info;
}

} // namespace


// ---- level sharing ---------------------------------------------------------

TuvoImpl::TuvoImpl()
{
    tuvo_start_worker();
}

TuvoImpl::~TuvoImpl()
{
    // The worker serves the whole process; what this object asked for is
    // never reported.
    CancelQueries();
}

void TuvoImpl::UploadLevel(const std::string &map_path, const std::string &data_path,
                           const std::string &name, const std::string &author,
                           const std::string &difficulty)
{
    // The fields are filled before queueing, because the worker may take the command up as soon as
    // it is queued. The command is deleted by update(), not here.
    auto *c = new UploadCommand;
    c->map_path = map_path;
    c->data_path = data_path;
    c->name = name;
    c->author = author;
    c->difficulty = difficulty;
    queue_command(c);
}

void TuvoImpl::UploadLevelOld(const std::string &map_path, const std::string &data_path,
                              const std::string &name, const std::string &author, int)
{
    // The numeric difficulty is ignored; uploads made this way go out as "Normal".
    UploadLevel(map_path, data_path, name, author, "Normal");
}

void TuvoImpl::DownloadLevel(const std::string &code, const std::string &map_path,
                             const std::string &data_path, const std::string &thumb_path)
{
    auto *c = new DownloadCommand;
    c->code = code;
    c->map_path = map_path;
    c->data_path = data_path;
    c->thumb_path = thumb_path;
    queue_command(c);
}

void TuvoImpl::ListLevels(const std::string &category, int page,
                          const std::string &thumb_folder)
{
    auto *c = new ListCommand;
    c->category = category;
    c->page = page;
    c->thumb_folder = thumb_folder;
    // Drops one trailing separator of either kind, so "thumbs/" and "thumbs" give the same folder.
    if (!c->thumb_folder.empty() &&
        (c->thumb_folder.back() == '/' || c->thumb_folder.back() == '\\'))
        c->thumb_folder.pop_back();
    queue_command(c);
}

void TuvoImpl::ReportLevel(const std::string &code)
{
    auto *c = new ReportCommand;
    c->code = code;
    queue_command(c);
}

void TuvoImpl::CancelQueries()
{
    // Only marks the commands: the worker may still be using them, so update() frees each after it
    // has ended. A result already reported has left the queue and stays readable for its tick.
    tuvo_mutex.lock();
    for (CommandBase *c : out_commands)
        c->cancelled = true;
    tuvo_mutex.unlock();
}

bool TuvoImpl::RequestPending()
{
    tuvo_mutex.lock();
    bool pending = false;
    for (CommandBase *c : out_commands)
        pending = pending || !c->cancelled;
    tuvo_mutex.unlock();
    return pending;
}

void TuvoImpl::SetTimeout(int seconds)
{
    tuvohttp_timeout = seconds;
}

bool TuvoImpl::LevelUploadCompleted()
{
    return reported_with(TUVO_UPLOAD, false);
}

bool TuvoImpl::LevelUploadFailed()
{
    return reported_with(TUVO_UPLOAD, true);
}

bool TuvoImpl::LevelDownloadCompleted()
{
    return reported_with(TUVO_DOWNLOAD, false);
}

bool TuvoImpl::LevelDownloadFailed()
{
    return reported_with(TUVO_DOWNLOAD, true);
}

bool TuvoImpl::LevelListRetrieved()
{
    return reported_with(TUVO_LIST, false);
}

bool TuvoImpl::LevelListError()
{
    return reported_with(TUVO_LIST, true);
}

bool TuvoImpl::OnReportSuccess()
{
    return reported_with(TUVO_REPORT, false);
}

bool TuvoImpl::OnReportFailure()
{
    return reported_with(TUVO_REPORT, true);
}

const std::string &TuvoImpl::GetError()
{
    // Returned only when nothing is reported. A command that finished well has its error cleared,
    // so it gives an empty string instead.
    static const std::string no_error = "(no error)";
    if (!cond_trigger || cond_cmd == nullptr)
        return no_error;
    return cond_cmd->error;
}

const std::string &TuvoImpl::GetUploadedLevelID()
{
    auto *c = static_cast<UploadCommand *>(reported(TUVO_UPLOAD));
    return c == nullptr ? empty_text : c->level_id;
}

const std::string &TuvoImpl::GetDownloadedLevelName()
{
    const LevelInfo *l = downloaded();
    return l == nullptr ? empty_text : l->name;
}

const std::string &TuvoImpl::GetDownloadedLevelAuthor()
{
    const LevelInfo *l = downloaded();
    return l == nullptr ? empty_text : l->author;
}

const std::string &TuvoImpl::GetDownloadedLevelDifficulty()
{
    const LevelInfo *l = downloaded();
    return l == nullptr ? empty_text : l->difficulty;
}

int TuvoImpl::GetLevelListCount()
{
    auto *c = static_cast<ListCommand *>(reported(TUVO_LIST));
    return c == nullptr ? 0 : static_cast<int>(c->levels.size());
}

int TuvoImpl::GetLevelListPageCount()
{
    auto *c = static_cast<ListCommand *>(reported(TUVO_LIST));
    return c == nullptr ? 0 : c->page_count;
}

const std::string &TuvoImpl::GetLevelListID(int i)
{
    const LevelInfo *l = list_entry(i);
    return l == nullptr ? empty_text : l->id;
}

const std::string &TuvoImpl::GetLevelListName(int i)
{
    const LevelInfo *l = list_entry(i);
    return l == nullptr ? empty_text : l->name;
}

const std::string &TuvoImpl::GetLevelListAuthor(int i)
{
    const LevelInfo *l = list_entry(i);
    return l == nullptr ? empty_text : l->author;
}

const std::string &TuvoImpl::GetLevelListDifficulty(int i)
{
    const LevelInfo *l = list_entry(i);
    return l == nullptr ? empty_text : l->difficulty;
}

const std::string &TuvoImpl::GetLevelListTagline(int i)
{
    const LevelInfo *l = list_entry(i);
    return l == nullptr ? empty_text : l->desc;
}

const std::string &TuvoImpl::GetLevelListThumbnail(int i)
{
    const LevelInfo *l = list_entry(i);
    return l == nullptr ? empty_text : l->thumbnail;
}

int TuvoImpl::GetDownloadedLevelDifficultyOld()
{
    // Looks at no type: 0 while any command is reported, -1 otherwise.
    return cond_trigger && cond_cmd != nullptr ? 0 : -1;
}

int TuvoImpl::GetLevelListDifficultyOld(int)
{
    return GetDownloadedLevelDifficultyOld();
}

int TuvoImpl::GetINIGroupCount(FrameObject *ini)
{
    return static_cast<INI *>(ini)->get_group_count();
}

std::string TuvoImpl::GetINIGroupName(FrameObject *ini, int n)
{
    return static_cast<INI *>(ini)->get_group_name(n);
}

void TuvoImpl::DeleteINIGroup(FrameObject *ini, const std::string &group)
{
    static_cast<INI *>(ini)->delete_group(group);
}

// Call it once per tick: a second call would delete the result just reported before the events
// could read it.
void TuvoImpl::update()
{
    // Ends the previous report; references that getters returned into that command become invalid
    // here.
    delete cond_cmd;
    cond_cmd = nullptr;
    cond_trigger = false;
    global_loop_count++;

    tuvo_mutex.lock();
    // Reports at most one command, in queue order. With A cancelled but still running, B finished
    // and C finished, A is passed over, B is reported and C waits for the next tick.
    for (size_t i = 0; i < out_commands.size();) {
        CommandBase *c = out_commands[i];
        const bool pending = c->state.load() == TUVO_PENDING;
        // A cancelled command holds nothing up: it goes once it has ended.
        if (c->cancelled) {
            if (pending) {
                i++;
                continue;
            }
            // The next command slides into slot i, so i stays as it is.
            out_commands.erase(out_commands.begin() + static_cast<long>(i));
            delete c;
            continue;
        }
        // Later commands wait for this one, even when they have finished.
        if (pending)
            break;
        // Ownership passes from the queue to cond_cmd, which the next update deletes.
        out_commands.erase(out_commands.begin() + static_cast<long>(i));
        cond_trigger = true;
        cond_cmd = c;
        break;
    }
    tuvo_mutex.unlock();

    if (text_input_hand_over != nullptr)
        text_input_hand_over();

    // Draining after the report means that paths recorded before a command finished lose their
    // cached contents in the tick that reports it, ahead of the event pass.
    for (const std::string &path : tuvo_take_cache_clears()) {
        INI::reset_cache(path);
        unload_image_cache(convert_path(path));
    }
}

// ---- the extension object --------------------------------------------------

TuvoObject::TuvoObject(int x, int y, int type_id) : FrameObject(x, y, type_id)
{
    width = 1000;
    height = 1000;
    collision = new InstanceBox(this);
}

TuvoObject::~TuvoObject()
{
    // The box's own destructor leaves the layer grid.
    delete static_cast<InstanceBox *>(collision);
    // The base destructor still runs after this body and must not find a dangling pointer.
    collision = nullptr;
}

void TuvoObject::dealloc()
{
    // Objects live in fixed 256-byte pool slots, so the destructor is called by hand and the slot
    // given back afterwards, with no delete. A class grown past the slot size stops the build
    // here.
    static_assert(sizeof(TuvoObject) <= 256, "TuvoObject fits its pool slot");
    this->~TuvoObject();
    pool.release(this);
}

void TuvoObject::draw()
{
    tuvo.draw();
}

void TuvoObject::skip_draw()
{
    tuvo.skip_draw();
}

void TuvoObject::update()
{
    tuvo.update();
}

// While the text input is open the layers skip every object but the
// dialog's; an extension object then empties its queue undrawn.
static void skip_extension_draw(FrameObject *obj)
{
    // The hook takes any FrameObject, so the cast picks out the extension objects and gives null
    // for the rest.
    if (TuvoObject *extension = dynamic_cast<TuvoObject *>(obj))
        extension->skip_draw();
}

// The bool exists for its initialiser, which installs the hook during static initialisation.
static const bool layers_skip_extension_draws = [] {
    layer_draw_hooks.skip_draw = &skip_extension_draw;
    return true;
}();
