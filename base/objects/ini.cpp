#include "objects/ini.h"

#include "assetfile.h"
#include "datastream.h"
#include "fileops.h"
#include "frame.h"
#include "frameservices.h"
#include "objects/inicodec.h"
#include "platform.h"
#include "platform_display.h"
#include "quillog.h"
#include "runstate.h"
#include "stringcommon.h"

#include <boost/unordered_map.hpp>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

ObjectPool<512, alignof(std::max_align_t)> INI::pool;
boost::unordered_map<std::string, SectionMap> INI::global_data;

namespace
{

const int DEFERRED_SAVES_SIZE = 32;
INI *deferred_saves[DEFERRED_SAVES_SIZE];
int deferred_saves_count = 0;
int deferred_saves_counter = 0;

bool is_queued(INI *obj)
{
    for (int i = 0; i < deferred_saves_count; i++) {
        if (deferred_saves[i] == obj)
            return true;
    }
    return false;
}

void unqueue(INI *obj)
{
    int n = 0;
    for (int i = 0; i < deferred_saves_count; i++) {
        if (deferred_saves[i] != obj)
            deferred_saves[n++] = deferred_saves[i];
    }
    deferred_saves_count = n;
}

// False when the queue is full even after dropping the entries the pass
// would skip.
bool queue_save(INI *obj)
{
    if (is_queued(obj))
        return true;
    if (deferred_saves_count == DEFERRED_SAVES_SIZE) {
        int n = 0;
        for (int i = 0; i < deferred_saves_count; i++) {
            if (deferred_saves[i]->needs_save())
                deferred_saves[n++] = deferred_saves[i];
        }
        deferred_saves_count = n;
        if (n == DEFERRED_SAVES_SIZE)
            return false;
    }
    deferred_saves[deferred_saves_count++] = obj;
    return true;
}

void create_parent_folder(const std::string &path)
{
    size_t sep = path.find_last_of("/\\");
    if (sep != std::string::npos && sep > 0)
        platform_create_directories(path.substr(0, sep));
}

// Every INI object alive, for the cache drops.
std::vector<INI *> live_objects;

// Changes whose object moved on to another file (or was destroyed) while
// their write failed: written again by every pass and at exit, for the file
// they belong to, until a write of that content succeeds or the file is
// dropped. One entry per file.
struct PendingWrite {
    std::string filename;
    SectionMap *content;
    std::string key;
    bool compression;
    File::Links links;
};
std::vector<PendingWrite> pending_writes;

void drop_pending_writes(const SectionMap &content)
{
    pending_writes.erase(std::remove_if(pending_writes.begin(), pending_writes.end(),
                                        [&](const PendingWrite &w) {
                                            return w.content == &content;
                                        }),
                         pending_writes.end());
}

// Files (by cache key) whose text did not read cleanly: the reading is
// damaged, and until the first write replaces the file its old bytes are
// still to be copied aside.
struct DamagedFile {
    bool damaged = false;
    bool copy_pending = false;
};
boost::unordered_map<std::string, DamagedFile> damaged_files;

const char *skip_reason(INISkipReason reason)
{
    switch (reason) {
    case INI_SKIP_ERROR:
        return "not a group or item line";
    case INI_SKIP_BEFORE_GROUP:
        return "above the first group";
    case INI_SKIP_AFTER_NUL:
        return "cut at a zero byte";
    }
    return "";
}

// The skipped lines of one read, logged up to a bound.
struct SkipLog {
    const std::string *filename;
    int count = 0;
    static const int LOGGED = 16;

    static void on_skip(void *user, int line, const char *text, size_t size,
                        INISkipReason reason)
    {
        SkipLog &log = *static_cast<SkipLog *>(user);
        if (++log.count > LOGGED)
            return;
        std::string shown;
        for (size_t i = 0; i < size && i < 80; i++) {
            const unsigned char c = (unsigned char)text[i];
            if (c >= 0x20 && c < 0x7F) {
                shown += char(c);
            } else {
                static const char digits[] = "0123456789abcdef";
                shown += "\\x";
                shown += digits[c >> 4];
                shown += digits[c & 15];
            }
        }
        if (size > 80)
            shown += "...";
        quillog_line("INI ", *log.filename, ": skipped line ", line, " (",
                     skip_reason(reason), "): ", shown);
    }
};

// The bytes of a content's file: its text, enciphered, then packed.
std::string file_text(const SectionMap &content, const std::string &key, bool compression)
{
    std::string text;
    ini_write_content(content, text);
    encrypt_ini_data(text, key);
    if (compression) {
        std::string packed;
        pack_huffman(text, packed);
        text.swap(packed);
    }
    return text;
}

// A write handed to the thread that replaces files while the main loop
// draws and waits (below).
struct BehindWrite {
    INI *obj;
    const SectionMap *content;
    std::string filename, text;
    File::Links links = File::Links::FOLLOW;
    bool written = false;
};
std::vector<BehindWrite> behind_writes;
std::vector<std::thread> behind_threads;
bool writes_may_go_behind = false;

void forget_written(const std::string &filename, const SectionMap &content);

// The writes handed off are on disk, or failed: a failed one leaves its
// object changed and queued, as a failed write of its own would.
void finish_behind_writes()
{
    for (std::thread &t : behind_threads)
        t.join();
    behind_threads.clear();
    std::vector<BehindWrite> done;
    done.swap(behind_writes);
    for (BehindWrite &w : done) {
        const bool live = std::find(live_objects.begin(), live_objects.end(), w.obj) !=
                          live_objects.end();
        if (w.written) {
            forget_written(w.filename, *w.content);
            continue;
        }
        quillog_repeat("Could not save INI file", "Could not save INI file: ", w.filename);
        if (live && w.obj->data == w.content && w.obj->filename == w.filename)
            w.obj->mark_unwritten();
    }
}

// Each file's temporary, its sync, the rename and the folder's sync take
// milliseconds of the disk's, and a busy disk can make one sync wait for
// hundreds: the files are replaced one thread each, so their syncs wait
// together rather than one after the other, while the tick draws and waits
// (done before the next tick begins) or the exit goes on. Writes of one file
// stay in their order on one thread.
void start_behind_writes()
{
    std::vector<std::vector<BehindWrite *>> by_file;
    for (BehindWrite &w : behind_writes) {
        const std::string key = ini_cache_key(w.filename);
        auto same = std::find_if(by_file.begin(), by_file.end(), [&](const auto &writes) {
            return ini_cache_key(writes.front()->filename) == key;
        });
        if (same == by_file.end())
            by_file.push_back({&w});
        else
            same->push_back(&w);
    }
    for (std::vector<BehindWrite *> &writes : by_file)
        behind_threads.emplace_back([writes] {
            for (BehindWrite *w : writes)
                w->written = File::replace_file(w->filename, w->text, w->links);
        });
}

// The exit's writes, made by a process of their own: a quit ends the game
// within its bound, and the kernel holds a process's end for as long as a
// sync of a busy disk runs in it. The game waits for them until shortly
// before that bound; past it they finish after the game has ended, so the
// player's last progress still reaches the disk (each file whole, by
// rename). One byte through the pipe tells each write's outcome.
void write_aside()
{
    if (behind_writes.empty())
        return;
    int results[2];
    const pid_t child = pipe2(results, O_CLOEXEC) == 0 ? fork() : -1;
    if (child == 0) {
        const int none = open("/dev/null", O_WRONLY);
        dup2(none, STDOUT_FILENO);
        dup2(none, STDERR_FILENO);
        // One thread only: a forked process starts no others. Should a lock
        // another thread of the game held at the fork stop it (a log
        // line's, say), it ends by itself two minutes on, the old files
        // whole, instead of lingering.
        signal(SIGALRM, SIG_DFL);
        alarm(120);
        for (BehindWrite &w : behind_writes) {
            const char done =
                File::replace_file(w.filename, w.text, w.links) ? 1 : 0;
            if (write(results[1], &done, 1) != 1)
                break;
        }
        _exit(0);
    }
    if (child < 0) {
        start_behind_writes();
        finish_behind_writes();
        return;
    }
    close(results[1]);
    const long long wait_until_us = platform_quit_wait_left_us();
    const long long began = platform_monotonic_us();
    size_t told = 0;
    bool aside = false;
    while (told < behind_writes.size()) {
        if (wait_until_us >= 0) {
            const long long left = wait_until_us - (platform_monotonic_us() - began);
            pollfd p = {results[0], POLLIN, 0};
            if (left <= 0 || poll(&p, 1, int(std::min<long long>(left / 1000 + 1, 50))) < 0) {
                if (left <= 0) {
                    aside = true;
                    break;
                }
                continue;
            }
            if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
        }
        char done;
        const ssize_t n = read(results[0], &done, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1)
            break;
        behind_writes[told++].written = done == 1;
    }
    close(results[0]);
    if (aside) {
        quillog_line("Quit: the disk is slow; ", behind_writes.size() - told,
                     " saves finish after the game ends");
        behind_writes.erase(behind_writes.begin() + long(told), behind_writes.end());
    } else {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    finish_behind_writes();
}

// Writes a content to its file, together with the other files given (all
// or none of them replaced); the one writer of INI files.
bool write_content(const std::string &filename, const SectionMap &content,
                   const std::string &key, bool compression,
                   std::vector<std::pair<std::string, std::string>> *others = nullptr,
                   File::Links links = File::Links::FOLLOW)
{
    // Files are replaced in the order they were saved.
    finish_behind_writes();
    quillog_line("Saving: ", filename);
    create_parent_folder(filename);
    auto damaged = damaged_files.find(ini_cache_key(filename));
    if (damaged != damaged_files.end() && damaged->second.copy_pending) {
        if (!File::keep_damaged_copy(filename, "INI")) {
            quillog_repeat("Could not save INI file", "Could not save INI file: ", filename);
            return false;
        }
        damaged->second.copy_pending = false;
    }
    std::string text = file_text(content, key, compression);
    bool written;
    if (others == nullptr) {
        written = File::replace_file(filename, text, links);
    } else {
        others->emplace_back(filename, std::move(text));
        written = File::replace_files(*others, links);
        others->pop_back();
    }
    if (!written)
        quillog_repeat("Could not save INI file", compression ? "Could not open Huffman file " : "Could not save INI file: ",
                     filename);
    if (written)
        forget_written(filename, content);
    return written;
}

// This content is now on disk under this name; pending writes of it to
// another name stay.
void forget_written(const std::string &filename, const SectionMap &content)
{
    const std::string written_key = ini_cache_key(filename);
    pending_writes.erase(std::remove_if(pending_writes.begin(), pending_writes.end(),
                                        [&](const PendingWrite &w) {
                                            return w.content == &content &&
                                                   ini_cache_key(w.filename) == written_key;
                                        }),
                         pending_writes.end());
}

// A deferred save of the main loop's tick: the text is made here, the file
// is replaced by the thread of the tick's writes. False when it must be
// written at once (a damaged file's old bytes to keep first, and in a tick
// a file whose links are refused, which may log; at exit its line is only
// lost with the writes of the exit's own process).
bool write_behind(INI *obj, bool at_exit = false)
{
    if (!writes_may_go_behind || obj->read_only || obj->filename.empty() ||
        (obj->links_refused && !at_exit))
        return false;
    auto damaged = damaged_files.find(ini_cache_key(obj->filename));
    if (damaged != damaged_files.end() && damaged->second.copy_pending)
        return false;
    quillog_line("Saving: ", obj->filename);
    create_parent_folder(obj->filename);
    behind_writes.push_back(BehindWrite{
        obj, obj->data, obj->filename,
        file_text(*obj->data, obj->encrypt_key, obj->use_compression), obj->links()});
    obj->changed = false;
    return true;
}

// The object could not write its changes before leaving their content.
void keep_pending(INI *obj)
{
    drop_pending_writes(*obj->data);
    pending_writes.push_back(
        PendingWrite{obj->filename, obj->data, obj->encrypt_key, obj->use_compression,
                     obj->links()});
}

void retry_pending_writes()
{
    std::vector<PendingWrite> retry;
    retry.swap(pending_writes);
    for (const PendingWrite &w : retry) {
        if (!write_content(w.filename, *w.content, w.key, w.compression, nullptr, w.links))
            pending_writes.push_back(w);
    }
}

// The file of a dropped content was replaced, removed or is to be read
// again: saving the objects' changes now would write the emptied content
// over it.
void forget_changes(const SectionMap &content)
{
    for (INI *obj : live_objects) {
        if (obj->data == &content)
            obj->changed = false;
    }
    drop_pending_writes(content);
    // The next read of the file decides afresh; a file replaced through
    // File is the one the player chose to keep.
    for (const INICache::value_type &entry : ini_cache) {
        if (&entry.second == &content)
            damaged_files.erase(entry.first);
    }
}

int current_tick()
{
    return RunState::frame != nullptr ? RunState::frame->update_count : 0;
}

// Leading blanks only, not other whitespace.
std::string skip_blanks(const std::string &s)
{
    size_t n = s.find_first_not_of(' ');
    return n == std::string::npos ? std::string() : s.substr(n);
}

double value_to_double(const std::string &value)
{
    if (value.empty())
        return 0.0;
    return fast_atof(value.data(), value.data() + value.size());
}

template <bool icase> inline bool same_char(char a, char b)
{
    if (!icase)
        return a == b;
    if (a >= 'A' && a <= 'Z')
        a = char(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z')
        b = char(b - 'A' + 'a');
    return a == b;
}

template <bool icase>
bool match_wildcard_tmpl(const std::string &pattern, const std::string &text)
{
    if (pattern.empty() || text.empty())
        return pattern == text;
    if (pattern.size() == 1 && pattern[0] == '*')
        return true;
    size_t p = 0;
    bool invert = false;
    if (pattern[0] == '!') {
        invert = true;
        p = 1;
    }
    const size_t m = pattern.size(), n = text.size();
    size_t t = 0;
    size_t star = std::string::npos, mark = 0;
    while (t < n) {
        if (p < m && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < m &&
                   (pattern[p] == '.' || same_char<icase>(pattern[p], text[t]))) {
            p++;
            t++;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return invert;
        }
    }
    while (p < m && pattern[p] == '*')
        p++;
    return (p == m) != invert;
}

const ItemMap *find_group(const SectionMap &content, const std::string &group)
{
    SectionMap::const_iterator it = content.find(group);
    return it != content.end() ? &it->second : nullptr;
}

// The n-th item in table order, or null.
const ItemMap::value_type *item_at(const SectionMap &content, const std::string &group,
                                   int index)
{
    const ItemMap *items = find_group(content, group);
    if (items == nullptr || index < 0 || size_t(index) >= items->size())
        return nullptr;
    ItemMap::const_iterator it = items->begin();
    std::advance(it, index);
    return &*it;
}

void copy_items(const ItemMap &source, ItemMap &destination, bool overwrite)
{
    for (const ItemMap::value_type &item : source) {
        if (overwrite)
            destination[item.first] = item.second;
        else
            destination.emplace(item.first, item.second);
    }
}

} // namespace

bool match_wildcard_icase(const std::string &pattern, const std::string &text)
{
    return match_wildcard_tmpl<true>(pattern, text);
}

bool match_wildcard(const std::string &pattern, const std::string &text)
{
    return match_wildcard_tmpl<false>(pattern, text);
}

INI::INI(int x, int y, int type_id) : FrameObject(x, y, type_id)
{
    live_objects.push_back(this);
    ini_content_dropped = forget_changes;
    // The last ticks' changes are still queued when the game quits.
    static bool exit_handler = false;
    if (!exit_handler) {
        RunState::call_on_exit(save_pending);
        exit_handler = true;
    }
}

INI::~INI()
{
    live_objects.erase(std::find(live_objects.begin(), live_objects.end(), this));
    if (needs_save() && write_file(filename, false) == SAVE_FAILED && shared)
        keep_pending(this);
    unqueue(this);
    drop_own_content();
}

void INI::dealloc()
{
    static_assert(sizeof(INI) <= 512, "INI fits its pool slot");
    this->~INI();
    pool.release(this);
}

INI *INI::create(int x, int y, int type_id)
{
    INI *obj = new (pool.alloc()) INI(x, y, type_id);
    obj->auto_save = true;
    obj->shared = false;
    obj->data = new SectionMap;
    return obj;
}

SectionMap &INI::content()
{
    if (data == nullptr) {
        data = new SectionMap;
        shared = false;
    }
    return *data;
}

void INI::drop_own_content()
{
    if (!shared)
        delete data;
    data = nullptr;
}

// The one rule of the deferred saves: an object that needs a save is in the
// queue, or is written at once when the queue has no room. Everything that
// can make an object need a save (a change, a failed write, auto-save turned
// on) ends here.
void INI::keep_queue_rule()
{
    if (!needs_save() || queue_save(this))
        return;
    write_file(filename, false);
}

bool INI::needs_save() const
{
    return auto_save && changed && !read_only && !filename.empty();
}

void INI::mark_unwritten()
{
    set_changed();
}

void INI::set_changed()
{
    changed = true;
    keep_queue_rule();
}

// ---- files -----------------------------------------------------------------

void INI::load_file(const std::string &path, bool read_only, bool, bool)
{
    std::string converted = convert_path(path);
    if (converted == filename && data != nullptr && !data->empty())
        return;
    // The unsaved changes belong to the file this object leaves; a write that
    // failed keeps them pending for that file. The changed flag speaks of the
    // attached content, so the object starts unchanged on the new file,
    // whether its old changes were written, are pending, or could not be
    // (read-only, no file).
    if (needs_save() && write_file(filename, false) == SAVE_FAILED && shared)
        keep_pending(this);
    changed = false;
    this->read_only = read_only;
    filename = converted;
    SectionMap &entry = get_ini_cache_entry(filename);
    if (data != &entry) {
        drop_own_content();
        data = &entry;
    }
    shared = true;
    if (!entry.empty())
        return;

    quillog_line("Loading ", filename, " (", get_name(), ")");
    create_parent_folder(filename);
    std::string text;
    bool unpacked = use_compression && decompress_huffman(filename, text);
    if (!unpacked && !read_file(filename.c_str(), text, true))
        return;
    encrypt_ini_data(text, encrypt_key);
    SkipLog skips;
    skips.filename = &filename;
    int result = ini_load_content(text, entry, SkipLog::on_skip, &skips);
    if (skips.count > SkipLog::LOGGED)
        quillog_line("INI ", filename, ": ", skips.count - SkipLog::LOGGED,
                     " more lines skipped");
    if (result != 0)
        quillog_repeat("INI load failed", "INI load failed (", filename, ") with code ", result);
    const std::string key = ini_cache_key(filename);
    if (skips.count > 0) {
        // Not overwritten with less: the first write keeps the old bytes.
        DamagedFile &state = damaged_files[key];
        state.damaged = true;
        state.copy_pending = true;
    } else {
        damaged_files.erase(key);
    }
}

bool INI::file_damaged() const
{
    auto it = damaged_files.find(ini_cache_key(filename));
    return it != damaged_files.end() && it->second.damaged;
}

bool INI::keep_damaged_copy()
{
    auto it = damaged_files.find(ini_cache_key(filename));
    if (it == damaged_files.end() || !it->second.copy_pending)
        return true;
    if (!File::keep_damaged_copy(filename, "INI"))
        return false;
    it->second.copy_pending = false;
    return true;
}

void INI::load_file(TempPath path)
{
    std::string text;
    path.read(text);
    load_string(text, false);
}

void INI::load_string(const std::string &text, bool merge)
{
    if (auto_save && changed)
        save_file(filename, false);
    if (!merge)
        content().clear();
    int result = ini_load_content(text, content());
    if (result != 0)
        quillog_line("INI load failed with code ", result);
}

void INI::merge_file(const std::string &path, bool)
{
    load_file(path, false);
}

INI::SaveResult INI::write_file(const std::string &path, bool force)
{
    if (path.empty())
        return SAVE_SKIPPED;
    if (read_only && !force)
        return SAVE_SKIPPED;
    filename = convert_path(path);
    if (!write_content(filename, content(), encrypt_key, use_compression, nullptr, links()))
        return SAVE_FAILED;
    changed = false;
    return SAVE_WRITTEN;
}

void INI::save_file(const std::string &path, bool force)
{
    // A changed object whose write failed tries again in the next pass.
    if (write_file(path, force) == SAVE_FAILED)
        keep_queue_rule();
}

bool INI::save_with(std::vector<std::pair<std::string, std::string>> &others)
{
    if (filename.empty() || read_only ||
        !write_content(filename, content(), encrypt_key, use_compression, &others, links()))
        return false;
    changed = false;
    return true;
}

void INI::save_file(bool force)
{
    save_file(filename, force);
}

void INI::close()
{
    content().clear();
    filename.clear();
}

void INI::reset(bool save)
{
    content().clear();
    if (save)
        set_changed();
}

// ---- current group and item ------------------------------------------------

void INI::set_group(const std::string &group)
{
    current_group = group;
}

void INI::set_group(const std::string &group, bool)
{
    current_group = group;
}

void INI::set_item(const std::string &item)
{
    current_item = item;
}

// ---- getters ---------------------------------------------------------------

std::string INI::get_string(const std::string &group, const std::string &item)
{
    return get_string_default(group, item, std::string());
}

std::string INI::get_string(const std::string &item)
{
    return get_string_default(current_group, item, std::string());
}

std::string INI::get_string_default(const std::string &group, const std::string &item,
                                    const std::string &def)
{
    const std::string *value;
    if ((!group.empty() && group[0] == ' ') || (!item.empty() && item[0] == ' '))
        value = ini_find_value(content(), skip_blanks(group), skip_blanks(item));
    else
        value = ini_find_value(content(), group, item);
    return value != nullptr ? *value : def;
}

double INI::get_value(const std::string &group, const std::string &item, double def)
{
    const std::string *value = ini_find_value(content(), group, item);
    return value != nullptr ? value_to_double(*value) : def;
}

double INI::get_value(const std::string &item)
{
    return get_value(current_group, item, 0.0);
}

int INI::get_value_int(const std::string &group, const std::string &item, int def)
{
    const std::string *value = ini_find_value(content(), group, item);
    return value != nullptr ? fast_atoi(*value) : def;
}

std::string INI::get_item_part(const std::string &group, const std::string &item,
                               int index, const std::string &def)
{
    if (index < 0)
        return def;
    std::string value = get_string(group, item);
    size_t start = 0;
    int n = 0;
    while (start < value.size()) {
        size_t comma = value.find(',', start);
        size_t end = comma == std::string::npos ? value.size() : comma;
        if (n == index)
            return value.substr(start, end - start);
        n++;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return def;
}

double INI::calc(const std::string &, const std::string &group)
{
    const ItemMap *items = find_group(content(), group);
    double sum = 0.0;
    if (items != nullptr) {
        for (const ItemMap::value_type &item : *items)
            sum += value_to_double(item.second);
    }
    return sum;
}

bool INI::has_group(const std::string &group)
{
    return find_group(content(), group) != nullptr;
}

bool INI::has_item(const std::string &group, const std::string &item)
{
    return ini_find_value(content(), group, item) != nullptr;
}

int INI::get_group_count()
{
    return int(content().size());
}

std::string INI::get_group_name(int index)
{
    SectionMap &c = content();
    if (index < 0 || size_t(index) >= c.size())
        return std::string();
    SectionMap::const_iterator it = c.begin();
    std::advance(it, index);
    return it->first;
}

int INI::get_item_count(const std::string &group)
{
    return int(content()[group].size());
}

int INI::get_item_count()
{
    return get_item_count(current_group);
}

std::string INI::get_item_name(const std::string &group, int index)
{
    const ItemMap::value_type *item = item_at(content(), group, index);
    return item != nullptr ? item->first : std::string();
}

std::string INI::get_string_index(const std::string &group, int index)
{
    const ItemMap::value_type *item = item_at(content(), group, index);
    return item != nullptr ? item->second : std::string();
}

double INI::get_value_index(const std::string &group, int index)
{
    const ItemMap::value_type *item = item_at(content(), group, index);
    return item != nullptr ? value_to_double(item->second) : 0.0;
}

// ---- changes ---------------------------------------------------------------

void INI::set_string(const std::string &group, const std::string &item,
                     const std::string &value)
{
    content()[group][item] = value;
    set_changed();
}

void INI::set_string(const std::string &item, const std::string &value)
{
    set_string(current_group, item, value);
}

void INI::set_value(const std::string &group, const std::string &item, double value)
{
    set_string(group, item, fast_dtoa(value));
}

void INI::set_value(const std::string &item, double value)
{
    set_value(current_group, item, value);
}

void INI::set_value_int(const std::string &group, const std::string &item, int value)
{
    set_string(group, item, fast_itoa(value));
}

void INI::delete_group(const std::string &group)
{
    content().erase(group);
    set_changed();
}

void INI::delete_group()
{
    delete_group(current_group);
}

void INI::delete_item(const std::string &group, const std::string &item)
{
    content()[group].erase(item);
    set_changed();
}

void INI::delete_item(const std::string &item)
{
    delete_item(current_group, item);
}

void INI::delete_pattern(const std::string &group, const std::string &item,
                         const std::string &value)
{
    for (SectionMap::value_type &g : content()) {
        if (!match_wildcard(group, g.first))
            continue;
        ItemMap &items = g.second;
        for (ItemMap::iterator it = items.begin(); it != items.end();) {
            if (match_wildcard(item, it->first) && match_wildcard(value, it->second))
                it = items.erase(it);
            else
                ++it;
        }
    }
    set_changed();
}

void INI::rename_group(const std::string &source, const std::string &destination,
                       int mode)
{
    SectionMap &c = content();
    if (c.find(source) == c.end()) {
        quillog_line("Cannot rename group, missing src group: ", source);
        return;
    }
    bool exists = c.find(destination) != c.end();
    if (mode == 2 && exists) {
        quillog_line("Cannot rename group, already exists: ", destination);
        return;
    }
    // Copying a group onto itself and removing the source would lose it.
    if (source == destination && (mode == 0 || mode == 1))
        return;
    if (mode == 0 || mode == 1 || mode == 2) {
        // Create the destination first: an insertion may rehash the outer
        // table, but the item tables stay where they are.
        ItemMap &dst = c[destination];
        const ItemMap &src = c.find(source)->second;
        if (mode == 0 || mode == 2)
            dst = src;
        else
            copy_items(src, dst, true);
    }
    c.erase(source);
    set_changed();
}

void INI::merge_object(INI *other, bool overwrite)
{
    SectionMap &c = content();
    SectionMap &o = other->content();
    if (&c != &o) {
        for (const SectionMap::value_type &group : o)
            copy_items(group.second, c[group.first], overwrite);
    }
    set_changed();
}

void INI::merge_group(INI *other, const std::string &source,
                      const std::string &destination, bool overwrite)
{
    SectionMap &c = content();
    SectionMap &o = other->content();
    if (&c != &o || source != destination) {
        ItemMap &dst = c[destination];
        const ItemMap *src = find_group(o, source);
        if (src != nullptr)
            copy_items(*src, dst, overwrite);
    }
    set_changed();
}

void INI::swap(const std::string &group)
{
    SectionMap::iterator it = content().find(group);
    if (it == content().end())
        return;
    ItemMap swapped;
    for (const ItemMap::value_type &item : it->second)
        swapped.emplace(item.second, item.first);
    it->second.swap(swapped);
}

// ---- searches --------------------------------------------------------------

void INI::search(const std::string &group, const std::string &item,
                 const std::string &value, int combination)
{
    search_queries.push_back(SearchQuery{group, item, value, combination});
    search_time = current_tick();
}

void INI::clear_results()
{
    search_queries.clear();
    search_results.clear();
}

void INI::evaluate_search()
{
    if (search_queries.empty())
        return;
    search_results.clear();
    for (const SectionMap::value_type &group : content()) {
        for (const ItemMap::value_type &item : group.second) {
            bool verdict = false;
            for (const SearchQuery &q : search_queries) {
                bool match = match_wildcard_icase(q.group, group.first) &&
                             match_wildcard_icase(q.item, item.first) &&
                             match_wildcard_icase(q.value, item.second);
                switch (q.combination) {
                case 0:
                    verdict = match;
                    break;
                case 1:
                    verdict = verdict || match;
                    break;
                case 2:
                    verdict = verdict && match;
                    break;
                case 3:
                    verdict = verdict != match;
                    break;
                default:
                    break;
                }
            }
            if (verdict)
                search_results.push_back(
                    SearchResult{group.first, item.first, item.second});
        }
    }
    search_queries.clear();
}

bool INI::has_search_results()
{
    evaluate_search();
    return !search_results.empty() && search_time == current_tick();
}

int INI::get_search_count()
{
    evaluate_search();
    return int(search_results.size());
}

std::string INI::get_search_result_group(int index)
{
    evaluate_search();
    if (index < 0 || size_t(index) >= search_results.size())
        return std::string();
    return search_results[size_t(index)].group;
}

std::string INI::get_search_result_item(int index)
{
    evaluate_search();
    if (index < 0 || size_t(index) >= search_results.size())
        return std::string();
    return search_results[size_t(index)].item;
}

std::string INI::get_search_result_string(int index)
{
    evaluate_search();
    if (index < 0 || size_t(index) >= search_results.size())
        return std::string();
    return search_results[size_t(index)].value;
}

// ---- not implemented -------------------------------------------------------

void INI::sort_group_by_name(const std::string &)
{
    quillog_line("Sort by name not implemented");
}

void INI::sort_group_by_value(const std::string &)
{
    quillog_line("Sort by value not implemented");
}

void INI::sort_group_by_value_comma(const std::string &)
{
    quillog_line("Sort group by value comma not implemented");
}

void INI::reverse(const std::string &)
{
    quillog_line("Reverse group not implemented");
}

// ---- the rest --------------------------------------------------------------

void INI::get_data(WriteStream &stream)
{
    std::string text;
    ini_write_content(content(), text);
    stream.write(text.data(), text.size());
}

std::string INI::as_string()
{
    std::string text;
    ini_write_content(content(), text);
    return text;
}

void INI::set_auto(bool on, bool autoload)
{
    auto_save = on;
    keep_queue_rule();
    if (autoload)
        quillog_line("Autoload not supported");
}

void INI::save_auto()
{
    set_changed();
}

void INI::set_compression(bool on)
{
    use_compression = on;
}

void INI::set_encryption_key(const std::string &key)
{
    encrypt_key = key;
}

void INI::set_global_data(const std::string &name)
{
    SectionMap &entry = global_data[name];
    if (data != &entry) {
        drop_own_content();
        data = &entry;
    }
    shared = true;
}

void INI::reset_global_data()
{
    for (auto &entry : global_data) {
        entry.second.clear();
        // No pending write may put the emptied content over a file.
        drop_pending_writes(entry.second);
    }
}

void INI::reset_cache(const std::string &path)
{
    ini_reset_cache(path);
}

void INI::reset_cache() {}

void INI::perform_deferred_saves()
{
    if (deferred_saves_counter < 44) {
        deferred_saves_counter++;
        return;
    }
    deferred_saves_counter = 0;
    finish_behind_writes();
    // Failed writes queue their objects again, into the emptied queue.
    INI *pending[DEFERRED_SAVES_SIZE];
    int count = deferred_saves_count;
    std::copy(deferred_saves, deferred_saves + count, pending);
    deferred_saves_count = 0;
    for (int i = 0; i < count; i++) {
        INI *obj = pending[i];
        if (obj->needs_save() && !write_behind(obj))
            obj->save_file(obj->filename, false);
    }
    retry_pending_writes();
    start_behind_writes();
}

void INI::begin_tick()
{
    writes_may_go_behind = true;
}

void INI::end_tick()
{
    finish_behind_writes();
    writes_may_go_behind = false;
}

// The deferred saves are counted and written at the end of every frame
// update.
static const bool saves_follow_frame_updates = [] {
    frame_services.end_of_update = &INI::perform_deferred_saves;
    frame_services.begin_tick = &INI::begin_tick;
    frame_services.end_tick = &INI::end_tick;
    return true;
}();

void INI::save_pending()
{
    // Queue order first; then any object the full queue could not take.
    INI *pending[DEFERRED_SAVES_SIZE];
    int count = deferred_saves_count;
    std::copy(deferred_saves, deferred_saves + count, pending);
    deferred_saves_count = 0;
    // The files are written side by side (above), as a tick's are: a quit
    // ends within its bound, and a slow disk should not spend it on one
    // file's syncs before the next file's begin.
    finish_behind_writes();
    // Older than the changes below, and written at once: a write made now
    // first finishes the writes handed off.
    retry_pending_writes();
    const bool went_behind = writes_may_go_behind;
    writes_may_go_behind = true;
    // A write made at once finishes the handed-off ones first: those wait
    // for the handed-off writes to be made.
    std::vector<INI *> at_once;
    for (int i = 0; i < count; i++) {
        if (pending[i]->needs_save() && !write_behind(pending[i], true))
            at_once.push_back(pending[i]);
    }
    for (INI *obj : live_objects) {
        if (obj->needs_save() && !write_behind(obj, true))
            at_once.push_back(obj);
    }
    writes_may_go_behind = went_behind;
    deferred_saves_count = 0;
    write_aside();
    for (INI *obj : at_once) {
        if (obj->needs_save())
            obj->write_file(obj->filename, false);
    }
}

int INI::get_pending_write_count()
{
    return int(pending_writes.size());
}

int INI::get_deferred_save_count()
{
    return deferred_saves_count;
}
