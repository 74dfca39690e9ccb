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
#include <fcntl.h>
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
// + "." + 8 random letters + ".part": hidden, since walks skip names starting
// with ".", unique per save, and short enough beside a name of 255 bytes.
std::string temporary_name(const std::string &name)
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
    return temp + ".part";
}

enum TempResult { TEMP_WRITTEN, TEMP_FAILED, TEMP_UNSUPPORTED };

// Writes data, synced, to a new temporary in the folder and gives its name.
// Unnamed (O_TMPFILE), the file gets its name only once it is whole, so a
// writer killed mid-write leaves nothing behind; TEMP_UNSUPPORTED asks for
// the named form where the file system or a missing /proc cannot do that.
// mode: the replaced file's, or -1.
TempResult write_temporary(int dirfd, const std::string &name, const std::string &data,
                           int mode, bool unnamed, std::string &temp)
{
    int fd = -1;
    if (unnamed) {
        fd = openat(dirfd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0)
            return TEMP_UNSUPPORTED;
    } else {
        for (int tries = 0; fd < 0 && tries < 100; tries++) {
            temp = temporary_name(name);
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
    bool ok = write_all(fd, data.data(), data.size()) && fsync(fd) == 0;
    TempResult result = ok ? TEMP_WRITTEN : TEMP_FAILED;
    if (ok && unnamed) {
        std::string proc = "/proc/self/fd/" + std::to_string(fd);
        result = TEMP_UNSUPPORTED;
        for (int tries = 0; result == TEMP_UNSUPPORTED && tries < 100; tries++) {
            temp = temporary_name(name);
            if (linkat(AT_FDCWD, proc.c_str(), dirfd, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
                result = TEMP_WRITTEN;
            else if (errno != EEXIST)
                break;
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

// A file to be replaced: the folder it lies in (held open) and its name.
struct Replacement {
    const std::string *data;
    int dirfd = -1;
    std::string name;
    int mode = -1;
    std::string temp;   // the whole new file, once written
    std::string backup; // a second name of the old file, while others follow
    bool existed = false;
    bool renamed = false;
};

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
    std::string folder = sep == std::string::npos ? "." : target.substr(0, sep + 1);
    r.name = sep == std::string::npos ? target : target.substr(sep + 1);
    r.dirfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (r.dirfd < 0)
        return false;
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

bool write_replacement(Replacement &r)
{
    TempResult result = write_temporary(r.dirfd, r.name, *r.data, r.mode, true, r.temp);
    if (result == TEMP_UNSUPPORTED)
        result = write_temporary(r.dirfd, r.name, *r.data, r.mode, false, r.temp);
    if (result != TEMP_WRITTEN)
        r.temp.clear();
    return result == TEMP_WRITTEN;
}

// A second name for the old file, so a group whose later rename fails can
// put it back.
bool keep_backup(Replacement &r)
{
    for (int tries = 0; tries < 100; tries++) {
        r.backup = temporary_name(r.name);
        if (linkat(r.dirfd, r.name.c_str(), r.dirfd, r.backup.c_str(), 0) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    r.backup.clear();
    return false;
}

} // namespace

namespace File
{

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

bool replace_files(const std::vector<std::pair<std::string, std::string>> &files, Links links)
{
    std::vector<Replacement> group(files.size());
    bool ok = true;
    for (size_t i = 0; i < files.size() && ok; i++) {
        group[i].data = &files[i].second;
        ok = prepare_replacement(files[i].first, group[i], links) &&
             write_replacement(group[i]);
    }
    for (size_t i = 0; i < group.size() && ok; i++) {
        if (group[i].existed)
            ok = keep_backup(group[i]);
    }
    for (size_t i = 0; i < group.size() && ok; i++) {
        Replacement &r = group[i];
        r.renamed = renameat(r.dirfd, r.temp.c_str(), r.dirfd, r.name.c_str()) == 0;
        ok = r.renamed;
    }
    for (Replacement &r : group) {
        if (r.dirfd < 0)
            continue;
        if (!ok && r.renamed) {
            // Undone: the old file under its name again, or no file.
            if (!r.backup.empty())
                renameat(r.dirfd, r.backup.c_str(), r.dirfd, r.name.c_str());
            else
                unlinkat(r.dirfd, r.name.c_str(), 0);
        } else if (!r.backup.empty()) {
            unlinkat(r.dirfd, r.backup.c_str(), 0);
        }
        if (!r.renamed && !r.temp.empty())
            unlinkat(r.dirfd, r.temp.c_str(), 0);
        fsync(r.dirfd);
        close(r.dirfd);
    }
    return ok;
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
