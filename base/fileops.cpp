#include "fileops.h"

#include "imagecache.h"
#include "objects/inicontent.h"
#include "quillog.h"
#include "run.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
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

namespace File
{

long replace_file_write_limit = -1;

bool replace_file(const std::string &path, const std::string &data)
{
    std::string target = convert_path(path);
    // An existing file that may not be written stays unwritable, even though
    // the folder would let the rename replace it.
    if (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0)
        return false;
    // Opening a link for writing writes the file it names; keep that.
    struct stat st;
    if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(target.c_str(), resolved) != nullptr)
            target = resolved;
    }
    size_t sep = target.find_last_of('/');
    std::string folder = sep == std::string::npos ? "" : target.substr(0, sep + 1);
    std::string name = sep == std::string::npos ? target : target.substr(sep + 1);
    std::string temp = folder + "." + name + ".part";
    // A leftover of an interrupted write.
    unlink(temp.c_str());
    int fd =
        open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        fchmod(fd, st.st_mode & 07777);
    size_t size = data.size();
    bool cut = replace_file_write_limit >= 0 && size > size_t(replace_file_write_limit);
    if (cut)
        size = size_t(replace_file_write_limit);
    bool ok = write_all(fd, data.data(), size) && !cut && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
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
            GameManager::fatal_exit(1);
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
