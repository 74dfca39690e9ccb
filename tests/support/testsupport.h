// Helpers shared by the tests: log capture and scratch folders.
#ifndef WUVOLO_TESTSUPPORT_H
#define WUVOLO_TESTSUPPORT_H

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>

// Run before and after every test of the binary (the test main calls them),
// so fixtures of a library can put back the globals a test left changed.
using TestHook = void (*)();
void add_test_start_hook(TestHook hook);
void add_test_end_hook(TestHook hook);

// gtest with those hooks, the dialog check and the skip record: what the
// test mains (runtimemain.cpp, gamemain.cpp) run.
int run_tests(int argc, char **argv);

// Every test runs with the stand-in dialog program first on PATH and its log
// (WUVOLO_FAKE_DIALOG_LOG) emptied, and fails when a dialog opened that it
// did not announce: the game shows errors in dialogs, so a test that passes
// while one opens hides a fault. A test that means to show dialogs says
// which, one call per dialog in the order they open: text is a piece of its
// arguments (its title or message). Tests that point the log elsewhere
// check their dialogs themselves.
void expect_dialog(const std::string &text);
// The log of this test's dialogs, and how many opened so far.
std::string dialog_log_path();
int dialogs_shown();

// True when CI asks for it (WUVOLO_MISSING_FAILS set and not 0): a test
// whose program, package or device is missing then fails instead of
// skipping. Skips that depend on what the X server can do stay skips.
bool missing_prerequisite_fails();
#define SKIP_OR_FAIL_WHEN_MISSING(why)                                                   \
    do {                                                                                 \
        if (missing_prerequisite_fails())                                                \
            GTEST_FAIL() << "missing: " << why;                                          \
        GTEST_SKIP() << why;                                                             \
    } while (0)

// Captures everything the runtime logs while it is alive. It starts, and
// clear() starts again, with no repeated kind seen (quillog_repeat).
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    std::string text() const;
    void clear();
    bool contains(const std::string &s) const;
};

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes. path() has no trailing slash.
class ScratchDir
{
public:
    ScratchDir();
    ~ScratchDir();
    const std::string &path() const { return dir; }
    std::string file(const std::string &name) const { return dir + "/" + name; }
    // Writes a file (creating parent folders) and returns its path.
    std::string write(const std::string &name, const std::string &data) const;

private:
    std::string dir;
};

// A file of the game's own temporary folder, where the path conversion
// puts "./Data\Temp\" (the editor's test copy), relative to the working
// folder, as a ScratchDir's file() takes it.
std::string own_temp_file(const std::string &name);

// Changes the working directory for the object's lifetime.
class ChangeDir
{
public:
    explicit ChangeDir(const std::string &path);
    ~ChangeDir();

private:
    std::string old;
};

// Sets (or with null unsets) an environment variable for the object's lifetime.
class EnvVar
{
public:
    EnvVar(const char *name, const char *value);
    ~EnvVar();

private:
    std::string name, saved;
    bool had;
};

std::string read_whole_file(const std::string &path);

// What a hostile mod or level pack can put where the game expects a file:
// a FIFO (opening it for reading blocks until a writer comes, so a test
// of one hangs, and its CTest TIMEOUT fails it, where the open blocks), a
// socket, a folder, and a regular file of size bytes (sparse). Creates the
// parent folders; true when it was made.
enum class OddFile { FIFO, SOCKET, FOLDER, SIZED };
bool make_odd_file(const std::string &path, OddFile kind, long long size = 0);
const char *odd_file_name(OddFile kind);

// The names of this process's other threads that the runtime starts: the
// audio device's ("SDLAudio...") and the stream and collector threads
// ("QuillrunThread"), one per line.
std::string runtime_thread_names();
// Registers an exit function that writes runtime_thread_names() to path:
// it runs before the static destructors, so it shows which threads a
// process leaves running when it exits.
void record_runtime_threads_at_exit(const std::string &path);

// Limits the size of files this process may write, so writes fail even for
// root; the signal that would end the process is ignored meanwhile.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_limit);
        old_handler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_limit;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_limit);
        signal(SIGXFSZ, old_handler);
    }

private:
    rlimit old_limit;
    void (*old_handler)(int);
};

// A file system of its own, small enough to fill: a tmpfs of the given
// size mounted on a scratch folder, or on the folder given, which it hides
// while mounted (mounting needs root or CAP_SYS_ADMIN; mounted() tells
// whether it worked). fill() writes a filler file until the disk is full
// but for leave bytes, make_room() removes it again.
class SmallDisk
{
public:
    explicit SmallDisk(size_t kilobytes, const std::string &on = std::string());
    ~SmallDisk();
    bool mounted() const { return is_mounted; }
    const std::string &path() const { return dir; }
    std::string file(const std::string &name) const { return dir + "/" + name; }
    void fill(size_t leave = 0);
    void make_room();

private:
    ScratchDir scratch;
    std::string dir;
    bool is_mounted = false;
};

#endif
