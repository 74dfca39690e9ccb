// Time, the SDL log hook, the clipboard, system commands and URLs, the
// platform's identity and the hooks that other platforms fill.
#include "platform.h"
#include "platform_process.h"
#include "platform_textinput.h"
#include "quillog.h"
#include "saturate.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

// Puts the C library, POSIX and SDL behind the platform layer's clock, clipboard, child processes
// and commands. platform_get_time measures from a counter value that platform_start_time stores,
// so that call has to come first. Programs are looked up by platform_find_program and started
// without a shell, either waited for by platform_run_program or detached by
// platform_start_program; open_url joins the lookup and the detached start with an edited copy of
// the environment. The clipboard text and its flag are shared with the event poll, which lowers
// the flag each tick. The functions near the end answer constants, do nothing or write a log line.
extern char **environ;

// ---- time ------------------------------------------------------------------

static Uint64 start_time = 0;

void platform_start_time()
{
    start_time = SDL_GetPerformanceCounter();
}

double platform_get_time()
{
    Uint64 now = SDL_GetPerformanceCounter();
    // The counts are subtracted as integers first: a large count turned into a double on its own
    // could lose its low digits. A difference of 5000000 at a frequency of 1000000000 gives 0.005
    // s.
    return double(now - start_time) / double(SDL_GetPerformanceFrequency());
}

unsigned int platform_get_global_time()
{
    return (unsigned int)time(nullptr);
}

void platform_sleep(double seconds)
{
    // Written as a negation so that NaN, which fails every comparison, yields here too and never
    // reaches the conversion below.
    if (!(seconds > 0.0)) {
        sched_yield();
        return;
    }
    // Whole microseconds as the clock takes them; nanosleep has no upper
    // limit on the interval, unlike a 32-bit microsecond count.
    long long us = saturate_cast<long long>(std::min(seconds * 1000000.0, 1e15));
    struct timespec ts;
    // 1.25 s is 1250000 us, which gives tv_sec 1 and tv_nsec 250000000. The remainder keeps
    // tv_nsec below 1000000000, the limit past which nanosleep fails.
    ts.tv_sec = (time_t)(us / 1000000);
    ts.tv_nsec = (long)(us % 1000000) * 1000;
    // A signal ends the sleep early and leaves the unslept time in ts, so the next round sleeps
    // just the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

DateTime *platform_get_datetime()
{
    // One result shared by all callers: the next call overwrites it, so a caller that needs the
    // time for longer copies the fields.
    static DateTime dt;
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    dt.sec = tm.tm_sec;
    dt.min = tm.tm_min;
    dt.hour = tm.tm_hour;
    dt.mday = tm.tm_mday;
    dt.mon = tm.tm_mon;
    dt.year = tm.tm_year;
    dt.wday = tm.tm_wday;
    dt.yday = tm.tm_yday;
    return &dt;
}

// ---- log hook --------------------------------------------------------------

void sdl_log(void *userdata, int category, int priority, const char *message)
{
    (void)userdata;
    quillog_line("SDL log (", category, ", ", priority, "): ", message);
}

// Turns SDL's priority enum into the int that sdl_log takes, so platform.h can declare sdl_log
// without SDL's headers.
static void sdl_log_output(void *userdata, int category, SDL_LogPriority priority,
                           const char *message)
{
    sdl_log(userdata, category, (int)priority, message);
}

void platform_install_sdl_log()
{
    // Being set is enough: an empty value or "0" counts too. With both variables set the verbose
    // level wins, and with neither SDL keeps its own output function.
    if (getenv("QUILLRUN_SDL_DEBUG") != nullptr)
        SDL_LogSetAllPriority(SDL_LOG_PRIORITY_VERBOSE);
    else if (getenv("QUILLRUN_SDL_LOG") != nullptr)
        SDL_LogSetAllPriority(SDL_LOG_PRIORITY_WARN);
    else
        return;
    SDL_LogSetOutputFunction(sdl_log_output, nullptr);
}

// ---- clipboard -------------------------------------------------------------

std::string clipboard_last;
// Raised by platform_set_clipboard and lowered at the start of platform_poll_events, before the
// tick's key events are handled. A Ctrl+V in the next poll therefore asks the desktop again.
bool clipboard_this_frame = false;

void platform_set_clipboard(const std::string &text)
{
    clipboard_this_frame = true;
    clipboard_last = text;
    SDL_SetClipboardText(text.c_str());
}

std::string platform_get_clipboard()
{
    // What the program set this tick reads back unchanged, whatever the
    // desktop's clipboard manager did with it meanwhile.
    if (clipboard_this_frame)
        return clipboard_last;
    if (!platform_has_clipboard_text())
        return std::string();
    return platform_get_clipboard_text();
}

// ---- child processes -------------------------------------------------------

static bool is_executable_file(const std::string &path)
{
    struct stat st;
    // The file type is checked because access with X_OK also succeeds on a directory that may be
    // entered. stat follows symbolic links, so a link to a program counts.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

std::string platform_find_program(const std::string &name, const std::string &search_path)
{
    if (name.empty())
        return std::string();
    // A name with a slash is already a path and is checked as it stands, without the search.
    if (name.find('/') != std::string::npos)
        return is_executable_file(name) ? name : std::string();
    size_t start = 0;
    // The test is <= so that a trailing colon still gives its empty entry. "/bin:" has size 5: the
    // first entry ends at 4, start becomes 5 and yields the empty entry, then start 6 ends the
    // loop.
    while (start <= search_path.size()) {
        size_t end = search_path.find(':', start);
        if (end == std::string::npos)
            end = search_path.size();
        std::string dir = search_path.substr(start, end - start);
        // An empty entry means the working directory, as for the shell.
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (is_executable_file(candidate))
            return candidate;
        start = end + 1;
    }
    return std::string();
}

namespace {
// Pointer arrays for exec, built before fork: the child of a threaded
// program may only make async-signal-safe calls.
struct CArgs
{
    // The pointers lead into the strings of v, so v has to outlive this object and stay unchanged
    // until exec has run.
    explicit CArgs(const std::vector<std::string> &v)
    {
        for (const std::string &s : v)
            ptrs.push_back(const_cast<char *>(s.c_str()));
        // exec takes no count; the null pointer marks the end of the list.
        ptrs.push_back(nullptr);
    }
    char **get() { return ptrs.data(); }
    std::vector<char *> ptrs;
};
} // namespace

// Fills a pipe with the text before the child starts, so the parent never
// blocks on it and never writes to a pipe whose reader has gone (SIGPIPE).
static int input_pipe(const std::string &text)
{
    int fds[2];
    // Close-on-exec keeps the pipe out of any program started meanwhile: a stray copy of the write
    // end would hold back the reader's end of file. The copy dup2 makes as descriptor 0 does not
    // carry the flag, so it survives exec.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    // Nobody reads yet, so a blocking write to a full pipe would wait forever. Now it fails
    // instead and the loop ends, dropping the rest of the text; a dialog's message, cut to about
    // 4000 bytes, fits a pipe of the usual 64 KiB.
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fds[1], text.data() + done, text.size() - done);
        if (n <= 0)
            break;
        done += (size_t)n;
    }
    // With the write end closed, the reader gets end of file after the text. The read end passes
    // to the caller, who closes it.
    close(fds[1]);
    return fds[0];
}

// Gives the program's exit status, or -1 when it could not be started, was ended by a signal or
// was given up. argv includes the program's name as entry 0. A null input leaves standard input as
// the game has it, and a null give_up waits without limit.
int platform_run_program(const std::string &program, const std::vector<std::string> &argv,
                         const std::string *input, bool (*give_up)())
{
    CArgs args(argv);
    int in = -1;
    if (input != nullptr) {
        in = input_pipe(*input);
        if (in < 0)
            return -1;
    }
    pid_t pid = fork();
    if (pid < 0) {
        if (in >= 0)
            close(in);
        return -1;
    }
    if (pid == 0) {
        if (in >= 0 && dup2(in, 0) < 0)
            _exit(127);
        execve(program.c_str(), args.get(), environ);
        // Reached only when execve fails. _exit skips the exit handlers and the stdio buffers
        // copied from the parent, which would otherwise run or be written twice.
        _exit(127);
    }
    if (in >= 0)
        close(in);
    int status = 0;
    if (give_up != nullptr) {
        for (;;) {
            // While the child still runs this gives 0, so neither test below matches and give_up
            // is asked again about every 20 ms.
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid)
                break;
            if (done < 0 && errno != EINTR)
                return -1;
            if (give_up()) {
                // SIGKILL: a child not yet past exec still has the game's
                // own handler of the quit signals.
                kill(pid, SIGKILL);
                // The killed child is still collected, or it would stay behind as a zombie.
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                return -1;
            }
            usleep(20000);
        }
    } else {
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR)
                return -1;
        }
    }
    if (!WIFEXITED(status))
        return -1;
    int code = WEXITSTATUS(status);
    // 127 is what the child above reports when dup2 or execve fails, so a program that itself ends
    // with 127 also counts as not started.
    return code == 127 ? -1 : code;
}

bool platform_start_program(const std::string &program, const std::vector<std::string> &argv,
                            const std::vector<std::string> &env)
{
    CArgs args(argv);
    // This is the whole environment of the new program, not an addition to the game's.
    CArgs envp(env);
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // The grandchild runs the program; the child exits at once so that
        // init adopts the grandchild and nobody has to wait for it.
        pid_t grandchild = fork();
        if (grandchild == 0) {
            execve(program.c_str(), args.get(), envp.get());
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    // True means that the second fork worked. Whether execve then succeeded in the grandchild is
    // not reported.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---- system commands -------------------------------------------------------

// Inside the store client's runtime, commands get the system's own library
// and search paths instead of the runtime's.
static std::string store_runtime_command(const char *command)
{
    // The assignments stand before the command, and the shell that runs it fills in the $SYSTEM_
    // values.
    std::string cmd;
    if (getenv("STEAM_RUNTIME") != nullptr)
        cmd = "STEAM_RUNTIME=0 LD_LIBRARY_PATH=\"$SYSTEM_LD_LIBRARY_PATH\" "
              "PATH=\"$SYSTEM_PATH\" ";
    cmd += command;
    return cmd;
}

// The result is that of system: a wait status, not the plain exit code.
int quil_system(const char *command)
{
    return system(store_runtime_command(command).c_str());
}

// The stream is closed with pclose, which also waits for the command.
FILE *quil_popen(const char *command, const char *mode)
{
    return popen(store_runtime_command(command).c_str(), mode);
}

static void set_env_entry(std::vector<std::string> &env, const std::string &name,
                          const std::string &value)
{
    // The "=" belongs to the prefix, so setting PATH cannot match an entry such as PATHS=x.
    std::string prefix = name + "=";
    for (std::string &e : env) {
        if (e.compare(0, prefix.size(), prefix) == 0) {
            e = prefix + value;
            return;
        }
    }
    env.push_back(prefix + value);
}

void open_url(const std::string &url)
{
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; e++)
        env.push_back(*e);
    const char *path = getenv("PATH");
    std::string search = path != nullptr ? path : "";
    if (getenv("STEAM_RUNTIME") != nullptr) {
        const char *sys_ld = getenv("SYSTEM_LD_LIBRARY_PATH");
        const char *sys_path = getenv("SYSTEM_PATH");
        search = sys_path != nullptr ? sys_path : "";
        set_env_entry(env, "STEAM_RUNTIME", "0");
        // An unset system value becomes an empty one, so the runtime's own libraries do not stay
        // in the entry.
        set_env_entry(env, "LD_LIBRARY_PATH", sys_ld != nullptr ? sys_ld : "");
        // The child searches the same folders as the lookup below, since xdg-open starts further
        // programs by name.
        set_env_entry(env, "PATH", search);
    }
    std::string program = platform_find_program("xdg-open", search);
    if (program.empty())
        return;
    // The address is one argument of its own, so characters such as & or quotes in it reach
    // xdg-open unchanged.
    platform_start_program(program, {"xdg-open", url}, env);
}

// ---- platform identity -----------------------------------------------------

std::string platform_get_language()
{
    return "English";
}

std::string get_platform()
{
    return "Quillrun Linux";
}

// The match is exact, including case; a name not in the table gives "lang_en".
static const char *language_token(const std::string &lang)
{
    static const struct
    {
        const char *language;
        const char *token;
    } tokens[] = {
        {"English", "lang_en"},    {"Finnish", "lang_fi"},     {"Czech", "lang_ces"},
        {"Spanish", "lang_es"},    {"German", "lang_de"},      {"French", "lang_fr"},
        {"Italian", "lang_it"},    {"Japanese", "lang_jpn"},   {"Korean", "lang_kr"},
        {"Dutch", "lang_nl"},      {"Norwegian", "lang_no"},   {"Polish", "lang_pl"},
        {"Portuguese", "lang_pt"}, {"Brazilian", "lang_ptbr"}, {"Thai", "lang_tha"},
        {"Turkish", "lang_tr"},    {"Vietnamese", "lang_vi"},  {"Chinese", "lang_zhcn"},
        {"Esperanto", "lang_eo"},
    };
    for (const auto &t : tokens) {
        if (lang == t.language)
            return t.token;
    }
    return "lang_en";
}

static std::string make_command_line()
{
    std::string text = language_token(platform_get_language());
    quillog_line("Tuvo commandline: ", text);
    return text;
}

const std::string &get_command_line()
{
    // Built on the first call only, so the log line appears once and the returned reference stays
    // valid.
    static const std::string text = make_command_line();
    return text;
}

bool is_language_option(const std::string &option)
{
    static const char prefix[] = "lang_";
    // sizeof counts the closing zero as well: 6 - 1 = 5 characters to compare.
    const size_t n = sizeof(prefix) - 1;
    if (option.size() <= n || option.compare(0, n, prefix) != 0)
        return false;
    for (size_t i = n; i < option.size(); i++) {
        char c = option[i];
        // Plain ranges rather than the C library's character tests, which depend on the locale.
        // "lang_ptbr" passes; "lang_EN" stops at the E.
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

// ---- hooks of other platforms ----------------------------------------------

void platform_print_stats() {}
void platform_open_achievements() {}
void platform_open_accounts() {}
void platform_set_remote_setting(const std::string &) {}
void platform_set_remote_value(const std::string &, int) {}

int platform_get_remote_value(const std::string &)
{
    return 0;
}

// Returned by reference, so the text lives in a static rather than a temporary.
const std::string &platform_get_remote_setting()
{
    static const std::string setting = "TV";
    return setting;
}

void platform_set_lightbar(int, int, int, int, int) {}
void platform_reset_lightbar() {}
void platform_set_border(bool) {}
void platform_set_border_color(int, int, int) {}

bool platform_is_tv()
{
    return false;
}

bool platform_has_error()
{
    return false;
}

int platform_get_control_type()
{
    return 0;
}

std::string platform_get_account_name()
{
    return std::string();
}

// This and the two hero stat hooks below write their values to the log and keep nothing.
void platform_set_game_progress(float p)
{
    quillog_line("Set game progress: ", p);
}

void platform_set_hero_stat(int id, double v)
{
    quillog_line("Set hero stat: ", id, " ", v);
}

void platform_add_hero_stat(int id, double v)
{
    quillog_line("Add hero stat: ", id, " ", v);
}
