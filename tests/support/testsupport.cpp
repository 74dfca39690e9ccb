/*
 * Gives tests objects that change something outside themselves for as long as they live: the log
 * sink, the working folder, an environment variable, a scratch folder, a mounted disk. The
 * constructor makes the change and the destructor undoes it, so nested objects must go in reverse
 * order of creation. All but the scratch folder and the disk alter state of the whole process, and
 * the captured log text is one global string shared by every capture object. Free functions beside
 * them read files, make odd ones and list threads.
 */
#include "support/testsupport.h"

#include "platform.h"
#include "quillog.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <filesystem>

namespace {
std::mutex capture_mutex;
std::string captured;

void capture_sink(const char *data, size_t size)
{
    std::lock_guard<std::mutex> lock(capture_mutex);
    captured.append(data, size);
}
} // namespace

LogCapture::LogCapture()
{
    clear();
    _quillog::set_sink(capture_sink);
}

LogCapture::~LogCapture()
{
    _quillog::set_sink(nullptr);
}

std::string LogCapture::text() const
{
    std::lock_guard<std::mutex> lock(capture_mutex);
    return captured;
}

void LogCapture::clear()
{
    {
        // The lock ends with this block, before the call into the logger: capture_sink takes the
        // same mutex, which a thread may not lock twice.
        std::lock_guard<std::mutex> lock(capture_mutex);
        captured.clear();
    }
    // A cleared capture sees the next line of every repeated kind.
    _quillog::reset_repeats();
}

bool LogCapture::contains(const std::string &s) const
{
    return text().find(s) != std::string::npos;
}

ScratchDir::ScratchDir()
{
    const char *base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/wuvolo.XXXXXX";
    // mkdtemp writes the unique name over the X's in place, so templ holds the real path
    // afterwards.
    if (mkdtemp(templ.data()) == nullptr)
        std::abort();
    dir = templ;
}

ScratchDir::~ScratchDir()
{
    // With an error code remove_all reports failure instead of throwing, which from a destructor
    // would end the process.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::string ScratchDir::write(const std::string &name, const std::string &data) const
{
    std::string path = file(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << data;
    return path;
}

ChangeDir::ChangeDir(const std::string &path)
{
    old = std::filesystem::current_path().string();
    std::filesystem::current_path(path);
}

ChangeDir::~ChangeDir()
{
    std::filesystem::current_path(old);
}

std::string read_whole_file(const std::string &path)
{
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

EnvVar::EnvVar(const char *name, const char *value) : name(name)
{
    const char *old = getenv(name);
    // Tells a variable that was unset from one set to an empty string, so the destructor restores
    // either exactly.
    had = old != nullptr;
    if (had)
        saved = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

EnvVar::~EnvVar()
{
    if (had)
        setenv(name.c_str(), saved.c_str(), 1);
    else
        unsetenv(name.c_str());
}

std::string runtime_thread_names()
{
    std::string out;
    std::string self = std::to_string(gettid());
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/task")) {
        if (entry.path().filename() == self)
            continue;
        // The kernel ends comm with a newline, which puts each name on its own line. A thread gone
        // since the listing reads as empty and matches neither prefix.
        std::string name = read_whole_file(entry.path().string() + "/comm");
        if (name.rfind("SDLAudio", 0) == 0 || name.rfind("QuillrunThread", 0) == 0)
            out += name;
    }
    return out;
}

// Kept in a static because an atexit function takes no arguments; a second registration replaces
// the path for both runs.
static std::string threads_at_exit_path;

static void write_threads_at_exit()
{
    FILE *f = std::fopen(threads_at_exit_path.c_str(), "w");
    if (f == nullptr)
        return;
    std::fputs(runtime_thread_names().c_str(), f);
    std::fclose(f);
}

void record_runtime_threads_at_exit(const std::string &path)
{
    threads_at_exit_path = path;
    std::atexit(write_threads_at_exit);
}

SmallDisk::SmallDisk(size_t kilobytes, const std::string &on)
{
    dir = on.empty() ? scratch.file("disk") : on;
    mkdir(dir.c_str(), 0755);
    const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
    is_mounted = mount("wuvolo-test", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                       options.c_str()) == 0;
}

SmallDisk::~SmallDisk()
{
    // A plain unmount fails while a file on the disk is open; the lazy one then detaches it at
    // once. Either comes before the scratch member's destructor deletes the folder.
    if (is_mounted && umount2(dir.c_str(), 0) != 0)
        umount2(dir.c_str(), MNT_DETACH);
}

void SmallDisk::fill(size_t leave)
{
    const std::string filler = file(".filler");
    int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // Page by page, then byte by byte, so not even a small file fits.
    static const char block[4096] = {};
    for (size_t size : {sizeof block, size_t(1)}) {
        while (write(fd, block, size) == ssize_t(size)) {
        }
    }
    struct stat st;
    // Cuts leave bytes off the filler's end: 40960 bytes with leave 4096 become 36864. A filler no
    // larger than leave stays whole.
    if (leave > 0 && fstat(fd, &st) == 0 && st.st_size > off_t(leave) &&
        ftruncate(fd, st.st_size - off_t(leave)) != 0)
        ADD_FAILURE() << "could not make room on the small disk";
    close(fd);
}

void SmallDisk::make_room()
{
    unlink(file(".filler").c_str());
}

bool make_odd_file(const std::string &path, OddFile kind, long long size)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    switch (kind) {
    case OddFile::FIFO:
        return mkfifo(path.c_str(), 0644) == 0;
    case OddFile::SOCKET: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Keeps a byte for the closing zero: with Linux's 108-byte sun_path, 107 characters fit
        // and 108 are refused.
        if (path.size() >= sizeof(address.sun_path))
            return false;
        path.copy(address.sun_path, path.size());
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        bool made = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address),
                                    sizeof(address)) == 0;
        if (fd >= 0)
            close(fd); // the socket file stays
        return made;
    }
    case OddFile::FOLDER:
        return std::filesystem::create_directory(path, error);
    case OddFile::SIZED: {
        // The temporary stream creates or empties the file and closes it in this statement;
        // truncate then extends it without writing data.
        std::ofstream(path, std::ios::binary) << "";
        return truncate(path.c_str(), size) == 0;
    }
    }
    return false;
}

const char *odd_file_name(OddFile kind)
{
    switch (kind) {
    case OddFile::FIFO:
        return "a FIFO";
    case OddFile::SOCKET:
        return "a socket";
    case OddFile::FOLDER:
        return "a folder";
    case OddFile::SIZED:
        return "a file of that size";
    }
    return "";
}

std::string own_temp_file(const std::string &name)
{
    // Drops the leading two characters, "./"; a shorter folder name would make substr throw.
    return get_own_temp_dir().substr(2) + "/" + name;
}
