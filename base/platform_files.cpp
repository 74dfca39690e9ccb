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

void convert_path_in_place(std::string &s)
{
    if (s.compare(0, 3, "./\\") == 0)
        s.replace(0, 3, "./");
    for (char &c : s) {
        if (c == '\\')
            c = '/';
    }
    if (s.size() >= 11 && s.compare(2, 9, "Data/Temp") == 0)
        s = get_temp_dir() + s.substr(11);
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
static bool read_whole(const char *path, char **data, size_t *size, bool raw,
                       Alloc alloc)
{
    BaseFile fp(path, "r");
    if (!fp.is_open()) {
        quillog_repeat("Could not load file", "Could not load file ", path);
        return false;
    }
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

bool read_file(const char *path, char **data, size_t *size, bool raw)
{
    return read_whole(path, data, size, raw, [](size_t n) { return new char[n]; });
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
