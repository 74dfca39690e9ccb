#include "platform.h"
#include "support/testsupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void make_script(const std::string &path, const std::string &body)
{
    // The unnamed stream closes at the end of this statement, so the script is complete before it
    // is made executable; Linux refuses to run a file that is still open for writing.
    std::ofstream(path) << body;
    chmod(path.c_str(), 0755);
}

// The started program is not waited for; wait for the file it leaves.
std::string wait_for_file(const std::string &path)
{
    // Gives up after 1000 rounds of 10 ms, about ten seconds, and then reads whatever is there, so
    // a program that never ran shows up as a failed comparison and not as a hang.
    for (int i = 0; i < 1000 && !exists(path); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return read_whole_file(path);
}

// Each way of slipping in a command has a file name of its own, so the pwned file that turns up
// tells which one a shell carried out.
const char *kHostile = "it's \"quoted\" $(touch pwned) `touch pwned2`; touch pwned3";
} // namespace

TEST(PlatformTime, MonotonicFromStart)
{
    platform_start_time();
    double a = platform_get_time();
    EXPECT_GE(a, 0.0);
    double prev = a;
    for (int i = 0; i < 1000; i++) {
        double t = platform_get_time();
        EXPECT_GE(t, prev);
        prev = t;
    }
    platform_sleep(0.0);
    platform_sleep(-1.0);
    platform_sleep(0.0001);
    EXPECT_GE(platform_get_time(), prev);
}

TEST(PlatformTime, WallClockAndCalendar)
{
    unsigned before = (unsigned)time(nullptr);
    unsigned now = platform_get_global_time();
    EXPECT_GE(now, before);
    DateTime *dt = platform_get_datetime();
    EXPECT_EQ(dt, platform_get_datetime()) << "one static record";
    // The fields count as in struct tm: months from 0, years from 1900, so 120 is 2020, and days
    // of the month from 1.
    EXPECT_GE(dt->mon, 0);
    EXPECT_LE(dt->mon, 11);
    EXPECT_GE(dt->year, 120);
    EXPECT_GE(dt->mday, 1);
    EXPECT_LE(dt->wday, 6);
}

TEST(SdlLog, FormatAndInstall)
{
    LogCapture cap;
    sdl_log(nullptr, 3, 5, "some text");
    EXPECT_EQ(cap.text(), "SDL log (3, 5): some text\n");

    // Kept to be put back at the end, since the output function is one setting for the whole
    // process.
    SDL_LogOutputFunction before_fn;
    void *before_data;
    SDL_LogGetOutputFunction(&before_fn, &before_data);
    {
        EnvVar a("QUILLRUN_SDL_DEBUG", nullptr), b("QUILLRUN_SDL_LOG", nullptr);
        platform_install_sdl_log();
        SDL_LogOutputFunction fn;
        void *data;
        SDL_LogGetOutputFunction(&fn, &data);
        EXPECT_EQ(fn, before_fn) << "untouched without either variable";
    }
    {
        EnvVar b("QUILLRUN_SDL_LOG", "1");
        platform_install_sdl_log();
        EXPECT_EQ(SDL_LogGetPriority(SDL_LOG_CATEGORY_RENDER), SDL_LOG_PRIORITY_WARN);
        cap.clear();
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "warned %d", 7);
        SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "not shown");
        // The numbers are SDL's category and priority: 0 is the application and 4 a warning. The
        // info message has priority 3 and is dropped before it reaches the output function.
        EXPECT_EQ(cap.text(), "SDL log (0, 4): warned 7\n");
    }
    {
        EnvVar a("QUILLRUN_SDL_DEBUG", "");
        platform_install_sdl_log();
        cap.clear();
        SDL_LogVerbose(SDL_LOG_CATEGORY_AUDIO, "chatty");
        EXPECT_EQ(cap.text(), "SDL log (4, 1): chatty\n");
    }
    SDL_LogSetOutputFunction(before_fn, before_data);
    SDL_LogResetPriorities();
}

TEST(Clipboard, SetTextWinsWithinTheTick)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        SKIP_OR_FAIL_WHEN_MISSING("no video: " << SDL_GetError());
    platform_set_clipboard("ours");
    EXPECT_TRUE(clipboard_this_frame);
    SDL_SetClipboardText("theirs");
    EXPECT_EQ(platform_get_clipboard(), "ours");
    // As long as this flag is set the getter answers with the text set through the platform,
    // whatever SDL's clipboard holds; clearing it makes the getter ask SDL.
    clipboard_this_frame = false;
    EXPECT_EQ(platform_get_clipboard(), "theirs");
    SDL_SetClipboardText("");
    EXPECT_EQ(platform_get_clipboard(), "");
    SDL_Quit();
}

// The stand-in dialog program of the test tree, in a folder of its own with
// just what its script needs, so no real dialog program is ever found.
class Dialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bin = scratch.path() + "/bin";
        mkdir(bin.c_str(), 0777);
        symlink("/bin/bash", (bin + "/bash").c_str());
        symlink("/usr/bin/basename", (bin + "/basename").c_str());
        log = scratch.file("dialogs.log");
    }

    // The same script serves under three names; it writes the name it was run as at the head of
    // its record, which tells the programs apart.
    void install(const char *name)
    {
        symlink(WUVOLO_SOURCE_DIR "/tests/fakebin/zenity", (bin + "/" + name).c_str());
    }

    ScratchDir scratch;
    ChangeDir cd{scratch.path()};
    std::string bin, log;
};

TEST_F(Dialogs, ArgumentsPerProgramAndKind)
{
    struct
    {
        const char *program;
        // The kdialog row with type 7 shows the fallback: a type that is neither question gets a
        // plain --msgbox with no button labels.
        DialogType type;
        const char *expected;
    } cases[] = {
        {"zenity", DIALOG_OKCANCEL,
         "--- zenity\n--question\n--ok-label=OK\n--cancel-label=Cancel\n"
         "--icon-name=dialog-information\n--no-markup\n--title=T\n--text=M\n"},
        {"zenity", DIALOG_YESNO,
         "--- zenity\n--question\n--ok-label=Yes\n--cancel-label=No\n"
         "--icon-name=dialog-information\n--no-markup\n--title=T\n--text=M\n"},
        {"zenity", DIALOG_OK,
         "--- zenity\n--info\n--icon-name=dialog-information\n--no-markup\n"
         "--title=T\n--text=M\n"},
        {"kdialog", DIALOG_OKCANCEL,
         "--- kdialog\n--title\nT\n--yesno\nM\n--yes-label\nOK\n--no-label\nCancel\n"},
        {"kdialog", DIALOG_YESNO, "--- kdialog\n--title\nT\n--yesno\nM\n"},
        {"kdialog", (DialogType)7, "--- kdialog\n--title\nT\n--msgbox\nM\n"},
        {"xmessage", DIALOG_OKCANCEL,
         "--- xmessage\n-center\n-title\nT\n-buttons\nOK:0,Cancel:1\n-default\nOK\n-file\n-\n"},
        {"xmessage", DIALOG_YESNO,
         "--- xmessage\n-center\n-title\nT\n-buttons\nYes:0,No:1\n-default\nYes\n-file\n-\n"},
        {"xmessage", DIALOG_OK,
         "--- xmessage\n-center\n-title\nT\n-buttons\nOK:0\n-default\nOK\n-file\n-\n"},
    };
    EnvVar path("PATH", bin.c_str());
    EnvVar logvar("WUVOLO_FAKE_DIALOG_LOG", log.c_str());
    EnvVar answer("WUVOLO_FAKE_DIALOG_ANSWER", nullptr);
    for (const auto &c : cases) {
        // The script adds to its log, so the record of the previous row has to go first.
        unlink(log.c_str());
        // Just one program may be present in each round, or the search could settle on one left
        // from the row before.
        for (const char *p : {"zenity", "kdialog", "xmessage"})
            unlink((bin + "/" + p).c_str());
        install(c.program);
        EXPECT_TRUE(platform_show_dialog("T", "M", c.type)) << c.program;
        EXPECT_EQ(read_whole_file(log), c.expected) << c.program << " " << c.type;
    }
}

TEST_F(Dialogs, HostileTextIsOneArgumentAndAnswerMaps)
{
    install("zenity");
    EnvVar path("PATH", bin.c_str());
    EnvVar logvar("WUVOLO_FAKE_DIALOG_LOG", log.c_str());
    {
        EnvVar answer("WUVOLO_FAKE_DIALOG_ANSWER", "1");
        EXPECT_FALSE(platform_show_dialog("Lua error", kHostile, DIALOG_OKCANCEL));
    }
    {
        EnvVar answer("WUVOLO_FAKE_DIALOG_ANSWER", "0");
        EXPECT_TRUE(platform_show_dialog(kHostile, "x", DIALOG_YESNO));
    }
    std::string recorded = read_whole_file(log);
    // The newlines on both sides show that the whole text came as a single argument, as the script
    // writes each argument on a new line.
    EXPECT_NE(recorded.find(std::string("\n--text=") + kHostile + "\n"), std::string::npos)
        << recorded;
    EXPECT_NE(recorded.find(std::string("\n--title=") + kHostile + "\n"), std::string::npos);
    // A shell would have created these in the working directory, which is the scratch folder.
    EXPECT_FALSE(exists("pwned"));
    EXPECT_FALSE(exists("pwned2"));
    EXPECT_FALSE(exists("pwned3"));
}

// A script's error may be of any length; one argument to a program holds at
// most 128 KiB. Each dialog still shows, its text cut at a whole character.
TEST_F(Dialogs, ALongMessageStillShowsCutToWhatADialogHolds)
{
    install("zenity");
    EnvVar path("PATH", bin.c_str());
    EnvVar logvar("WUVOLO_FAKE_DIALOG_LOG", log.c_str());
    EnvVar answer("WUVOLO_FAKE_DIALOG_ANSWER", "0");
    for (size_t size : {size_t(200 * 1024), size_t(1024 * 1024)}) {
        SCOPED_TRACE(size);
        unlink(log.c_str());
        // Two-byte characters, so that a cut inside one would show.
        std::string text;
        while (text.size() < size)
            text += "\xc3\xa4";
        EXPECT_TRUE(platform_show_dialog("Lua error", "boom " + text, DIALOG_OK));
        const std::string recorded = read_whole_file(log);
        const size_t at = recorded.find("\n--text=boom ");
        ASSERT_NE(at, std::string::npos) << "no dialog";
        // Skips the 8 characters of the newline and "--text=", so the text starts at "boom " and
        // runs to the next newline.
        const std::string shown = recorded.substr(at + 8, recorded.find('\n', at + 1) - at - 8);
        EXPECT_LE(shown.size(), 4100u);
        EXPECT_GE(shown.size(), 3000u);
        EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        // The last three bytes are the dots and the one before them is the second half of a
        // character, so the fifth from the end must be its first half, 0xC3.
        EXPECT_EQ(shown[shown.size() - 5], '\xc3') << "cut inside a character";
    }
}

TEST_F(Dialogs, XmessageReadsTheMessageFromStandardInput)
{
    // Copies standard input to the log and leaves with status 1, so the answer must be false while
    // the log holds the message with no newline added.
    std::string body = std::string("#!/bin/bash\n") + "/bin/cat > '" + log + "'\nexit 1\n";
    make_script(bin + "/xmessage", body);
    EnvVar path("PATH", bin.c_str());
    EXPECT_FALSE(platform_show_dialog("T", kHostile, DIALOG_OKCANCEL));
    EXPECT_EQ(read_whole_file(log), kHostile);
    EXPECT_FALSE(exists("pwned"));

    // Longer than a pipe holds: cut, never blocking.
    std::string big(300000, 'x');
    EXPECT_FALSE(platform_show_dialog("T", big, DIALOG_OK));
    std::string got = read_whole_file(log);
    EXPECT_GT(got.size(), 0u);
    EXPECT_LE(got.size(), big.size());
}

// The folder holds just bash and basename, so the search finds no dialog program; even a question
// then counts as answered with no.
TEST_F(Dialogs, NoProgramWritesToStandardError)
{
    EnvVar path("PATH", bin.c_str());
    testing::internal::CaptureStderr();
    bool answer = platform_show_dialog("The title", "The message", DIALOG_YESNO);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(answer);
    EXPECT_EQ(err, "The title\nThe message\n");
}

class OpenUrl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bin = scratch.path() + "/bin";
        mkdir(bin.c_str(), 0777);
        out = scratch.file("url.out");
        // The record is written under another name and then moved into place, so the waiting test
        // never reads a half-written file. The script calls mv by its full path because one test
        // runs it with a PATH that lacks mv. "${X-unset}" prints "unset" only for a variable that
        // does not exist.
        make_script(bin + "/xdg-open",
                    "#!/bin/sh\n"
                    "printf '%s\\n' \"$#\" \"$1\" \"STEAM_RUNTIME=${STEAM_RUNTIME-unset}\" "
                    "\"LD_LIBRARY_PATH=${LD_LIBRARY_PATH-unset}\" \"PATH=$PATH\" > \"$0.tmp\"\n"
                    "/bin/mv \"$0.tmp\" '" + out + "'\n");
    }

    ScratchDir scratch;
    ChangeDir cd{scratch.path()};
    std::string bin, out;
};

TEST_F(OpenUrl, UrlIsOneArgument)
{
    std::string url = std::string("https://example.test/?q=") + kHostile;
    std::string path = bin + ":/usr/bin:/bin";
    EnvVar p("PATH", path.c_str());
    EnvVar steam("STEAM_RUNTIME", nullptr);
    EnvVar ld("LD_LIBRARY_PATH", "/keep");
    open_url(url);
    EXPECT_EQ(wait_for_file(out), "1\n" + url + "\nSTEAM_RUNTIME=unset\n" +
                                      "LD_LIBRARY_PATH=/keep\nPATH=" + path + "\n");
    EXPECT_FALSE(exists("pwned"));
    EXPECT_FALSE(exists("pwned2"));
    EXPECT_FALSE(exists("pwned3"));
}

TEST_F(OpenUrl, StoreRuntimeUsesSystemPaths)
{
    // PATH leads to this empty folder, so the opener can be found through SYSTEM_PATH alone; the
    // record shows that the program also ran with the system values and with STEAM_RUNTIME set to
    // 0.
    std::string empty = scratch.path() + "/empty";
    mkdir(empty.c_str(), 0777);
    EnvVar p("PATH", empty.c_str());
    EnvVar steam("STEAM_RUNTIME", "1");
    EnvVar sys_path("SYSTEM_PATH", bin.c_str());
    EnvVar sys_ld("SYSTEM_LD_LIBRARY_PATH", "/sys/lib");
    EnvVar ld("LD_LIBRARY_PATH", "/runtime/lib");
    open_url("https://example.test/x");
    EXPECT_EQ(wait_for_file(out), "1\nhttps://example.test/x\nSTEAM_RUNTIME=0\n"
                                  "LD_LIBRARY_PATH=/sys/lib\nPATH=" + bin + "\n");
}

TEST_F(OpenUrl, MissingOpenerDoesNothing)
{
    std::string empty = scratch.path() + "/empty";
    mkdir(empty.c_str(), 0777);
    EnvVar p("PATH", empty.c_str());
    open_url("https://example.test/x");
    EXPECT_FALSE(exists(out));
}

TEST(SystemCommands, StoreRuntimePrefix)
{
    {
        EnvVar steam("STEAM_RUNTIME", nullptr);
        // The raw wait status comes back, as from system(): the exit code sits in the second byte,
        // so 3 reads as 768.
        EXPECT_EQ(quil_system("exit 3"), 3 << 8);
    }
    EnvVar steam("STEAM_RUNTIME", "1");
    EnvVar sys_path("SYSTEM_PATH", "/usr/bin:/bin");
    EnvVar sys_ld("SYSTEM_LD_LIBRARY_PATH", "/sys/lib");
    // The inner sh cannot be found here, so the command works only if PATH is replaced by
    // SYSTEM_PATH before the lookup.
    EnvVar path("PATH", "/nowhere");
    // The assignments reach the command's environment, not the outer shell.
    FILE *f = quil_popen("sh -c 'echo \"$STEAM_RUNTIME|$LD_LIBRARY_PATH|$PATH\"'", "r");
    ASSERT_NE(f, nullptr);
    char buf[256] = {};
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    pclose(f);
    EXPECT_EQ(std::string(buf, n), "0|/sys/lib|/usr/bin:/bin\n");
}

TEST(PlatformIdentity, CommandLineLoggedOnce)
{
    LogCapture cap;
    EXPECT_EQ(get_command_line(), "lang_en");
    EXPECT_EQ(get_command_line(), "lang_en");
    EXPECT_EQ(cap.text(), "Tuvo commandline: lang_en\n");
}

TEST(PlatformIdentity, LanguageOptionIsOnlyLangAndLowerCaseLettersDigitsUnderscores)
{
    // The option is joined into "./Data\\Languages\\" + option + ".txt".
    for (const char *ok : {"lang_en", "lang_zhcn", "lang_pt_br", "lang_2", "lang__"})
        EXPECT_TRUE(is_language_option(ok)) << ok;
    // Strings with a length, so that the row of 9 bytes keeps its zero byte and the "x" behind it;
    // read as a C string it would pass as lang_en. The last row ends in a letter outside ASCII.
    const std::string bad[] = {
        "", "lang_", "lang", "en", "Lang_en", "lang_EN", "lang_en ", " lang_en",
        "lang_../../secret", "lang_..", "lang_en/x", "lang_en\\x", "lang_en.txt",
        "lang_e-n", "xlang_en", std::string("lang_en\0x", 9), "lang_\xC3\xA9",
    };
    for (const std::string &text : bad)
        EXPECT_FALSE(is_language_option(text)) << text;
}

TEST(PlatformIdentity, NamesAndConstantHooks)
{
    EXPECT_EQ(platform_get_language(), "English");
    EXPECT_EQ(get_platform(), "Quillrun Linux");
    EXPECT_EQ(platform_get_remote_setting(), "TV");
    EXPECT_EQ(platform_get_remote_value("x"), 0);
    EXPECT_EQ(platform_get_control_type(), 0);
    EXPECT_FALSE(platform_is_tv());
    EXPECT_FALSE(platform_has_error());
    EXPECT_EQ(platform_get_account_name(), "");
    LogCapture cap;
    platform_set_game_progress(0.25f);
    platform_set_hero_stat(3, 2.5);
    platform_add_hero_stat(4, -1.0);
    // Numbers are written without trailing zeros, so -1.0 reads as -1.
    EXPECT_EQ(cap.text(), "Set game progress: 0.25\nSet hero stat: 3 2.5\nAdd hero stat: 4 -1\n");
}
