// The platform layer: time, the clipboard, message boxes, system commands,
// platform identity, paths, directories and files. Every path given to these
// functions passes through convert_path first.
#ifndef QUILLRUN_PLATFORM_H
#define QUILLRUN_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// ---- time ----------------------------------------------------------------

// Seconds since start-up (performance counter based).
double platform_get_time();
// Records time 0 of platform_get_time; called once by platform_init.
void platform_start_time();
// Wall-clock time in whole seconds.
unsigned int platform_get_global_time();
// seconds <= 0 yields the processor once; otherwise sleeps.
void platform_sleep(double seconds);

// Fields as the C library's local time gives them: year since 1900, month
// 0 to 11, weekday from Sunday 0.
struct DateTime
{
    int sec;
    int min;
    int hour;
    int mday;
    int mon;
    int year;
    int wday;
    int yday;
};
DateTime *platform_get_datetime();

// ---- log hook --------------------------------------------------------------

// Installs the SDL log hook when QUILLRUN_SDL_DEBUG or QUILLRUN_SDL_LOG is set.
void platform_install_sdl_log();
void sdl_log(void *userdata, int category, int priority, const char *message);

// ---- clipboard -------------------------------------------------------------

extern std::string clipboard_last;
extern bool clipboard_this_frame;
void platform_set_clipboard(const std::string &text);
std::string platform_get_clipboard();

// ---- message boxes ---------------------------------------------------------

enum DialogType
{
    DIALOG_OK = 0,
    DIALOG_OKCANCEL = 1,
    DIALOG_YESNO = 2
};
// A modal message box; true when answered OK or Yes. A box that cannot be
// shown answers false after writing title and message to standard error.
bool platform_show_dialog(const std::string &title, const std::string &message,
                          DialogType type);
void platform_debug(const std::string &text);

// ---- system commands -------------------------------------------------------

int quil_system(const char *command);
FILE *quil_popen(const char *command, const char *mode);
void open_url(const std::string &url);

// ---- platform identity -----------------------------------------------------

std::string platform_get_language();
std::string get_platform();
const std::string &get_command_line();
// True for a language option of the command line that may be joined into
// the path of a language file: "lang_" and then one or more lower-case
// letters, digits and underscores, so no folder or dot can slip in.
bool is_language_option(const std::string &option);

// Hooks of other platforms that do nothing or answer a constant here.
void platform_print_stats();
void platform_open_achievements();
void platform_open_accounts();
void platform_set_remote_setting(const std::string &v);
void platform_set_remote_value(const std::string &name, int value);
int platform_get_remote_value(const std::string &name);
const std::string &platform_get_remote_setting();
void platform_set_lightbar(int r, int g, int b, int ms, int type);
void platform_reset_lightbar();
void platform_set_border(bool value);
void platform_set_border_color(int r, int g, int b);
bool platform_is_tv();
bool platform_has_error();
int platform_get_control_type();
std::string platform_get_account_name();
void platform_set_game_progress(float p);
void platform_set_hero_stat(int id, double v);
void platform_add_hero_stat(int id, double v);

// ---- paths -----------------------------------------------------------------

std::string convert_path(const std::string &path);
// The same conversion on path itself, keeping its buffer.
void convert_path_in_place(std::string &path);
// "./temp", shared by the games started in this folder (created on demand).
const std::string &get_temp_dir();
// This game's own folder below it, where the data folder's "Temp" goes:
// claimed (and logged) on first use, created on demand. No other game
// started in the folder writes there while this one runs.
const std::string &get_own_temp_dir();
// Removes the own folder at the end (a kept copy of a damaged file moves up
// into "./temp"), and at the start the folders of games that ended without.
void remove_own_temp_dir();
void remove_stale_temp_dirs();
std::string join_path(const std::string &a, const std::string &b);
// The current user's home folder from the user database.
std::string platform_get_appdata_dir();

// ---- directories -----------------------------------------------------------

struct FilesystemItem
{
    std::string name;
    bool is_file;
};

class FolderCallback
{
public:
    virtual ~FolderCallback() {}
    virtual void on_item(FilesystemItem &item) = 0;
};

void platform_create_directories(const std::string &path);
void platform_walk_folder(const std::string &path, FolderCallback &callback);
bool platform_path_exists(const std::string &path);
bool platform_is_directory(const std::string &path);
bool platform_is_file(const std::string &path);
size_t platform_get_file_size(const std::string &path);
bool platform_remove_file(const std::string &path);
bool platform_remove_directory(const std::string &path);

// ---- files -----------------------------------------------------------------

// The one open of a file from outside for reading (the converted path): it
// never blocks (a FIFO with no writer, a device) and opens only a regular
// file of at most most bytes. Otherwise null, with why saying what it was
// ("not a regular file", "larger than N bytes" or the system's error).
FILE *platform_open_regular(const std::string &path, uint64_t most, std::string &why);

class BaseFile
{
public:
    enum
    {
        CLOSED = 1,
        WRITE = 2
    };

    BaseFile();
    BaseFile(const char *path, const char *mode);
    ~BaseFile();
    BaseFile(const BaseFile &) = delete;
    BaseFile &operator=(const BaseFile &) = delete;

    bool open(const char *path, const char *mode);
    bool is_open() const { return (flags & CLOSED) == 0; }
    size_t read(void *buf, size_t n);
    size_t write(const void *buf, size_t n);
    bool seek(int offset, int whence = SEEK_SET);
    long tell();
    long get_size();
    bool at_end();
    void close();

    FILE *fp;
    int flags;
};

// Whole-file reads through BaseFile. Unless raw, one more byte (or character)
// holding 0 follows the content; *size and a raw string hold the file's
// length. read_file's buffer is freed with delete[], read_file_c's with free.
// A file that cannot be opened logs "Could not load file <path>" and gives false.
bool read_file(const char *path, char **data, size_t *size, bool raw = false);
bool read_file(const char *path, std::string &text, bool raw = false);
bool read_file_c(const char *path, char **data, size_t *size, bool raw = false);
// read_file's raw read without its log line: why says what kept the file
// from being read (its own line names it with what it was for).
bool read_file_quiet(const char *path, char **data, size_t *size, std::string &why);

#endif
