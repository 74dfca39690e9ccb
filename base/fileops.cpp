#include "fileops.h"

#include "imagecache.h"
#include "objects/inicontent.h"
#include "quillog.h"
#include "runstate.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/random.h>
#include <unistd.h>

namespace
{

std::string appdata_directory;

bool write_all(int fd, const char *data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool modified_time(const std::string &path, time_t &mtime)
{
    struct stat st;
    if (stat(convert_path(path).c_str(), &st) != 0)
        return false;
    mtime = st.st_mtime;
    return true;
}

// The file a write of path is to replace: the end of its chain of links,
// which need not exist yet, so a link is kept and its target written. False
// for a loop.
bool resolve_links(const std::string &path, std::string &target)
{
    target = path;
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        char buf[PATH_MAX];
        ssize_t n = readlink(target.c_str(), buf, sizeof buf);
        if (n <= 0 || size_t(n) == sizeof buf)
            return false;
        std::string next(buf, size_t(n));
        size_t sep = target.find_last_of('/');
        if (next[0] != '/' && sep != std::string::npos)
            next = target.substr(0, sep + 1) + next;
        target = next;
    }
    return false;
}

// "." + at most 32 bytes of the name (cut before a UTF-8 continuation byte)
// + "." + 8 random letters + ".part" (or suffix): hidden, since walks skip
// names starting with ".", unique per save, and short enough beside a name
// of 255 bytes.
std::string temporary_name(const std::string &name, const char *suffix = ".part")
{
    size_t keep = std::min<size_t>(name.size(), 32);
    while (keep > 0 && keep < name.size() && (name[keep] & 0xC0) == 0x80)
        keep--;
    unsigned char random[8] = {};
    if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
        // Without the kernel's generator: the pid differs per process, the
        // counter per call; a clash only costs another try.
        static std::atomic<unsigned> counter{0};
        uint64_t mix = uint64_t(getpid()) << 32 ^ counter++;
        memcpy(random, &mix, sizeof random);
    }
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz012345";
    std::string temp = "." + name.substr(0, keep) + ".";
    for (unsigned char r : random)
        temp += letters[r & 31];
    return temp + suffix;
}

// Whether a file name is one temporary_name makes.
bool is_temporary_name(const std::string &name, const char *suffix)
{
    const size_t tail = strlen(suffix);
    if (name.size() < 1 + 1 + 8 + tail || name[0] != '.' ||
        name.compare(name.size() - tail, tail, suffix) != 0)
        return false;
    const size_t random = name.size() - tail - 8;
    if (name[random - 1] != '.')
        return false;
    for (size_t i = random; i < random + 8; i++) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '5')))
            return false;
    }
    return true;
}

// Tells the test hook of replace_files which step comes next.
void announce(bool steps, const char *step)
{
    if (steps && File::replace_step_hook != nullptr)
        File::replace_step_hook(step);
}

enum TempResult { TEMP_WRITTEN, TEMP_FAILED, TEMP_UNSUPPORTED };

// Writes data, synced, to a new temporary in the folder and gives its name:
// the one temp holds on entry, else a fresh one. Unnamed (O_TMPFILE), the
// file gets its name only once it is whole, so a writer killed mid-write
// leaves nothing behind; TEMP_UNSUPPORTED asks for the named form where the
// file system or a missing /proc cannot do that. mode: the replaced file's,
// or -1. steps: announce each step to the test hook.
TempResult write_temporary(int dirfd, const std::string &name, const std::string &data,
                           int mode, bool unnamed, std::string &temp, bool steps = false)
{
    const std::string planned = temp;
    const int tries_allowed = planned.empty() ? 100 : 1;
    auto next_name = [&] { temp = planned.empty() ? temporary_name(name) : planned; };
    int fd = -1;
    announce(steps, "write new file");
    if (unnamed) {
        fd = openat(dirfd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0)
            return TEMP_UNSUPPORTED;
    } else {
        for (int tries = 0; fd < 0 && tries < tries_allowed; tries++) {
            next_name();
            fd = openat(dirfd, temp.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                return TEMP_FAILED;
        }
        if (fd < 0)
            return TEMP_FAILED;
    }
    if (mode >= 0)
        fchmod(fd, mode_t(mode));
    bool ok = write_all(fd, data.data(), data.size());
    announce(steps && ok, "sync new file");
    ok = ok && fsync(fd) == 0;
    TempResult result = ok ? TEMP_WRITTEN : TEMP_FAILED;
    if (ok && unnamed) {
        std::string proc = "/proc/self/fd/" + std::to_string(fd);
        result = TEMP_UNSUPPORTED;
        announce(steps, "name new file");
        for (int tries = 0; result == TEMP_UNSUPPORTED && tries < tries_allowed; tries++) {
            next_name();
            if (linkat(AT_FDCWD, proc.c_str(), dirfd, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
                result = TEMP_WRITTEN;
            else if (errno != EEXIST)
                break;
            else if (!planned.empty())
                result = TEMP_FAILED; // the planned name is taken
        }
    }
    if (close(fd) != 0 && result == TEMP_WRITTEN) {
        result = TEMP_FAILED;
        unlinkat(dirfd, temp.c_str(), 0);
    }
    if (result == TEMP_FAILED && !unnamed)
        unlinkat(dirfd, temp.c_str(), 0);
    return result;
}

} // namespace

void MigrateDirectoryCallback::on_item(FilesystemItem &item)
{
    if (!item.is_file)
        return;
    std::string src = join_path(source, item.name);
    std::string dst = join_path(destination, item.name);
    quillog_line("Copying from ", src, " to ", dst);
    time_t src_time;
    if (!modified_time(src, src_time)) {
        quillog_line("Not copying from ", src, " to ", dst,
                     " because source could not be accessed.");
        return;
    }
    time_t dst_time;
    if (modified_time(dst, dst_time) && dst_time >= src_time) {
        quillog_line("Not copying from ", src, " to ", dst,
                     " because destination is newer.");
        return;
    }
    if (!File::copy_file(src, dst))
        quillog_line("Not copying from ", src, " to ", dst, " because copy failed.");
}

void TouchCallback::on_item(FilesystemItem &item)
{
    if (item.is_file)
        File::touch(join_path(folder, item.name));
}

namespace
{

// A file to be replaced: the folder it lies in (held open, and as a path
// ending in '/') and its name.
struct Replacement {
    const std::string *data;
    int dirfd = -1;
    std::string folder;
    std::string name;
    int mode = -1;
    std::string temp;   // the whole new file, once written
    std::string backup; // a second name of the old file, while others follow
    bool existed = false;
    bool renamed = false;
};

bool look_at_target(const std::string &path, Replacement &r, File::Links links);

// Opens the folder of the end of path's links; false when the file may not
// be written.
bool prepare_replacement(const std::string &path, Replacement &r, File::Links links)
{
    std::string target = convert_path(path);
    if (links == File::Links::FOLLOW && !resolve_links(target, target))
        return false;
    // An existing file that may not be written stays unwritable, even though
    // the folder would let the rename replace it.
    if (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0)
        return false;
    size_t sep = target.find_last_of('/');
    r.folder = sep == std::string::npos ? "./" : target.substr(0, sep + 1);
    r.name = sep == std::string::npos ? target : target.substr(sep + 1);
    r.dirfd = open(r.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (r.dirfd < 0)
        return false;
    return look_at_target(path, r, links);
}

// What stands at the name now; false for a link that is refused.
bool look_at_target(const std::string &path, Replacement &r, File::Links links)
{
    r.existed = false;
    r.mode = -1;
    struct stat st;
    if (fstatat(r.dirfd, r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (links == File::Links::REFUSE && S_ISLNK(st.st_mode)) {
            quillog_line("Not writing ", path, ": it is a link");
            return false;
        }
        r.existed = true;
        if (S_ISREG(st.st_mode))
            r.mode = int(st.st_mode & 07777);
    }
    return true;
}

// Writes the new file to its temporary: the one r.temp names, else a fresh
// one.
bool write_replacement(Replacement &r, bool steps = false)
{
    const std::string planned = r.temp;
    TempResult result = write_temporary(r.dirfd, r.name, *r.data, r.mode, true, r.temp, steps);
    if (result == TEMP_UNSUPPORTED) {
        r.temp = planned;
        result = write_temporary(r.dirfd, r.name, *r.data, r.mode, false, r.temp, steps);
    }
    if (result != TEMP_WRITTEN)
        r.temp.clear();
    return result == TEMP_WRITTEN;
}

// The second name r.backup plans for the old file, so a group whose later
// step fails can put it back.
bool keep_backup(Replacement &r)
{
    announce(true, "name old file");
    if (linkat(r.dirfd, r.name.c_str(), r.dirfd, r.backup.c_str(), 0) == 0)
        return true;
    r.backup.clear();
    return false;
}

// Syncs each folder of the group once.
void sync_folders(const std::vector<Replacement> &group, bool steps)
{
    for (size_t i = 0; i < group.size(); i++) {
        bool seen = false;
        for (size_t j = 0; j < i && !seen; j++)
            seen = group[j].folder == group[i].folder;
        if (seen || group[i].dirfd < 0)
            continue;
        announce(steps, "sync folder");
        fsync(group[i].dirfd);
    }
}

void sync_folder(const std::string &folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

std::string folder_of(const std::string &path)
{
    const size_t sep = path.find_last_of('/');
    return sep == std::string::npos ? "./" : path.substr(0, sep + 1);
}

// ---- the journal of replace_files ----------------------------------------
//
// Before a group touches any file it writes a journal to the temporary
// folder: per file the target and the names of its temporary and of the old
// file's second name, then "ready". Once every file is renamed it appends
// "done". A journal found without "done" means the old files go back; with
// it, the new files stay and only the second names go. The journal goes
// last. Fields end with a NUL byte, since names may hold any other byte.

const char JOURNAL_HEADER[] = "replace files 1";

struct JournalEntry {
    std::string target, temp, backup; // backup empty: the target was new
};

struct Journal {
    std::string folder;
    std::string name;
    int dirfd = -1;
    int fd = -1;
};

void add_field(std::string &text, const std::string &field)
{
    text += field;
    text += '\0';
}

JournalEntry entry_of(const Replacement &r)
{
    return {r.folder + r.name, r.folder + r.temp,
            r.backup.empty() ? std::string() : r.folder + r.backup};
}

bool open_journal(Journal &j, const std::vector<Replacement> &group)
{
    std::string text;
    add_field(text, JOURNAL_HEADER);
    for (const Replacement &r : group) {
        const JournalEntry e = entry_of(r);
        add_field(text, "file");
        add_field(text, e.target);
        add_field(text, e.temp);
        add_field(text, e.backup);
    }
    add_field(text, "ready");
    j.folder = get_temp_dir() + "/";
    // Made again for a process that changed its working folder.
    File::create_directory(get_temp_dir());
    j.dirfd = open(j.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (j.dirfd < 0) {
        quillog_line("Could not write the journal of a save in ", j.folder);
        return false;
    }
    announce(true, "write journal");
    // Written and locked under a name recovery passes over, then renamed:
    // another game starting meanwhile sees the journal only whole and held,
    // and leaves it to this process while the lock lasts.
    std::string part;
    for (int tries = 0; j.fd < 0 && tries < 100; tries++) {
        part = temporary_name("replace", ".journal-new");
        j.fd = openat(j.dirfd, part.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (j.fd < 0 && errno != EEXIST)
            break;
    }
    bool ok = j.fd >= 0 && flock(j.fd, LOCK_EX) == 0 &&
              write_all(j.fd, text.data(), text.size());
    if (ok) {
        j.name = temporary_name("replace", ".journal");
        ok = renameat(j.dirfd, part.c_str(), j.dirfd, j.name.c_str()) == 0;
        if (!ok)
            j.name.clear();
    }
    announce(ok, "sync journal");
    ok = ok && fsync(j.fd) == 0;
    announce(ok, "sync journal folder");
    ok = ok && fsync(j.dirfd) == 0;
    if (!ok) {
        quillog_line("Could not write the journal of a save in ", j.folder);
        if (j.fd >= 0) {
            unlinkat(j.dirfd, j.name.empty() ? part.c_str() : j.name.c_str(), 0);
            close(j.fd);
            j.fd = -1;
        }
    }
    return ok;
}

bool mark_journal_done(Journal &j)
{
    std::string text;
    add_field(text, "done");
    announce(true, "mark journal done");
    bool ok = write_all(j.fd, text.data(), text.size());
    announce(ok, "sync journal");
    return ok && fsync(j.fd) == 0;
}

void remove_journal(Journal &j)
{
    if (j.fd >= 0) {
        // Removed while still held, so no other game takes it up between.
        announce(true, "remove journal");
        unlinkat(j.dirfd, j.name.c_str(), 0);
        close(j.fd);
        announce(true, "sync journal folder");
        fsync(j.dirfd);
    }
    if (j.dirfd >= 0)
        close(j.dirfd);
}

// Puts the old file of an entry back: its second name over the target, or,
// for a target that was new, no file once its temporary is gone (renamed
// over it). Any temporary goes. Safe to repeat.
void put_back(const JournalEntry &e)
{
    struct stat st;
    if (!e.backup.empty()) {
        rename(e.backup.c_str(), e.target.c_str());
        // Renaming a second name onto its own file leaves both names.
        unlink(e.backup.c_str());
    } else if (lstat(e.temp.c_str(), &st) != 0) {
        unlink(e.target.c_str());
    }
    unlink(e.temp.c_str());
}

// A temporary's or second name's path: a hidden name of ours in the
// target's own folder.
bool beside(const std::string &target, const std::string &path)
{
    const std::string folder = folder_of(target);
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path.find('/', folder.size()) == std::string::npos &&
           is_temporary_name(path.substr(folder.size()), ".part");
}

enum JournalState { JOURNAL_UNREADABLE, JOURNAL_UNFINISHED, JOURNAL_READY, JOURNAL_DONE };

JournalState read_journal(const std::string &text, std::vector<JournalEntry> &entries)
{
    const std::string header = std::string(JOURNAL_HEADER) + '\0';
    if (text.compare(0, header.size(), header) != 0)
        return header.compare(0, text.size(), text) == 0 ? JOURNAL_UNFINISHED
                                                         : JOURNAL_UNREADABLE;
    std::vector<std::string> fields;
    size_t at = header.size();
    for (size_t end; (end = text.find('\0', at)) != std::string::npos; at = end + 1)
        fields.push_back(text.substr(at, end - at));
    size_t i = 0;
    while (i + 3 < fields.size() && fields[i] == "file") {
        JournalEntry e{fields[i + 1], fields[i + 2], fields[i + 3]};
        if (e.target.empty() || !beside(e.target, e.temp) ||
            (!e.backup.empty() && !beside(e.target, e.backup)))
            return JOURNAL_UNREADABLE;
        entries.push_back(e);
        i += 4;
    }
    // Cut off while it was written: no file of the group was touched yet.
    if (i == fields.size() || (fields[i] == "file" && i + 3 >= fields.size()))
        return JOURNAL_UNFINISHED;
    if (fields[i] != "ready" || entries.empty())
        return JOURNAL_UNREADABLE;
    if (i + 2 == fields.size() && fields[i + 1] == "done" && at == text.size())
        return JOURNAL_DONE;
    // Anything else after "ready" is a "done" cut off: the second names are
    // all still there to put back.
    return JOURNAL_READY;
}

// Finishes or undoes the group of one journal and removes the journal.
void recover_journal(const std::string &folder, const std::string &name)
{
    const std::string path = folder + name;
    // A journal another running game holds belongs to its save under way.
    const int held = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (held < 0 && errno == ENOENT)
        return; // that game finished its save
    if (held >= 0 && flock(held, LOCK_EX | LOCK_NB) != 0) {
        close(held);
        quillog_line("Another running game is saving ", path, "; left its journal to it");
        return;
    }
    struct Release {
        int fd;
        ~Release()
        {
            if (fd >= 0)
                close(fd);
        }
    } release{held};
    std::string text;
    const bool read = read_file(path.c_str(), text, true);
    std::vector<JournalEntry> entries;
    const JournalState state = read ? read_journal(text, entries) : JOURNAL_UNREADABLE;
    std::string targets;
    for (const JournalEntry &e : entries)
        targets += (targets.empty() ? "" : ", ") + e.target;
    for (const JournalEntry &e : entries) {
        if (state == JOURNAL_READY) {
            put_back(e);
        } else if (state == JOURNAL_DONE) {
            unlink(e.temp.c_str());
            if (!e.backup.empty())
                unlink(e.backup.c_str());
        }
    }
    for (const JournalEntry &e : entries) {
        if (state != JOURNAL_READY && state != JOURNAL_DONE)
            break;
        sync_folder(folder_of(e.target));
        ini_reset_cache(e.target);
        unload_image_cache(e.target);
    }
    switch (state) {
    case JOURNAL_UNREADABLE:
        quillog_line("Could not read the journal ", path,
                     " of an unfinished save; removed it and left the files as they are");
        break;
    case JOURNAL_UNFINISHED:
        quillog_line("A save was cut short before it wrote a file; removed its journal ", path);
        break;
    case JOURNAL_READY:
        quillog_line("Saving ", targets, " was cut short; put the old files back");
        break;
    case JOURNAL_DONE:
        quillog_line("Saving ", targets,
                     " was cut short after every file was written; kept the new files");
        break;
    }
    unlink(path.c_str());
    sync_folder(folder);
}

} // namespace

namespace File
{

bool keep_damaged_copy(const std::string &path, const char *what)
{
    return keep_damaged_copy(path, what, path, nullptr);
}

bool keep_damaged_copy(const std::string &path, const char *what, const std::string &beside,
                       std::string *kept_as)
{
    const std::string filename = convert_path(path);
    const std::string place = convert_path(beside);
    std::string old;
    if (access(filename.c_str(), F_OK) != 0)
        return true;
    if (!read_file(filename.c_str(), old, true))
        return false;
    for (int n = 1; n <= 1000; n++) {
        const std::string copy = place + ".damaged-" + std::to_string(n);
        if (kept_as != nullptr)
            *kept_as = copy;
        int fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            // The same bytes kept before (a damaged file opened again) are
            // its copy already.
            if (errno != EEXIST)
                break;
            std::string kept;
            if (!read_file(copy.c_str(), kept, true) || kept != old)
                continue;
            quillog_line(what, " ", filename, " did not read cleanly; ", copy,
                         " holds it already");
            return true;
        }
        bool ok = write_all(fd, old.data(), old.size()) && fsync(fd) == 0;
        ok = close(fd) == 0 && ok;
        if (!ok) {
            unlink(copy.c_str());
            break;
        }
        quillog_line(what, " ", filename, " did not read cleanly; kept it as ", copy);
        return true;
    }
    quillog_line("Could not keep a copy of damaged ", what, " file ", filename);
    if (kept_as != nullptr)
        kept_as->clear();
    return false;
}

void (*replace_step_hook)(const char *step) = nullptr;

bool replace_file(const std::string &path, const std::string &data, Links links)
{
    Replacement r;
    r.data = &data;
    if (!prepare_replacement(path, r, links)) {
        if (r.dirfd >= 0)
            close(r.dirfd);
        return false;
    }
    bool ok = write_replacement(r);
    if (ok && renameat(r.dirfd, r.temp.c_str(), r.dirfd, r.name.c_str()) != 0) {
        // Only the temporary this call made; another writer's stays.
        unlinkat(r.dirfd, r.temp.c_str(), 0);
        ok = false;
    }
    // The rename itself reaches the disk only with the folder.
    if (ok)
        fsync(r.dirfd);
    close(r.dirfd);
    return ok;
}

// Holds each folder of the group (once, in one order, so two groups never
// wait on each other) for as long as its folder stays open: two games that
// save the same files at once replace them one group after the other, so
// the files never end up half from one and half from the other. False when
// another process keeps a folder past a bound (it hangs), with a log line.
bool hold_folders(const std::vector<Replacement> &group)
{
    std::vector<std::pair<std::pair<dev_t, ino_t>, int>> folders;
    for (const Replacement &r : group) {
        struct stat st;
        if (fstat(r.dirfd, &st) != 0)
            return false;
        folders.push_back({{st.st_dev, st.st_ino}, r.dirfd});
    }
    std::sort(folders.begin(), folders.end());
    for (size_t i = 0; i < folders.size(); i++) {
        if (i > 0 && folders[i].first == folders[i - 1].first)
            continue;
        const timespec pause = {0, 10 * 1000 * 1000};
        int tries = 0;
        while (flock(folders[i].second, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || ++tries > 1000) {
                quillog_line("Another process kept the folder of ",
                             group[0].folder + group[0].name, " busy; nothing saved");
                return false;
            }
            nanosleep(&pause, nullptr);
        }
    }
    return true;
}

bool replace_files(const std::vector<std::pair<std::string, std::string>> &files, Links links)
{
    std::vector<Replacement> group(files.size());
    bool ok = true;
    for (size_t i = 0; i < files.size() && ok; i++) {
        group[i].data = &files[i].second;
        ok = prepare_replacement(files[i].first, group[i], links);
    }
    ok = ok && hold_folders(group);
    // Another game may have replaced the files while this one waited.
    for (size_t i = 0; i < files.size() && ok; i++)
        ok = look_at_target(files[i].first, group[i], links);
    // Every name the group may leave is in the journal before it exists.
    for (Replacement &r : group) {
        r.temp = temporary_name(r.name);
        if (r.existed)
            r.backup = temporary_name(r.name);
    }
    Journal journal;
    ok = ok && open_journal(journal, group);
    const bool journaled = ok;
    std::vector<JournalEntry> entries;
    for (const Replacement &r : group)
        entries.push_back(entry_of(r));
    for (size_t i = 0; i < group.size() && ok; i++)
        ok = write_replacement(group[i], true);
    for (size_t i = 0; i < group.size() && ok; i++) {
        if (group[i].existed)
            ok = keep_backup(group[i]);
    }
    if (ok)
        sync_folders(group, true);
    for (size_t i = 0; i < group.size() && ok; i++) {
        Replacement &r = group[i];
        announce(true, "rename");
        r.renamed = renameat(r.dirfd, r.temp.c_str(), r.dirfd, r.name.c_str()) == 0;
        ok = r.renamed;
    }
    if (ok) {
        sync_folders(group, true);
        ok = mark_journal_done(journal);
    }
    if (ok) {
        for (Replacement &r : group) {
            if (r.backup.empty())
                continue;
            announce(true, "remove old file");
            unlinkat(r.dirfd, r.backup.c_str(), 0);
        }
    } else if (journaled) {
        // Every path gets the file it had; no temporary stays.
        for (const JournalEntry &e : entries)
            put_back(e);
    }
    if (journaled)
        sync_folders(group, ok);
    for (Replacement &r : group) {
        if (r.dirfd >= 0)
            close(r.dirfd);
    }
    remove_journal(journal);
    return ok;
}

std::string identity(const std::string &path)
{
    const std::string name = convert_path(path);
    struct stat st;
    std::string bytes;
    if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !read_file(name.c_str(), bytes, true))
        return std::string();
    // FNV-1a over the bytes, with their count.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return std::to_string(bytes.size()) + ":" + std::to_string(h);
}

Hold::Hold(const std::string &path)
{
    const std::string name = convert_path(path);
    const timespec pause = {0, 10 * 1000 * 1000};
    for (int tries = 0; tries < 1000; tries++) {
        fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat held, there;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (fstat(fd, &held) == 0 && stat(name.c_str(), &there) == 0 &&
                held.st_dev == there.st_dev && held.st_ino == there.st_ino)
                return;
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            break;
        }
        close(fd);
        fd = -1;
        nanosleep(&pause, nullptr);
    }
    if (fd >= 0)
        close(fd);
    fd = -1;
    quillog_line("Another process kept ", name, " busy");
}

Hold::~Hold()
{
    if (fd >= 0)
        close(fd);
}

void recover_replacements()
{
    const std::string folder = get_temp_dir() + "/";
    DIR *d = opendir(folder.c_str());
    if (d == nullptr)
        return;
    std::vector<std::string> journals, unnamed;
    while (dirent *e = readdir(d)) {
        if (is_temporary_name(e->d_name, ".journal"))
            journals.push_back(e->d_name);
        if (is_temporary_name(e->d_name, ".journal-new"))
            unnamed.push_back(e->d_name);
    }
    closedir(d);
    // A journal its process never named touched no file; one still held is
    // being written.
    for (const std::string &name : unnamed) {
        const std::string path = folder + name;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(path.c_str());
        if (fd >= 0)
            close(fd);
    }
    for (const std::string &name : journals)
        recover_journal(folder, name);
}

std::string get_appdata_directory_for(const std::string &home, const char *xdg_data_home)
{
    std::string base;
    if (xdg_data_home != nullptr && xdg_data_home[0] == '/')
        base = xdg_data_home;
    else
        base = home + "/.local/share";
    return base + "/Wuvolo";
}

void prepare_appdata_directory(const std::string &home, const std::string &directory)
{
    if (!platform_is_directory(directory)) {
        platform_create_directories(directory);
        if (!platform_is_directory(directory)) {
            platform_show_dialog("Savefile error",
                                 "Could not create save path " + directory, DIALOG_OK);
            RunState::fatal_exit(1);
        }
    }
    const char *old_folders[] = {"/Wuvolo", "/.Wuvolo"};
    for (const char *old : old_folders) {
        std::string source = home + old;
        if (!platform_is_directory(source))
            continue;
        MigrateDirectoryCallback migrate(source, directory);
        platform_walk_folder(source, migrate);
    }
    TouchCallback touch_files(directory);
    platform_walk_folder(directory, touch_files);
}

const std::string &get_appdata_directory()
{
    if (!appdata_directory.empty())
        return appdata_directory;
    std::string home = platform_get_appdata_dir();
    appdata_directory = get_appdata_directory_for(home, getenv("XDG_DATA_HOME"));
    prepare_appdata_directory(home, appdata_directory);
    return appdata_directory;
}

std::string get_windows_directory()
{
    return std::string();
}

void create_directory(const std::string &path)
{
    platform_create_directories(path);
}

bool file_exists(const std::string &path)
{
    return platform_is_file(path);
}

bool file_readable(const std::string &path)
{
    BaseFile fp(path.c_str(), "r");
    return fp.is_open();
}

bool name_exists(const std::string &path)
{
    return platform_path_exists(path);
}

bool directory_exists(const std::string &path)
{
    return platform_is_directory(path);
}

void change_directory(const std::string &) {}

bool delete_folder(const std::string &path)
{
    return platform_remove_directory(path);
}

size_t get_size(const std::string &path)
{
    return platform_get_file_size(path);
}

bool touch(const std::string &path)
{
    return utimensat(AT_FDCWD, convert_path(path).c_str(), nullptr, 0) == 0;
}

void delete_file(const std::string &path)
{
    if (platform_remove_file(path))
        ini_reset_cache(path);
}

bool copy_file(const std::string &source, const std::string &destination)
{
    std::string data;
    if (!read_file(source.c_str(), data, true))
        return false;
    if (!replace_file(destination, data))
        return false;
    ini_reset_cache(destination);
    unload_image_cache(convert_path(destination));
    return true;
}

bool rename_file(const std::string &source, const std::string &destination)
{
    // Onto itself ("a", "dir/./a", a link to it or another hard link): the
    // copy would replace the file and the removal then delete it.
    struct stat from, to;
    if (stat(convert_path(source).c_str(), &from) == 0 &&
        stat(convert_path(destination).c_str(), &to) == 0 && from.st_dev == to.st_dev &&
        from.st_ino == to.st_ino)
        return true;
    if (!copy_file(source, destination))
        return false;
    if (!platform_remove_file(source))
        return false;
    ini_reset_cache(source);
    return true;
}

void append_text(const std::string &text, const std::string &path)
{
    std::string data;
    if (!read_file(path.c_str(), data, true))
        return;
    data += text;
    replace_file(path, data);
}

std::string get_ext(const std::string &path)
{
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return std::string();
    std::string ext = path.substr(dot);
    for (char &c : ext) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return ext;
}

std::string get_title(const std::string &path)
{
    size_t sep = path.find_last_of("/\\");
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

} // namespace File
