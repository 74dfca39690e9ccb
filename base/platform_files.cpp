// Paths, directories and files. The game names its files with Windows-style
// relative paths; every function here converts them first.
#include "platform.h"
#include "quillog.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <vector>

// ---- paths -----------------------------------------------------------------

static bool stat_path(const std::string &path, struct stat &st)
{
    return stat(path.c_str(), &st) == 0;
}

static bool exists_plain(const std::string &path)
{
    struct stat st;
    if (!stat_path(path, st))
        return false;
    return S_ISDIR(st.st_mode) || S_ISREG(st.st_mode);
}

// Takes an already converted path.
static bool create_dirs(const std::string &path)
{
    if (path.empty())
        return true;
    if (exists_plain(path))
        return true;
    size_t sep = path.find_last_of("/\\");
    if (sep == std::string::npos)
        return mkdir(path.c_str(), 0777) == 0;
    if (!create_dirs(path.substr(0, sep)))
        return false;
    return mkdir(path.c_str(), 0777) == 0;
}

const std::string &get_temp_dir()
{
    static const std::string dir = "./temp";
    create_dirs(dir);
    return dir;
}

// ---- this game's own temporary folder ----------------------------------------
//
// "./temp" is shared by every game started in the folder: the save journals
// lie there for the next game to recover. What the data folder's "Temp"
// names (the editor's test copy, a downloaded level, thumbnails) goes to a
// folder of this game's own below it, "<pid>" or "<pid>-<n>", so a second
// game never overwrites the first one's copy. The folder is the game's
// while it holds an flock on "<name>.lock" beside it: a game that died
// holds none, and the next game's start removes what it left.

namespace
{

struct OwnTemp
{
    std::string name, folder, lock; // folder and lock absolute
    int fd = -1;
    bool claimed = false;
};
OwnTemp own_temp;

bool own_temp_name(const char *name)
{
    const char *p = name;
    while (*p >= '0' && *p <= '9')
        p++;
    if (p == name)
        return false;
    if (*p == '-') {
        const char *q = ++p;
        while (*p >= '0' && *p <= '9')
            p++;
        if (p == q)
            return false;
    }
    return *p == '\0';
}

// The lock file held, and still the one its name names (not one another
// game removed meanwhile): the fd, else -1.
int hold_lock(const std::string &lock, bool create)
{
    const int fd = open(lock.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0),
                        0644);
    if (fd < 0)
        return -1;
    struct stat held, named;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 &&
        lstat(lock.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev)
        return fd;
    close(fd);
    return -1;
}

// A kept copy of a damaged file ("<name>.damaged-<n>") outlives the folder:
// it moves up into the shared folder under a name not taken yet.
void keep_damaged_copy(const std::string &shared, const std::string &from,
                       const std::string &name)
{
    for (int n = 0; n < 1000; n++) {
        const std::string to =
            shared + "/" + (n == 0 ? name : name + "-" + std::to_string(n));
        if (link(from.c_str(), to.c_str()) == 0) {
            unlink(from.c_str());
            return;
        }
        if (errno != EEXIST)
            break;
    }
    quillog_line("Temporary files: could not keep ", from);
}

// Empties a folder, links not followed; what cannot go is logged.
void empty_folder(const std::string &shared, const std::string &folder)
{
    DIR *d = opendir(folder.c_str());
    if (d == nullptr)
        return;
    std::vector<std::string> names;
    while (dirent *e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.push_back(e->d_name);
    closedir(d);
    for (const std::string &name : names) {
        const std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            empty_folder(shared, path);
            rmdir(path.c_str());
        } else if (S_ISREG(st.st_mode) && name.find(".damaged-") != std::string::npos) {
            keep_damaged_copy(shared, path, name);
        } else {
            unlink(path.c_str());
        }
    }
}

// The folder and then its lock go; the lock is held until then.
void remove_temp_folder(const std::string &shared, const std::string &folder,
                        const std::string &lock, int fd)
{
    empty_folder(shared, folder);
    if (rmdir(folder.c_str()) != 0 && errno != ENOENT)
        quillog_line("Temporary files: could not remove ", folder);
    unlink(lock.c_str());
    close(fd);
}

std::string absolute(const std::string &relative)
{
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)) == nullptr)
        return relative;
    return std::string(cwd) + "/" + relative;
}

} // namespace

const std::string &get_own_temp_dir()
{
    static std::string dir;
    if (!own_temp.claimed) {
        own_temp.claimed = true;
        const std::string shared = absolute(get_temp_dir().substr(2));
        const std::string pid = std::to_string(getpid());
        for (int n = 0; n < 100 && own_temp.fd < 0; n++) {
            own_temp.name = n == 0 ? pid : pid + "-" + std::to_string(n);
            own_temp.lock = shared + "/" + own_temp.name + ".lock";
            own_temp.fd = hold_lock(own_temp.lock, true);
        }
        if (own_temp.fd < 0) {
            own_temp.name.clear();
            dir = get_temp_dir();
            quillog_line("Temporary files: no folder of this game's own could be locked in ",
                         shared, "; using it as it is");
        } else {
            own_temp.folder = shared + "/" + own_temp.name;
            // A game of the same name that died left it.
            empty_folder(shared, own_temp.folder);
            dir = get_temp_dir() + "/" + own_temp.name;
            quillog_line("Temporary files: ", dir);
        }
    }
    create_dirs(dir);
    return dir;
}

void remove_own_temp_dir()
{
    if (own_temp.fd < 0) {
        own_temp.claimed = false;
        return;
    }
    const std::string shared = own_temp.folder.substr(0, own_temp.folder.rfind('/'));
    remove_temp_folder(shared, own_temp.folder, own_temp.lock, own_temp.fd);
    own_temp = OwnTemp();
}

void remove_stale_temp_dirs()
{
    const std::string shared = absolute(get_temp_dir().substr(2));
    DIR *d = opendir(shared.c_str());
    if (d == nullptr)
        return;
    std::vector<std::string> names;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0) {
            name.resize(name.size() - 5);
            if (own_temp_name(name.c_str()) && name != own_temp.name)
                names.push_back(name);
        }
    }
    closedir(d);
    for (const std::string &name : names) {
        const std::string lock = shared + "/" + name + ".lock";
        const int fd = hold_lock(lock, false);
        if (fd < 0)
            continue;
        quillog_line("Temporary files: removing ", name, ", left by a game that ended");
        remove_temp_folder(shared, shared + "/" + name, lock, fd);
    }
}

void convert_path_in_place(std::string &s)
{
    if (s.compare(0, 3, "./\\") == 0)
        s.replace(0, 3, "./");
    for (size_t i = s.find('\\'); i != std::string::npos; i = s.find('\\', i + 1))
        s[i] = '/';
    if (s.size() >= 11 && s.compare(2, 9, "Data/Temp") == 0)
        s = get_own_temp_dir() + s.substr(11);
}

std::string convert_path(const std::string &path)
{
    std::string s = path;
    convert_path_in_place(s);
    return s;
}

std::string join_path(const std::string &a, const std::string &b)
{
    if (a.empty())
        return b;
    char last = a.back();
    if (last == '/' || last == '\\')
        return a + b;
    return a + "/" + b;
}

std::string platform_get_appdata_dir()
{
    // The user database, not $HOME: the data folder follows the account.
    // getpwuid_r: the level-sharing worker may ask at the same time.
    struct passwd pwd;
    struct passwd *pw = nullptr;
    std::string buf(16384, '\0');
    if (getpwuid_r(getuid(), &pwd, &buf[0], buf.size(), &pw) != 0 || pw == nullptr ||
        pw->pw_dir == nullptr)
        return std::string();
    return pw->pw_dir;
}

// ---- directories -----------------------------------------------------------

void platform_create_directories(const std::string &path)
{
    create_dirs(convert_path(path));
}

void platform_walk_folder(const std::string &path, FolderCallback &callback)
{
    if (path.empty())
        return;
    std::string dir = convert_path(path);
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        return;
    FilesystemItem item;
    while (struct dirent *ent = readdir(d)) {
        if (ent->d_name[0] == '.')
            continue;
        item.name = ent->d_name;
        bool is_dir;
        if (ent->d_type == DT_UNKNOWN) {
            struct stat st;
            is_dir = lstat(join_path(dir, item.name).c_str(), &st) == 0 &&
                     S_ISDIR(st.st_mode);
        } else {
            is_dir = ent->d_type == DT_DIR;
        }
        item.is_file = !is_dir;
        callback.on_item(item);
    }
    closedir(d);
}

bool platform_path_exists(const std::string &path)
{
    return exists_plain(convert_path(path));
}

bool platform_is_directory(const std::string &path)
{
    struct stat st;
    return stat_path(convert_path(path), st) && S_ISDIR(st.st_mode);
}

bool platform_is_file(const std::string &path)
{
    struct stat st;
    return stat_path(convert_path(path), st) && S_ISREG(st.st_mode);
}

size_t platform_get_file_size(const std::string &path)
{
    struct stat st;
    if (!stat_path(convert_path(path), st) || !S_ISREG(st.st_mode))
        return 0;
    return (size_t)st.st_size;
}

bool platform_remove_file(const std::string &path)
{
    return remove(convert_path(path).c_str()) == 0;
}

// Removes the folder name of the open folder parent, first as an empty
// folder, else with its entries: files, links and special files are
// unlinked, folders removed the same way. It works through the open folders
// and never follows a link, so a link met on the way goes as a link and its
// target stays whole. Names beginning with "." are skipped, as by the walk,
// so a folder holding one stays. shown: the path for the log.
static bool remove_tree(int parent, const std::string &name, const std::string &shown)
{
    if (unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0)
        return true;
    int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        std::vector<std::string> entries;
        if (DIR *d = fdopendir(fd)) {
            while (struct dirent *ent = readdir(d)) {
                if (ent->d_name[0] != '.')
                    entries.push_back(ent->d_name);
            }
            for (const std::string &entry : entries) {
                if (unlinkat(fd, entry.c_str(), 0) != 0 && errno == EISDIR)
                    remove_tree(fd, entry, join_path(shown, entry));
            }
            closedir(d);
        } else {
            close(fd);
        }
    }
    if (unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0)
        return true;
    quillog_line("Could not remove directory: ", shown);
    return false;
}

bool platform_remove_directory(const std::string &path)
{
    std::string dir = convert_path(path);
    struct stat st;
    // A link to a folder: the link goes, the folder it names stays.
    if (lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && stat_path(dir, st) &&
        S_ISDIR(st.st_mode)) {
        if (unlink(dir.c_str()) == 0)
            return true;
        quillog_line("Could not remove directory: ", dir);
        return false;
    }
    return remove_tree(AT_FDCWD, dir, dir);
}

// ---- files -----------------------------------------------------------------

FILE *platform_open_regular(const std::string &path, uint64_t most, std::string &why)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer for good.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        close(fd);
        return nullptr;
    }
    if (uint64_t(st.st_size) > most) {
        why = "larger than " + std::to_string(most) + " bytes";
        close(fd);
        return nullptr;
    }
    // Reads of a regular file never wait anyway; plain blocking mode for stdio.
    int mode = fcntl(fd, F_GETFL);
    if (mode != -1)
        fcntl(fd, F_SETFL, mode & ~O_NONBLOCK);
    FILE *fp = fdopen(fd, "rb");
    if (fp == nullptr) {
        why = std::strerror(errno);
        close(fd);
    }
    return fp;
}

BaseFile::BaseFile() : fp(nullptr), flags(CLOSED) {}

BaseFile::BaseFile(const char *path, const char *mode) : fp(nullptr), flags(CLOSED)
{
    open(path, mode);
}

BaseFile::~BaseFile()
{
    close();
}

bool BaseFile::open(const char *path, const char *mode)
{
    close();
    // Only plain writing is ever asked for; every other mode reads.
    bool writing = mode != nullptr && mode[0] == 'w';
    std::string p = convert_path(path);
    if (writing) {
        fp = fopen(p.c_str(), "wb");
    } else {
        // Files of a mod or a downloaded level may be anything: a FIFO, a
        // device, a folder (whose "size" glibc makes up).
        std::string why;
        fp = platform_open_regular(p, UINT64_MAX, why);
    }
    if (fp == nullptr)
        return false;
    flags = writing ? WRITE : 0;
    return true;
}

size_t BaseFile::read(void *buf, size_t n)
{
    if (!is_open())
        return 0;
    return fread(buf, 1, n, fp);
}

size_t BaseFile::write(const void *buf, size_t n)
{
    if (!is_open())
        return 0;
    return fwrite(buf, 1, n, fp);
}

bool BaseFile::seek(int offset, int whence)
{
    if (!is_open())
        return false;
    return fseek(fp, offset, whence) == 0;
}

long BaseFile::tell()
{
    if (!is_open())
        return -1;
    return ftell(fp);
}

long BaseFile::get_size()
{
    if (!is_open())
        return 0;
    long pos = ftell(fp);
    fseek(fp, 0, SEEK_END);
    long size = ftell(fp);
    fseek(fp, pos, SEEK_SET);
    return size;
}

bool BaseFile::at_end()
{
    if (!is_open())
        return true;
    int c = fgetc(fp);
    if (c == EOF)
        return true;
    ungetc(c, fp);
    return false;
}

void BaseFile::close()
{
    if (!is_open())
        return;
    fclose(fp);
    fp = nullptr;
    flags = CLOSED;
}

// Reads the whole of an open file; alloc gives a buffer of at least n bytes.
template <typename Alloc>
static bool read_open(BaseFile &fp, char **data, size_t *size, bool raw, Alloc alloc)
{
    long len = fp.get_size();
    if (len < 0)
        len = 0;
    size_t n = (size_t)len;
    char *buf = alloc(raw ? (n == 0 ? 1 : n) : n + 1);
    size_t got = fp.read(buf, n);
    if (!raw)
        buf[got] = 0;
    *data = buf;
    *size = got;
    return true;
}

// Opens the file and reads it whole.
template <typename Alloc>
static bool read_whole(const char *path, char **data, size_t *size, bool raw,
                       Alloc alloc)
{
    BaseFile fp(path, "r");
    if (!fp.is_open()) {
        quillog_repeat("Could not load file", "Could not load file ", path);
        return false;
    }
    return read_open(fp, data, size, raw, alloc);
}

bool read_file(const char *path, char **data, size_t *size, bool raw)
{
    return read_whole(path, data, size, raw, [](size_t n) { return new char[n]; });
}

bool read_file_quiet(const char *path, char **data, size_t *size, std::string &why)
{
    BaseFile fp;
    fp.fp = platform_open_regular(convert_path(path), UINT64_MAX, why);
    if (fp.fp == nullptr)
        return false;
    fp.flags = 0;
    return read_open(fp, data, size, true, [](size_t n) { return new char[n]; });
}

bool read_file_c(const char *path, char **data, size_t *size, bool raw)
{
    return read_whole(path, data, size, raw,
                      [](size_t n) { return (char *)malloc(n); });
}

bool read_file(const char *path, std::string &text, bool raw)
{
    BaseFile fp(path, "r");
    if (!fp.is_open()) {
        quillog_repeat("Could not load file", "Could not load file ", path);
        return false;
    }
    long len = fp.get_size();
    if (len < 0)
        len = 0;
    text.resize((size_t)len);
    size_t got = len > 0 ? fp.read(&text[0], (size_t)len) : 0;
    text.resize(got);
    if (!raw)
        text.push_back('\0');
    return true;
}
