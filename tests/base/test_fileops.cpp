/*
 * Runs the File functions on real folders below a ScratchDir and compares what is left on disk, in
 * the INI and image caches and in the captured log. The small helpers read state without going
 * through File, so a test does not rely on the code it checks. Tests about crashes, exits and
 * competing processes fork a child that does the saving, while the parent judges it by its exit
 * status and the files it leaves. Steps inside a group replacement are reached through
 * File::replace_step_hook, one global hook, which is either set in a child or reset right after
 * the call. The journal tests change into the scratch folder first, because their names and the
 * temp folder are relative to the current one.
 */
#include "audio.h"
#include "fileops.h"
#include "imagecache.h"
#include "objects/inicontent.h"
#include "objects/luaext.h"
#include "support/replacesteps.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace
{

// Follows links, and gives -1 when the path cannot be read. A missing file therefore fails checks
// of the form "at least now" instead of passing them.
time_t mtime_of(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mtime : time_t(-1);
}

// Sets access and modification time alike, in whole seconds. The ASSERT leaves only this helper:
// the calling test records the failure and goes on.
void set_mtime(const std::string &path, time_t t)
{
    struct utimbuf times = {t, t};
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

// Uses lstat, so a link counts as existing even when its target does not. A stray link left by a
// copy would be noticed.
bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Every entry of a folder, hidden ones included.
std::vector<std::string> list_all(const std::string &folder)
{
    // The names come in the order readdir gives, so callers expecting more than one name sort them
    // first. A folder that cannot be opened gives an empty list, the same as an empty folder.
    std::vector<std::string> names;
    DIR *d = opendir(folder.c_str());
    if (d == nullptr)
        return names;
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    closedir(d);
    return names;
}

// Gives a path cached INI content, as a loaded INI object would.
void cache_content(const std::string &path)
{
    // The key is the converted path, so entries are found however the slashes were written. One
    // item is stored because content_cached takes an empty entry for no content.
    SectionMap &content = get_ini_cache_entry(convert_path(path));
    content["group"]["item"] = "cached";
}

bool content_cached(const std::string &path)
{
    // Counts a missing entry and an emptied one alike as not cached. A test that has to tell the
    // two apart asks find_ini_cache_entry itself.
    SectionMap *content = find_ini_cache_entry(convert_path(path));
    return content != nullptr && !content->empty();
}

} // namespace

// ---- the data folder -------------------------------------------------------

TEST(AppdataDirectory, Resolution)
{
    // Only a value that starts with a slash is used. A relative, empty or unset one falls back to
    // the folder below home. The name is joined with a slash without tidying, so "/" gives
    // "//Wuvolo".
    struct {
        const char *xdg;
        const char *expected;
    } cases[] = {
        {"/xdg/data", "/xdg/data/Wuvolo"},
        {"/", "//Wuvolo"},
        {"xdg/data", "/home/u/.local/share/Wuvolo"},
        {"./data", "/home/u/.local/share/Wuvolo"},
        {"", "/home/u/.local/share/Wuvolo"},
        {nullptr, "/home/u/.local/share/Wuvolo"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(File::get_appdata_directory_for("/home/u", c.xdg), c.expected)
            << (c.xdg ? c.xdg : "(unset)");
}

// Fixture for moving files from the two old folders into the data folder. SetUp only puts paths
// together and creates nothing below them, so a test can begin with a missing home, or with a file
// in its place.
class Migration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = scratch.path() + "/home";
        // The scratch path is absolute and therefore accepted as the XDG value, which makes data
        // the folder xdg/Wuvolo inside the scratch folder. Tests write to it under that relative
        // name.
        data = File::get_appdata_directory_for(home, (scratch.path() + "/xdg").c_str());
        old_plain = home + "/Wuvolo";
        old_hidden = home + "/.Wuvolo";
    }

    // Builds the exact log line, newline included, so that a search for it cannot match a longer
    // file name.
    std::string copying(const std::string &from, const std::string &to)
    {
        return "Copying from " + from + " to " + to + "\n";
    }
    // The reason is passed with its own full stop, since it ends the sentence.
    std::string skipped(const std::string &from, const std::string &to, const char *why)
    {
        return "Not copying from " + from + " to " + to + " because " + why + "\n";
    }

    ScratchDir scratch;
    std::string home, data, old_plain, old_hidden;
    // A bit over 27 hours back, so a file dated this way is older than whatever a test writes or
    // copies while it runs.
    time_t past = time(nullptr) - 100000;
};

TEST_F(Migration, CreatesFolderAndCopiesOldFiles)
{
    // save.ini lies in both old folders, and one further file in each of them alone. This shows
    // both that the two folders are merged and which one wins.
    scratch.write("home/Wuvolo/save.ini", "plain");
    scratch.write("home/Wuvolo/plain_only.ini", "p");
    scratch.write("home/.Wuvolo/save.ini", "hidden");
    scratch.write("home/.Wuvolo/hidden_only.ini", "h");
    // A hidden copy dated in the future wins over the fresh plain one.
    scratch.write("home/Wuvolo/future.ini", "plain");
    scratch.write("home/.Wuvolo/future.ini", "hidden");
    // The plain copy lands in the data folder with a time of about now. A hidden file dated later
    // than that is newer than its destination and replaces it.
    set_mtime(home + "/.Wuvolo/future.ini", time(nullptr) + 100000);
    // Neither subfolders nor hidden names are migrated.
    scratch.write("home/Wuvolo/sub/deep.ini", "d");
    scratch.write("home/Wuvolo/.dot", "d");
    // Dated back so that the copy made from the plain folder, which gets a current time, is newer
    // than the hidden save.ini when that one's turn comes.
    for (const char *f : {"Wuvolo/save.ini", "Wuvolo/plain_only.ini", ".Wuvolo/save.ini",
                          ".Wuvolo/hidden_only.ini"})
        set_mtime(home + "/" + f, past);

    LogCapture log;
    File::prepare_appdata_directory(home, data);

    EXPECT_EQ(read_whole_file(data + "/save.ini"), "plain");
    EXPECT_EQ(read_whole_file(data + "/plain_only.ini"), "p");
    EXPECT_EQ(read_whole_file(data + "/hidden_only.ini"), "h");
    EXPECT_EQ(read_whole_file(data + "/future.ini"), "hidden");
    // The subfolder must not be created, and its file must not turn up flattened in the data
    // folder either.
    EXPECT_FALSE(exists(data + "/sub"));
    EXPECT_FALSE(exists(data + "/deep.ini"));
    EXPECT_FALSE(exists(data + "/.dot"));

    std::string text = log.text();
    EXPECT_NE(text.find(copying(old_plain + "/save.ini", data + "/save.ini")),
              std::string::npos);
    // The plain folder goes first; its fresh copy makes the hidden one older.
    size_t hidden = text.find(
        skipped(old_hidden + "/save.ini", data + "/save.ini", "destination is newer."));
    // Has to hold before the positions are compared: npos is the largest size_t, so with the
    // hidden line missing the next check would pass for the wrong reason.
    ASSERT_NE(hidden, std::string::npos) << text;
    EXPECT_LT(text.find(old_plain + "/save.ini"), hidden);
    EXPECT_EQ(text.find(old_plain + "/sub"), std::string::npos);
    EXPECT_EQ(text.find(old_plain + "/.dot"), std::string::npos);
}

TEST_F(Migration, NewerDestinationStaysOlderIsReplaced)
{
    // Taken before the migration, so that every time set by it is at least this value.
    time_t now = time(nullptr);
    scratch.write("home/Wuvolo/kept.ini", "old");
    scratch.write("home/Wuvolo/replaced.ini", "new");
    scratch.write("home/Wuvolo/same.ini", "old");
    scratch.write("xdg/Wuvolo/kept.ini", "mine");
    scratch.write("xdg/Wuvolo/replaced.ini", "stale");
    scratch.write("xdg/Wuvolo/same.ini", "mine");
    // Ten seconds decide each case: kept.ini is newer at the destination and stays, while
    // replaced.ini is newer at the source and is copied.
    set_mtime(old_plain + "/kept.ini", past);
    set_mtime(data + "/kept.ini", past + 10);
    set_mtime(old_plain + "/replaced.ini", past + 10);
    set_mtime(data + "/replaced.ini", past);
    // Equal whole seconds count as newer.
    set_mtime(old_plain + "/same.ini", past);
    set_mtime(data + "/same.ini", past);

    LogCapture log;
    File::prepare_appdata_directory(home, data);

    // The contents show what happened to each file. The times no longer can, since all three are
    // touched in the end.
    EXPECT_EQ(read_whole_file(data + "/kept.ini"), "mine");
    EXPECT_EQ(read_whole_file(data + "/same.ini"), "mine");
    EXPECT_EQ(read_whole_file(data + "/replaced.ini"), "new");
    EXPECT_TRUE(log.contains(
        skipped(old_plain + "/kept.ini", data + "/kept.ini", "destination is newer.")));
    EXPECT_TRUE(log.contains(
        skipped(old_plain + "/same.ini", data + "/same.ini", "destination is newer.")));
    EXPECT_FALSE(log.contains(skipped(old_plain + "/replaced.ini", data + "/replaced.ini",
                                      "destination is newer.")));
    // Every file of the data folder is touched afterwards.
    for (const char *f : {"kept.ini", "replaced.ini", "same.ini"})
        EXPECT_GE(mtime_of(data + "/" + f), now) << f;
}

TEST_F(Migration, InaccessibleSourceAndFailedCopy)
{
    ASSERT_EQ(mkdir(home.c_str(), 0777), 0);
    ASSERT_EQ(mkdir(old_plain.c_str(), 0777), 0);
    // The folder lists this name, but following it finds nothing, which leads to the message about
    // a source that could not be accessed.
    ASSERT_EQ(symlink("nowhere", (old_plain + "/dangling.ini").c_str()), 0);
    // A folder in the way of the copy, older than the source.
    scratch.write("home/Wuvolo/blocked.ini", "x");
    ASSERT_EQ(mkdir(scratch.file("xdg").c_str(), 0777), 0);
    ASSERT_EQ(mkdir(data.c_str(), 0777), 0);
    ASSERT_EQ(mkdir((data + "/blocked.ini").c_str(), 0777), 0);
    // A folder made just now would count as the newer destination and be skipped for that reason.
    // Dated back, it lets the copy be tried and fail.
    set_mtime(data + "/blocked.ini", past);

    LogCapture log;
    File::prepare_appdata_directory(home, data);

    EXPECT_TRUE(log.contains(skipped(old_plain + "/dangling.ini", data + "/dangling.ini",
                                     "source could not be accessed.")));
    EXPECT_TRUE(log.contains(
        skipped(old_plain + "/blocked.ini", data + "/blocked.ini", "copy failed.")));
    EXPECT_FALSE(exists(data + "/dangling.ini"));
    // Besides the blocking folder nothing may be there, so the failed copy has also cleaned up
    // whatever it wrote on the way.
    EXPECT_EQ(list_all(data), std::vector<std::string>{"blocked.ini"});
}

TEST_F(Migration, DataFolderInsideOldFolderSkipsEverything)
{
    // XDG_DATA_HOME set to the home folder: the data folder is the first
    // old folder itself.
    data = File::get_appdata_directory_for(home, home.c_str());
    // Source and destination are now the same files. Each is compared with itself, and since equal
    // times count as newer, nothing is copied onto itself.
    ASSERT_EQ(data, old_plain);
    scratch.write("home/Wuvolo/save.ini", "s");
    LogCapture log;
    File::prepare_appdata_directory(home, data);
    EXPECT_TRUE(log.contains(
        skipped(old_plain + "/save.ini", data + "/save.ini", "destination is newer.")));
    EXPECT_FALSE(log.contains("copy failed"));
    EXPECT_EQ(read_whole_file(data + "/save.ini"), "s");
}

TEST_F(Migration, UncreatableFolderEndsProgram)
{
    // Whatever runs the tests, the stand-in dialog program answers.
    std::string fakebin = std::string(WUVOLO_SOURCE_DIR) + "/tests/fakebin";
    const char *path = getenv("PATH");
    setenv("PATH", (fakebin + ":" + (path ? path : "")).c_str(), 1);
    std::string dialog_log = scratch.file("dialogs.log");
    setenv("WUVOLO_FAKE_DIALOG_LOG", dialog_log.c_str(), 1);
    // With a plain file at home, no folder can be created below it, whatever rights the user
    // running the tests has.
    scratch.write("home", "a file where the folder should be");
    std::string bad = home + "/data/Wuvolo";

    // The statement runs in a child process, so its exit does not end the test run. What it did in
    // memory is lost, but the dialog log it wrote to disk can be read below.
    EXPECT_EXIT(File::prepare_appdata_directory(home, bad), ::testing::ExitedWithCode(1),
                "");
    std::string shown = read_whole_file(dialog_log);
    EXPECT_NE(shown.find("--title=Savefile error\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("--text=Could not create save path " + bad + "\n"),
              std::string::npos)
        << shown;
}

TEST_F(Migration, UncreatableFolderStopsTheThreadsBeforeLeaving)
{
    // The exit ran static destructors while the audio and collector threads
    // still ran. Exit functions registered by the test run just before the
    // static destructors, so they see which threads are still there.
    std::string fakebin = std::string(WUVOLO_SOURCE_DIR) + "/tests/fakebin";
    scratch.write("home", "a file where the folder should be");
    std::string bad = home + "/data/Wuvolo";
    // The child reports through two files: the threads running before the call, and those still
    // there at exit. Without the first, an empty second file could just mean that no thread had
    // ever started.
    std::string before = scratch.file("before.txt");
    std::string threads_at_exit_file = scratch.file("at_exit.txt");
    // Everything that starts threads happens in the child, so the test process itself stays free
    // of them.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const char *path = getenv("PATH");
        setenv("PATH", (fakebin + ":" + (path ? path : "")).c_str(), 1);
        setenv("WUVOLO_FAKE_DIALOG_LOG", scratch.file("dialogs.log").c_str(), 1);
        QuillrunAudio::open_audio();
        // As inside a frame update: the collector runs, the lock is held.
        LuaObject::stop_gc();
        // A thread names itself once it runs; on a loaded machine that can
        // come a little after the start call returns.
        std::string names = runtime_thread_names();
        // Waits until both names show up, at most 500 times 10 ms, or about five seconds. After
        // that it goes on regardless, and the parent reports which name was missing.
        for (int i = 0; i < 500 && (names.find("QuillrunThread") == std::string::npos ||
                                    names.find("SDLAudio") == std::string::npos); i++) {
            usleep(10000);
            names = runtime_thread_names();
        }
        FILE *f = std::fopen(before.c_str(), "w");
        if (f != nullptr) {
            std::fputs(names.c_str(), f);
            std::fclose(f);
        }
        // Has to come before the call below, which is expected to exit and not to return.
        record_runtime_threads_at_exit(threads_at_exit_file);
        File::prepare_appdata_directory(home, bad);
        // Reached only if the call returned. Status 3 differs from the expected 1, and _exit runs
        // no exit functions, so the list of threads would be missing too.
        _exit(3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // WEXITSTATUS means something only for a child that exited by itself, so a child ended by a
    // signal stops the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::string running = read_whole_file(before);
    EXPECT_NE(running.find("QuillrunThread"), std::string::npos) << running;
    EXPECT_NE(running.find("SDLAudio"), std::string::npos) << running;
    // Checked before the content, so that a list that was not written at all is not taken for an
    // empty one.
    EXPECT_TRUE(File::file_exists(threads_at_exit_file)) << "the exit functions ran";
    EXPECT_EQ(read_whole_file(threads_at_exit_file), "") << "threads alive at exit";
}

TEST(Touch, SetsTimesToNow)
{
    ScratchDir scratch;
    std::string f = scratch.write("f", "x");
    // Far in the past, so that a touch that changed nothing could not pass. The access time is
    // checked as well, since set_mtime put both back.
    set_mtime(f, 1000);
    time_t now = time(nullptr);
    EXPECT_TRUE(File::touch(f));
    EXPECT_GE(mtime_of(f), now);
    struct stat st;
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_GE(st.st_atime, now);
    EXPECT_FALSE(File::touch(scratch.file("missing")));
}

// ---- file operations and the caches ----------------------------------------

class FileCache : public ::testing::Test
{
protected:
    // The log is captured from before the test body on, so a check that it is empty covers
    // everything the test did up to there.
    ScratchDir scratch;
    LogCapture log;
};

TEST_F(FileCache, CopyDropsDestinationContentOnly)
{
    std::string src = scratch.write("src.ini", "[a]\nb=new\n");
    std::string dst = scratch.write("Dst.ini", "[a]\nb=old\n");
    // The source gets content too, to show that only the destination's entry is dropped: the
    // source file has not changed.
    cache_content(src);
    // The cache key ignores letter case; the path may use backslashes.
    cache_content(scratch.file("dst.INI"));
    std::string dst_windows = scratch.path() + "\\Dst.ini";

    ASSERT_TRUE(File::copy_file(src, dst_windows));
    EXPECT_EQ(read_whole_file(dst), "[a]\nb=new\n");
    EXPECT_FALSE(content_cached(dst));
    EXPECT_TRUE(content_cached(src));
    // The message names the path with forward slashes and with the letter case the caller gave,
    // not the form used as the cache key.
    EXPECT_TRUE(log.contains("Clearing INI cache for " + dst + "\n"));
    // The temporary it wrote through is gone.
    std::vector<std::string> names = list_all(scratch.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Dst.ini", "src.ini"}));
}

TEST_F(FileCache, CopyUnloadsDestinationImage)
{
    std::string src = scratch.write("src.png", "not a picture");
    std::string dst = scratch.file("thumb.png");
    std::string other = scratch.file("other.png");
    // Failed loads stay cached as none until the entry is unloaded.
    EXPECT_EQ(get_image_cache(dst, 0, 0, 0, 0, BaseColor()), nullptr);
    EXPECT_EQ(get_image_cache(other, 0, 0, 0, 0, BaseColor()), nullptr);
    // The load gave a null image, yet there is an entry for it. If the copy did not unload it, the
    // picture now in place would stay hidden behind that old failure.
    ASSERT_TRUE(has_image_cache(dst));

    // The entry is found under the converted path.
    ASSERT_TRUE(File::copy_file(src, scratch.path() + "\\thumb.png"));
    EXPECT_FALSE(has_image_cache(dst));
    EXPECT_TRUE(has_image_cache(other));
    EXPECT_TRUE(log.contains("Found image in cache: " + dst + "\n"));

    // A failed copy unloads nothing.
    EXPECT_FALSE(File::copy_file(scratch.file("missing"), other));
    EXPECT_TRUE(has_image_cache(other));
}

TEST_F(FileCache, CopyToNewFileKeepsBytes)
{
    // The length is given because the text starts with a NUL, and without it the string would be
    // empty. The ten bytes are NUL, CR, LF, two bytes that are not valid UTF-8, a space and
    // "text".
    std::string bytes("\0\r\n\xff\xfe text", 10);
    std::string src = scratch.write("src.bin", bytes);
    std::string dst = scratch.file("new.bin");
    ASSERT_TRUE(File::copy_file(src, dst));
    EXPECT_EQ(read_whole_file(dst), bytes);
    EXPECT_TRUE(log.contains("No INI cache found for " + dst + "\n"));
}

TEST_F(FileCache, FailedCopyKeepsDestinationAndContent)
{
    // 4096 bytes are far more than the 64 allowed further down, so the write there is bound to
    // stop partway.
    std::string src = scratch.write("src.ini", std::string(4096, 'n'));
    std::string dst = scratch.write("dst.ini", "old");
    scratch.write("notafolder", "file");
    scratch.write("folder/inner", "x");
    cache_content(dst);
    // Each row fails for a different reason: nothing to read, no folder to write in, and a
    // destination that cannot be replaced by a file. The old file and its cached content are
    // checked after each of them.
    struct {
        const char *what;
        std::string source, destination;
    } cases[] = {
        {"missing source", scratch.file("missing"), dst},
        {"parent is a file", src, scratch.file("notafolder/dst.ini")},
        {"destination is a folder", src, scratch.file("folder")},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(File::copy_file(c.source, c.destination)) << c.what;
        EXPECT_EQ(read_whole_file(dst), "old") << c.what;
        EXPECT_TRUE(content_cached(dst)) << c.what;
    }
    EXPECT_FALSE(log.contains("Clearing INI cache"));
    // A folder in the way is not emptied or removed to make room for the copy.
    EXPECT_TRUE(exists(scratch.file("folder/inner")));

    // A write cut short (files may not grow past 64 bytes) keeps the old file.
    {
        // The limit lasts only for this block, so the checks after it run without it.
        FileSizeLimit limit(64);
        EXPECT_FALSE(File::copy_file(src, dst));
    }
    EXPECT_EQ(read_whole_file(dst), "old");
    EXPECT_TRUE(content_cached(dst));
    std::vector<std::string> names = list_all(scratch.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"dst.ini", "folder", "notafolder", "src.ini"}));
}

// A FUSE mount of tests/support/faultfs: a file system on which every write
// succeeds and then fsync, or the close of a written file, fails.
class FaultMount
{
public:
    // Starts the file system in a child process and waits until it is mounted. If that does not
    // happen, mounted stays false and the test has to check it, since a constructor cannot fail an
    // ASSERT.
    explicit FaultMount(const char *fault)
    {
        dir = scratch.file("mnt");
        mkdir(dir.c_str(), 0755);
        struct stat outside;
        // The device of the scratch folder is remembered for comparison: once something is mounted
        // on mnt, stat reports a different device for it.
        stat(scratch.path().c_str(), &outside);
        pid = fork();
        if (pid == 0) {
            execl(FAULTFS, FAULTFS, dir.c_str(), fault, (char *)nullptr);
            // Reached only when the program could not be started. The child must not go on running
            // the test code, and the parent sees that nothing gets mounted.
            _exit(127);
        }
        // Mounted once the folder lies on another device.
        for (int i = 0; i < 500 && !mounted; i++) {
            // Asked every 10 ms, for about five seconds at most. A stat that fails while the mount
            // is being set up only means another try.
            struct stat st;
            mounted = stat(dir.c_str(), &st) == 0 && st.st_dev != outside.st_dev;
            if (!mounted)
                usleep(10000);
        }
    }
    ~FaultMount()
    {
        // A plain unmount is refused while something still uses the mount. The lazy one then
        // detaches it at once, so that the folder does not stay mounted after the test.
        if (mounted && umount2(dir.c_str(), 0) != 0)
            umount2(dir.c_str(), MNT_DETACH);
        if (!mounted)
            kill(pid, SIGTERM);
        int status;
        // Waits for the process to end, which it does once it is unmounted. Without a mount it
        // would have no reason to end, hence the signal above.
        waitpid(pid, &status, 0);
        // Possible only after the unmount. The scratch member is destroyed after this body, so its
        // folder is removed when nothing is mounted inside it any more.
        rmdir(dir.c_str());
    }
    ScratchDir scratch;
    std::string dir;
    pid_t pid = -1;
    bool mounted = false;
};

TEST(ReplaceFile, LateWriteErrorsFailAndKeepTheOldFile)
{
    // The row without a fault shows that saving works on this file system at all, so that the
    // failures of the other two come from the fault.
    const struct {
        const char *fault;
        bool saved;
    } cases[] = {
        {"none", true}, // the same file system without a fault saves
        {"fsync", false},
        {"close", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        FaultMount mount(c.fault);
        ASSERT_TRUE(mount.mounted) << "faultfs did not mount (needs /dev/fuse)";
        const std::string path = mount.dir + "/save.ini";
        {
            // The old file, written before the fault matters; with "close"
            // its own close reports the fault, its bytes are stored.
            FILE *fp = fopen(path.c_str(), "w");
            ASSERT_NE(fp, nullptr);
            fputs("old", fp);
            fclose(fp);
        }
        // Makes sure the old bytes are really stored, since with the "close" fault the fclose
        // above reports an error that is not looked at.
        ASSERT_EQ(read_whole_file(path), "old");
        const std::string data(10000, 'n');
        EXPECT_EQ(File::replace_file(path, data), c.saved);
        // The new data must not be in place after an error that came only at fsync or close,
        // although every write before it succeeded. Compared as a bool, a mismatch does not print
        // 10000 characters.
        EXPECT_TRUE(read_whole_file(path) == (c.saved ? data : "old"));
        EXPECT_EQ(list_all(mount.dir), std::vector<std::string>{"save.ini"})
            << "no temporary is left";
    }
}

// Several files replaced as one: all or none, whichever of them fails.
TEST(ReplaceFiles, AllOrNoneOfTheGroupIsReplaced)
{
    ScratchDir scratch;
    const std::string a = scratch.write("a.ld", "old a");
    const std::string b = scratch.file("b.l"); // no file yet
    // With a limit of 1000 bytes the 5 bytes of small fit and the 4000 of large do not.
    const std::string small = "new a", large(4000, 'b');
    struct {
        const char *what;
        rlim_t limit; // files may not grow past this (the group's journal fits)
        // The order in the list decides which file fails: the same two files are given both ways
        // round, so a failure is met with and without a good file before it.
        std::vector<std::pair<std::string, std::string>> files;
    } rows[] = {
        {"the second does not fit", 1000, {{a, small}, {b, large}}},
        {"the first does not fit", 1000, {{b, large}, {a, small}}},
        {"the folder of one is missing", RLIM_INFINITY,
         {{a, small}, {scratch.file("missing/c"), small}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        {
            FileSizeLimit limit(row.limit);
            EXPECT_FALSE(File::replace_files(row.files));
        }
        EXPECT_EQ(read_whole_file(a), "old a");
        // b did not exist before, so undoing the group must leave it missing, not empty.
        EXPECT_EQ(access(b.c_str(), F_OK), -1);
        EXPECT_EQ(list_all(scratch.path()), std::vector<std::string>{"a.ld"})
            << "no temporary and no second name is left";
    }
    // The same two files go through without the limit, so the failed attempts have left nothing
    // behind that blocks a later save.
    ASSERT_TRUE(File::replace_files({{a, small}, {b, large}}));
    EXPECT_EQ(read_whole_file(a), small);
    EXPECT_EQ(read_whole_file(b), large);
    EXPECT_EQ(list_all(scratch.path()), (std::vector<std::string>{"a.ld", "b.l"}));
}

// ---- a group cut short by a crash ------------------------------------------

namespace
{

using namespace replacesteps;

// At file level because the hook is handed nothing but the name of the step. The test clears it
// before use.
std::vector<std::string> steps_seen;
void record_step(const char *step)
{
    steps_seen.push_back(step);
}

// A folder is read in no fixed order, so names are sorted before they are compared with a list.
std::vector<std::string> sorted_names(const std::string &folder)
{
    std::vector<std::string> names = list_all(folder);
    std::sort(names.begin(), names.end());
    return names;
}

// A journal as the format is documented: NUL-terminated fields.
std::string journal_text(const std::vector<std::vector<std::string>> &files, const char *end)
{
    // Each NUL is added by itself, as one inside a literal would end the string. One file with the
    // fields n, t and an empty third, and no end, gives "replace files 1", "file", "n", "t", "",
    // "ready", each followed by a NUL. The empty field still keeps its NUL, so the count of fields
    // per file stays the same.
    std::string text = std::string("replace files 1") + '\0';
    for (const auto &f : files)
        for (const std::string &field : {std::string("file"), f[0], f[1], f[2]})
            text += field + '\0';
    for (const char *e : {"ready", end})
        if (e != nullptr)
            text += std::string(e) + '\0';
    return text;
}

} // namespace

TEST(ReplaceFiles, AKillAtAnyStepLeavesTheOldOrTheNewPairWhole)
{
    ScratchDir scratch;
    // The names of the pair and the temp folder with the journal are relative, so the saving child
    // and the recovery in the parent must share this current folder.
    ChangeDir cd(scratch.path());
    mkdir("w", 0755);
    const std::vector<std::pair<std::string, std::string>> pair = {
        {"./w/1level.l", "new map"}, {"./w/1level.ld", "new data"}};
    auto write_old = [&] {
        scratch.write("w/1level.l", "old map");
        scratch.write("w/1level.ld", "old data");
    };
    write_old();
    // First an undisturbed run that records its steps. The loop below relies on pair_steps for
    // where to kill and what to expect, so that table must match the real steps exactly.
    File::replace_step_hook = record_step;
    steps_seen.clear();
    const bool saved = File::replace_files(pair);
    // Reset before the ASSERT, which may leave the test. Otherwise the hook would still be set for
    // later tests.
    File::replace_step_hook = nullptr;
    ASSERT_TRUE(saved);
    std::vector<std::string> expected;
    for (const auto &s : pair_steps)
        expected.push_back(s.name);
    ASSERT_EQ(steps_seen, expected);

    const size_t rows = PAIR_STEPS;
    // Runs one past the last step: that final round kills nothing and must leave the new pair.
    for (size_t k = 0; k <= rows; k++) {
        SCOPED_TRACE(k < rows ? std::to_string(k) + ": killed before " + pair_steps[k].name
                              : std::string("not killed"));
        // Every round starts from the old pair again, as the one before may have left the new one.
        write_old();
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Steps are counted from 1 here, so k = 0 kills before the first one. In the last
            // round the number is one more than there are steps and is not reached.
            kill_before = int(k) + 1;
            File::replace_step_hook = kill_at_step;
            _exit(File::replace_files(pair) ? 0 : 1);
        }
        int status = 0;
        // The child has to be gone before the recovery starts, because a journal held by a running
        // process is left alone.
        waitpid(pid, &status, 0);
        if (k < rows)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

        LogCapture log;
        File::recover_replacements();
        // The table says which pair must be there after a kill at this step. Both files follow the
        // one flag, so one new file beside one old file fails in either direction.
        const bool is_new = k == rows || pair_steps[k].is_new;
        EXPECT_EQ(read_whole_file("w/1level.l"), is_new ? "new map" : "old map");
        EXPECT_EQ(read_whole_file("w/1level.ld"), is_new ? "new data" : "old data");
        EXPECT_EQ(sorted_names("w"), (std::vector<std::string>{"1level.l", "1level.ld"}))
            << "no temporary and no second name is left";
        EXPECT_EQ(list_all("temp"), std::vector<std::string>{}) << "nor the journal";
        // Null where the recovery has nothing to report. The log must then be entirely empty, not
        // just lack the message.
        const char *logged = k < rows ? pair_steps[k].logged : nullptr;
        if (logged != nullptr)
            EXPECT_TRUE(log.contains("Saving ./w/1level.l, ./w/1level.ld " +
                                     std::string(logged) + "\n"))
                << log.text();
        else
            EXPECT_EQ(log.text(), "");
    }
}

TEST(ReplaceFiles, RecoveryPutsBackOrKeepsWhatEachJournalSays)
{
    // Names of temporaries and second names as the replacement makes them.
    const std::string data_temp = ".1level.ld.aaaaaaaa.part";
    const std::string data_old = ".1level.ld.bbbbbbbb.part";
    const std::string map_temp = ".1level.l.cccccccc.part";
    const std::string map_old = ".1level.l.dddddddd.part";
    // One state of the disk as a crash could have left it, together with what the recovery must
    // make of it.
    struct Row {
        const char *what;
        const char *folder;
        // The files of the folder (a name of "=" + name is a second name of
        // that file), the journal's end and its files.
        std::vector<std::pair<std::string, std::string>> files;
        const char *end;
        // When false, the journal's field for the second name is empty, which says that there was
        // no file before. Putting the old state back then means removing the new files.
        bool with_old_names; // the journal names second names (the files existed)
        const char *data, *map; // afterwards; nullptr: no file
        const char *logged;
    };
    // The first three rows go through one save: before the renames, between the two, and after
    // both. Each ends with the old pair, since without a complete "done" the group does not count
    // as saved. In the last row, the files lie in the same folder as the journal itself.
    const Row rows[] = {
        {"the old pair whole, the new files still temporaries", "w",
         {{"1level.ld", "old data"}, {"1level.l", "old map"}, {data_temp, "new data"},
          {map_temp, "new map"}, {data_old, "=1level.ld"}, {map_old, "=1level.l"}},
         nullptr, true, "old data", "old map", "put the old files back"},
        {"the new data beside the old map", "w",
         {{"1level.ld", "new data"}, {"1level.l", "old map"}, {map_temp, "new map"},
          {data_old, "old data"}, {map_old, "=1level.l"}},
         nullptr, true, "old data", "old map", "put the old files back"},
        {"both renamed, not yet marked done", "w",
         {{"1level.ld", "new data"}, {"1level.l", "new map"}, {data_old, "old data"},
          {map_old, "old map"}},
         nullptr, true, "old data", "old map", "put the old files back"},
        {"both renamed, the mark of done cut off", "w",
         {{"1level.ld", "new data"}, {"1level.l", "new map"}, {data_old, "old data"},
          {map_old, "old map"}},
         "do", true, "old data", "old map", "put the old files back"},
        {"marked done, the second names still there", "w",
         {{"1level.ld", "new data"}, {"1level.l", "new map"}, {data_old, "old data"},
          {map_old, "old map"}},
         "done", true, "new data", "new map", "kept the new files"},
        {"a new level's pair renamed, not marked done", "w",
         {{"1level.ld", "new data"}, {"1level.l", "new map"}},
         nullptr, false, nullptr, nullptr, "put the old files back"},
        {"the working copy beside its journal, half renamed", "temp",
         {{"1level.ld", "new data"}, {"1level.l", "old map"}, {map_temp, "new map"},
          {data_old, "old data"}, {map_old, "=1level.l"}},
         nullptr, true, "old data", "old map", "put the old files back"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir scratch;
        ChangeDir cd(scratch.path());
        mkdir("temp", 0755);
        // For the row whose folder is temp this fails because the folder is already there, and the
        // result is not looked at.
        mkdir(row.folder, 0755);
        const std::string f = std::string("./") + row.folder + "/";
        for (const auto &file : row.files) {
            // A hard link stands for a file that has not been renamed over yet: "=1level.ld" makes
            // the second name share the bytes of 1level.ld. The named file has to come earlier in
            // the row, as link needs it to exist.
            if (file.second[0] == '=')
                ASSERT_EQ(link((f + file.second.substr(1)).c_str(), (f + file.first).c_str()), 0);
            else
                scratch.write(row.folder + ("/" + file.first), file.second);
        }
        const std::string journal = journal_text(
            {{f + "1level.l", f + map_temp, row.with_old_names ? f + map_old : ""},
             {f + "1level.ld", f + data_temp, row.with_old_names ? f + data_old : ""}},
            row.end);
        scratch.write("temp/.replace.eeeeeeee.journal", journal);
        LogCapture log;
        File::recover_replacements();
        // Expects just those of the two names that exist, so any further entry in the folder is an
        // error. Whether the right ones exist is checked below.
        std::vector<std::string> left;
        for (const char *name : {"1level.l", "1level.ld"})
            if (exists(f + name))
                left.push_back(name);
        EXPECT_EQ(sorted_names(row.folder), left) << "no temporary and no second name";
        EXPECT_FALSE(exists("temp/.replace.eeeeeeee.journal"));
        EXPECT_EQ(exists(f + "1level.ld") ? read_whole_file(f + "1level.ld") : "<none>",
                  row.data != nullptr ? row.data : "<none>");
        EXPECT_EQ(exists(f + "1level.l") ? read_whole_file(f + "1level.l") : "<none>",
                  row.map != nullptr ? row.map : "<none>");
        EXPECT_TRUE(log.contains("Saving " + f + "1level.l, " + f + "1level.ld was cut short") &&
                    log.contains(row.logged))
            << log.text();
    }
}

TEST(ReplaceFiles, AJournalCutOffOrNotOursTouchesNoFile)
{
    // The first three journals end before "ready" and mean that no file had been replaced yet. The
    // other three are complete but name something the recovery must not act on. In all six cases
    // the files stay, even one that looks like a temporary.
    const struct {
        const char *what;
        std::string journal;
        const char *logged;
    } rows[] = {
        {"cut off in its header", "replace fi", "before it wrote a file"},
        {"cut off in an entry",
         std::string("replace files 1") + '\0' + "file" + '\0' + "./w/a.ld" + '\0',
         "before it wrote a file"},
        {"empty", "", "before it wrote a file"},
        {"a temporary outside the file's folder",
         journal_text({{"./w/a.ld", "./w/../keep/.a.ld.aaaaaaaa.part", ""}}, nullptr),
         "Could not read the journal"},
        {"a second name that is no temporary",
         journal_text({{"./w/a.ld", "./w/.a.ld.aaaaaaaa.part", "./w/keep"}}, nullptr),
         "Could not read the journal"},
        {"another header", journal_text({{"./w/a.ld", "./w/.a.ld.aaaaaaaa.part", ""}}, nullptr)
                               .replace(0, 15, "replace files 9"),
         "Could not read the journal"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir scratch;
        ChangeDir cd(scratch.path());
        scratch.write("w/a.ld", "a");
        scratch.write("w/keep", "k");
        scratch.write("w/.a.ld.aaaaaaaa.part", "t");
        // The name has the form of a real journal's, so the recovery picks the file up and has to
        // judge it by its content.
        scratch.write("temp/.replace.eeeeeeee.journal", row.journal);
        LogCapture log;
        File::recover_replacements();
        EXPECT_EQ(sorted_names("w"),
                  (std::vector<std::string>{".a.ld.aaaaaaaa.part", "a.ld", "keep"}));
        EXPECT_EQ(read_whole_file("w/a.ld"), "a");
        // The journal itself is removed even when it could not be used, so it is not met again at
        // the next start.
        EXPECT_EQ(list_all("temp"), std::vector<std::string>{});
        EXPECT_TRUE(log.contains(row.logged)) << log.text();
    }
}

TEST_F(FileCache, CopyKeepsModeOfReplacedFile)
{
    std::string src = scratch.write("src", "new");
    std::string dst = scratch.write("dst", "old");
    // The new content is written to a temporary that then takes the old file's place. The mode
    // belongs to the file and not to its name, so it has to be carried over.
    ASSERT_EQ(chmod(dst.c_str(), 0640), 0);
    ASSERT_TRUE(File::copy_file(src, dst));
    struct stat st;
    ASSERT_EQ(stat(dst.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FileCache, CopyThroughLinkWritesLinkedFile)
{
    std::string src = scratch.write("src", "new");
    std::string target = scratch.write("target", "old");
    std::string link = scratch.file("link");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // Renaming a temporary onto the link would replace the link itself. The copy must find the
    // linked file first and replace that one.
    ASSERT_TRUE(File::copy_file(src, link));
    EXPECT_EQ(read_whole_file(target), "new");
    struct stat st;
    // lstat looks at the link itself, where stat would describe its target and could not show that
    // the link is still there.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(FileCache, AReplaceThatRefusesLinksNeverFollowsOne)
{
    // A second scratch folder, so that following a link would visibly write outside the first one.
    ScratchDir outside;
    outside.write("live.txt", "outside");
    ASSERT_EQ(symlink(outside.file("live.txt").c_str(), scratch.file("live").c_str()), 0);
    ASSERT_EQ(symlink(outside.file("new.txt").c_str(), scratch.file("dangling").c_str()), 0);
    for (const char *name : {"live", "dangling"}) {
        EXPECT_FALSE(File::replace_file(scratch.file(name), "new", File::Links::REFUSE)) << name;
        struct stat st;
        ASSERT_EQ(lstat(scratch.file(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
    }
    EXPECT_EQ(read_whole_file(outside.file("live.txt")), "outside");
    // The dangling link's target must not have been created by the refused call.
    EXPECT_FALSE(File::name_exists(outside.file("new.txt")));
    EXPECT_TRUE(log.contains("it is a link")) << log.text();
    // A plain file, or none yet, is written as usual.
    EXPECT_TRUE(File::replace_file(scratch.file("plain"), "new", File::Links::REFUSE));
    EXPECT_EQ(read_whole_file(scratch.file("plain")), "new");
    EXPECT_TRUE(File::replace_file(scratch.file("plain"), "newer", File::Links::REFUSE));
    EXPECT_EQ(read_whole_file(scratch.file("plain")), "newer");
}

TEST_F(FileCache, CopyThroughDanglingLinkCreatesItsTarget)
{
    std::string src = scratch.write("src", "new");
    ASSERT_EQ(mkdir(scratch.file("real").c_str(), 0777), 0);
    // A relative link, a chain of two, and an absolute one; none of the
    // targets exists yet.
    ASSERT_EQ(symlink("real/one", scratch.file("relative").c_str()), 0);
    // Leads through relative2 to real/two, so resolving only one link would put the file at
    // relative2 and replace that link.
    ASSERT_EQ(symlink("relative2", scratch.file("chain").c_str()), 0);
    ASSERT_EQ(symlink("real/two", scratch.file("relative2").c_str()), 0);
    ASSERT_EQ(symlink(scratch.file("real/three").c_str(), scratch.file("absolute").c_str()),
              0);
    struct {
        const char *link, *target;
    } cases[] = {
        {"relative", "real/one"}, {"chain", "real/two"}, {"absolute", "real/three"}};
    for (const auto &c : cases) {
        // The relative targets count from the folder the link lies in, not from the current
        // folder, so "real/one" means the folder real beside the link.
        ASSERT_TRUE(File::copy_file(src, scratch.file(c.link))) << c.link;
        EXPECT_EQ(read_whole_file(scratch.file(c.target)), "new") << c.link;
        struct stat st;
        ASSERT_EQ(lstat(scratch.file(c.link).c_str(), &st), 0) << c.link;
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.link;
    }
    // Exactly the three targets are there, so no temporary was left in the folder they were
    // written to.
    std::vector<std::string> names = list_all(scratch.file("real"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"one", "three", "two"}));

    // A loop of links is refused and left alone.
    ASSERT_EQ(symlink("loop_b", scratch.file("loop_a").c_str()), 0);
    ASSERT_EQ(symlink("loop_a", scratch.file("loop_b").c_str()), 0);
    // Neither name ever leads to a file, so the search for the target has to give up instead of
    // going round for ever.
    EXPECT_FALSE(File::copy_file(src, scratch.file("loop_a")));
    struct stat st;
    ASSERT_EQ(lstat(scratch.file("loop_a").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(FileCache, NamesUpToTheLimitCanBeSaved)
{
    std::string src = scratch.write("src", "data");
    // "\xc3\xa9" is two bytes: the temporary's shortened name must not cut it.
    std::string accented;
    // Two bytes at a time go past 255 to 256. Cutting back to 254 leaves 127 whole characters, and
    // the "x" below makes it 255 bytes.
    while (accented.size() < 255)
        accented += "\xc3\xa9";
    accented.resize(254);
    accented += "x";
    // 255 bytes is the usual longest file name on Linux. A temporary's name adds 15 characters to
    // the file's own, so even 251 gives 266, and the name has to be shortened for each of these.
    std::vector<std::string> names = {std::string(251, 'a'), std::string(254, 'b'),
                                      std::string(255, 'c'), accented};
    for (const std::string &name : names) {
        ASSERT_EQ(name.size() >= 251 && name.size() <= 255, true);
        EXPECT_TRUE(File::copy_file(src, scratch.file(name))) << name.size();
        EXPECT_EQ(read_whole_file(scratch.file(name)), "data") << name.size();
        EXPECT_TRUE(File::replace_file(scratch.file(name), "again")) << name.size();
        EXPECT_EQ(read_whole_file(scratch.file(name)), "again") << name.size();
    }
    // The four names and src: the shortened temporaries of eight saves are all gone.
    EXPECT_EQ(list_all(scratch.path()).size(), names.size() + 1);
}

// Two processes replace one file many times at once while a third reads it:
// every read sees one writer's whole data, and no temporary is left.
TEST_F(FileCache, ConcurrentWritersNeverTearTheFile)
{
    // Large enough that a write in place would take a while and a reader could catch it half done.
    const size_t size = 512 * 1024;
    const int rounds = 150;
    std::string path = scratch.write("shared.ini", std::string(size, 'o'));
    pid_t writers[2];
    for (int w = 0; w < 2; w++) {
        writers[w] = fork();
        ASSERT_NE(writers[w], -1);
        if (writers[w] == 0) {
            // Each writer fills the file with its own letter, a or b, so a mix of the two or a
            // short file is easy to tell from a whole one.
            std::string data(size, char('a' + w));
            int failed = 0;
            for (int i = 0; i < rounds; i++)
                failed += File::replace_file(path, data) ? 0 : 1;
            _exit(failed == 0 ? 0 : 1);
        }
    }
    int bad = 0, reads = 0;
    std::string example;
    // -1 stands for a writer that is still running.
    int status[2] = {-1, -1};
    for (;;) {
        int done = 0;
        for (int w = 0; w < 2; w++) {
            // With WNOHANG, waitpid returns 0 while the child runs, so the value is put back to -1
            // and asked for again in the next round.
            if (status[w] == -1 && waitpid(writers[w], &status[w], WNOHANG) != writers[w])
                status[w] = -1;
            done += status[w] != -1 ? 1 : 0;
        }
        // Read after the writers were asked about, so when both are found to have ended, the final
        // file is read once more before the loop stops.
        std::string text = read_whole_file(path);
        reads++;
        // The original o's count as whole too, since the first reads can come before any save.
        bool whole = text.size() == size && (text == std::string(size, 'a') ||
                                             text == std::string(size, 'b') ||
                                             text == std::string(size, 'o'));
        if (!whole) {
            bad++;
            example = std::to_string(text.size()) + " bytes";
        }
        if (done == 2)
            break;
    }
    EXPECT_EQ(bad, 0) << "of " << reads << " reads, e.g. " << example;
    for (int w = 0; w < 2; w++)
        EXPECT_TRUE(WIFEXITED(status[w]) && WEXITSTATUS(status[w]) == 0)
            << "writer " << w << " saw a failed save";
    std::vector<std::string> names = list_all(scratch.path());
    EXPECT_EQ(names, std::vector<std::string>{"shared.ini"});
}

TEST_F(FileCache, RenameOntoItselfKeepsTheFile)
{
    std::string f = scratch.write("dir/save.ini", "[a]\nb=1\n");
    ASSERT_EQ(symlink("save.ini", scratch.file("dir/link.ini").c_str()), 0);
    // A second name of the same file. Comparing paths, even with links resolved, does not show
    // this one to be the same; its identity on disk does.
    ASSERT_EQ(link(f.c_str(), scratch.file("dir/hard.ini").c_str()), 0);
    cache_content(f);
    std::string same[] = {f, scratch.file("dir/./save.ini"), scratch.path() + "\\dir\\save.ini",
                          scratch.file("dir/../dir/save.ini"), scratch.file("dir/link.ini"),
                          scratch.file("dir/hard.ini")};
    for (const std::string &other : same) {
        // Both names lead to one file, so a move done by copying and then deleting the source
        // would lose it. The call must see that they are the same, report success and leave the
        // file and its cached content alone.
        EXPECT_TRUE(File::rename_file(f, other)) << other;
        EXPECT_EQ(read_whole_file(f), "[a]\nb=1\n") << other;
        EXPECT_TRUE(content_cached(f)) << other;
    }
    // A link renamed onto the file it names: the same file, nothing happens.
    EXPECT_TRUE(File::rename_file(scratch.file("dir/link.ini"), f));
    EXPECT_EQ(read_whole_file(f), "[a]\nb=1\n");
    EXPECT_EQ(log.text(), "");
}

TEST_F(FileCache, DeleteDropsContentOnlyAfterRemoval)
{
    std::string f = scratch.write("f.ini", "[a]\n");
    std::string missing = scratch.file("missing.ini");
    cache_content(f);
    cache_content(missing);

    // Nothing was removed, so the content cached under this name must stay and nothing is logged.
    File::delete_file(missing);
    EXPECT_TRUE(content_cached(missing));
    EXPECT_EQ(log.text(), "");

    File::delete_file(f);
    EXPECT_FALSE(exists(f));
    EXPECT_FALSE(content_cached(f));
    EXPECT_EQ(log.text(), "Clearing INI cache for " + f + "\n");
}

TEST_F(FileCache, RenameDropsBothContents)
{
    std::string src = scratch.write("src.ini", "moved");
    std::string dst = scratch.write("dst.ini", "old");
    cache_content(src);
    cache_content(dst);
    ASSERT_TRUE(File::rename_file(src, dst));
    EXPECT_FALSE(exists(src));
    EXPECT_EQ(read_whole_file(dst), "moved");
    EXPECT_FALSE(content_cached(src));
    EXPECT_FALSE(content_cached(dst));

    // A failed copy keeps the source and every content.
    std::string kept = scratch.write("kept.ini", "k");
    cache_content(kept);
    // Cached again because the rename above dropped it.
    cache_content(dst);
    // kept.ini is a file, so nothing can be created below it and the move fails. The source may be
    // deleted only after the destination is in place.
    EXPECT_FALSE(File::rename_file(kept, scratch.file("kept.ini/x")));
    EXPECT_EQ(read_whole_file(kept), "k");
    EXPECT_TRUE(content_cached(kept));
    EXPECT_TRUE(content_cached(dst));
}

TEST_F(FileCache, AppendTextDropsNothing)
{
    std::string f = scratch.write("log.ini", "[a]\n");
    cache_content(f);
    // The text is added to the file while the cached content stays as it was, unlike after a copy,
    // rename or delete.
    File::append_text("b=1\n", f);
    File::append_text("", f);
    EXPECT_EQ(read_whole_file(f), "[a]\nb=1\n");
    EXPECT_TRUE(content_cached(f));
    EXPECT_FALSE(log.contains("INI cache"));

    std::string missing = scratch.file("missing.ini");
    // A missing file is reported and not created.
    File::append_text("x", missing);
    EXPECT_FALSE(exists(missing));
    EXPECT_TRUE(log.contains("Could not load file " + missing));
}

TEST(IniResetCache, EmptiesEntryAndKeepsIt)
{
    ScratchDir scratch;
    std::string f = scratch.file("Settings.ini");
    cache_content(f);
    LogCapture log;
    // The name differs in its slashes and letter case from the one cached above, and still has to
    // reach the same entry.
    ini_reset_cache(scratch.path() + "\\SETTINGS.ini");
    // Asks for the entry itself, because content_cached would answer the same for an emptied entry
    // and a removed one.
    ASSERT_NE(find_ini_cache_entry(f), nullptr);
    EXPECT_TRUE(find_ini_cache_entry(f)->empty());
    EXPECT_EQ(log.text(), "Clearing INI cache for " + scratch.path() + "/SETTINGS.ini\n");
    log.clear();
    ini_reset_cache(scratch.file("other.ini"));
    EXPECT_EQ(log.text(), "No INI cache found for " + scratch.file("other.ini") + "\n");
    // Resetting an unknown name must not leave an empty entry behind.
    EXPECT_EQ(find_ini_cache_entry(scratch.file("other.ini")), nullptr);
}

// ---- queries ---------------------------------------------------------------

TEST(FileQueries, ExistenceAndSize)
{
    ScratchDir scratch;
    std::string f = scratch.write("f.txt", "12345");
    std::string dir = scratch.path();
    EXPECT_TRUE(File::file_exists(f));
    EXPECT_TRUE(File::file_readable(f));
    EXPECT_TRUE(File::name_exists(f));
    EXPECT_FALSE(File::directory_exists(f));
    EXPECT_EQ(File::get_size(f), 5u);

    // A folder is a name but not a file: only name_exists and directory_exists say yes to it.
    EXPECT_FALSE(File::file_exists(dir));
    EXPECT_FALSE(File::file_readable(dir));
    EXPECT_TRUE(File::name_exists(dir));
    EXPECT_TRUE(File::directory_exists(dir));

    std::string missing = scratch.file("missing");
    EXPECT_FALSE(File::file_exists(missing));
    EXPECT_FALSE(File::file_readable(missing));
    EXPECT_FALSE(File::name_exists(missing));

    // Creates both levels at once and takes backslashes as separators.
    File::create_directory(scratch.path() + "\\a\\b");
    EXPECT_TRUE(File::directory_exists(scratch.file("a/b")));
    scratch.write("a/b/c", "x");
    // The folder still holds b and the file c, so its whole content has to go with it.
    EXPECT_TRUE(File::delete_folder(scratch.file("a")));
    EXPECT_FALSE(File::name_exists(scratch.file("a")));
    EXPECT_EQ(File::get_windows_directory(), "");
}

TEST(FileQueries, ExtensionAndTitle)
{
    // The extension runs from the last dot of the whole path, in lower case, so "dir.d/file" gives
    // ".d/file". The title takes the part after the last separator first and then drops what
    // follows its last dot, keeping the letter case: "archive.tar.gz" gives "archive.tar".
    struct {
        const char *path;
        const char *ext;
        const char *title;
    } cases[] = {
        {"./Data/Worlds/Level.LD", ".ld", "Level"},
        {"dir\\thumb.PNG", ".png", "thumb"},
        {"archive.tar.gz", ".gz", "archive.tar"},
        {"noext", "", "noext"},
        {"dir.d/file", ".d/file", "file"},
        {"trailing.", ".", "trailing"},
        {".hidden", ".hidden", ""},
        {"dir/", "", ""},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(File::get_ext(c.path), c.ext) << c.path;
        EXPECT_EQ(File::get_title(c.path), c.title) << c.path;
    }
}

namespace
{

// The writers wait before their renames in opposite patterns (A before its
// second, B before its first), so two unheld groups would cross: A's map
// first, then B's map and data, then A's data.
int renames_seen = 0;
// Nanoseconds to wait before the first and the second rename of a save. Each child sets its own
// values after the fork.
long rename_waits[2] = {0, 0};
void crossing_renames(const char *step)
{
    if (std::string(step) != "rename")
        return;
    // Picks the wait by counting renames, which works because each save here renames two files:
    // even counts are the first of a pair, odd ones the second.
    const timespec pause = {0, rename_waits[renames_seen++ % 2]};
    nanosleep(&pause, nullptr);
}

} // namespace

TEST(ReplaceFiles, TwoProcessesSavingOnePairAtOnceLeaveOneWritersPair)
{
    ScratchDir scratch;
    ChangeDir cd(scratch.path());
    mkdir("w", 0755);
    scratch.write("w/1level.l", "map 0");
    scratch.write("w/1level.ld", "data 0");
    const int rounds = 20;
    int go[2][2], done[2][2];
    pid_t child[2];
    for (int c = 0; c < 2; c++) {
        // Made before the fork, so that both sides have them: go starts a round, and done brings
        // back whether the save succeeded.
        ASSERT_EQ(pipe(go[c]), 0);
        ASSERT_EQ(pipe(done[c]), 0);
        child[c] = fork();
        ASSERT_GE(child[c], 0);
        if (child[c] == 0) {
            // A waits 0 and then 10 ms, B 5 ms and then 0. Started together and not held apart,
            // both of B's renames would fall between A's two.
            rename_waits[0] = c == 0 ? 0 : 5 * 1000 * 1000;
            rename_waits[1] = c == 0 ? 10 * 1000 * 1000 : 0;
            File::replace_step_hook = crossing_renames;
            const std::string who = c == 0 ? "A" : "B";
            char byte = 'x';
            for (int r = 0; r < rounds && read(go[c][0], &byte, 1) == 1; r++) {
                const bool ok =
                    File::replace_files({{"./w/1level.l", "map " + who + std::to_string(r)},
                                         {"./w/1level.ld", "data " + who + std::to_string(r)}});
                byte = ok ? 'y' : 'n';
                // Answering after each save lets the parent read the pair while neither child is
                // writing.
                if (write(done[c][1], &byte, 1) != 1)
                    _exit(1);
            }
            _exit(0);
        }
    }
    // Both start each round together; every round leaves one writer's pair.
    int mixed = 0;
    for (int r = 0; r < rounds; r++) {
        // Both are started before either answer is awaited, otherwise the saves would run one
        // after the other and could not meet.
        for (int c = 0; c < 2; c++)
            ASSERT_EQ(write(go[c][1], "x", 1), 1);
        for (int c = 0; c < 2; c++) {
            char byte = 0;
            ASSERT_EQ(read(done[c][0], &byte, 1), 1);
            EXPECT_EQ(byte, 'y') << "round " << r << ", writer " << c;
        }
        const std::string map = read_whole_file("w/1level.l"),
                          data = read_whole_file("w/1level.ld");
        // Cuts off "map " and "data ", which leaves the writer and round: "map A3" and "data A3"
        // both give "A3". Different rests mean that the files come from two saves.
        if (map.substr(4) != data.substr(5)) {
            mixed++;
            ADD_FAILURE() << "round " << r << ": " << map << " beside " << data;
        }
    }
    for (int c = 0; c < 2; c++) {
        close(go[c][1]);
        int status = 0;
        waitpid(child[c], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(sorted_names("w"), (std::vector<std::string>{"1level.l", "1level.ld"}));
    EXPECT_EQ(list_all("temp"), std::vector<std::string>{});
}

TEST(ReplaceFiles, AJournalAnotherRunningGameHoldsIsLeftToIt)
{
    ScratchDir scratch;
    ChangeDir cd(scratch.path());
    mkdir("w", 0755);
    scratch.write("w/1level.l", "old map");
    scratch.write("w/1level.ld", "old data");
    // A game that stops halfway through its save, still running.
    int paused[2], resume[2];
    // One pipe tells the parent that the child has stopped, the other lets it go on.
    ASSERT_EQ(pipe(paused), 0);
    ASSERT_EQ(pipe(resume), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Static because the hook below captures nothing and can reach only variables that are not
        // local to a call.
        static int out, in;
        out = paused[1];
        in = resume[0];
        File::replace_step_hook = [](const char *step) {
            char byte = 'x';
            // At this step both files are renamed, but the journal does not say done yet. With its
            // writer dead, the recovery would put the old files back in this state.
            if (std::string(step) == "mark journal done" && write(out, &byte, 1) == 1)
                (void)!read(in, &byte, 1);
        };
        _exit(File::replace_files({{"./w/1level.l", "new map"}, {"./w/1level.ld", "new data"}})
                  ? 0
                  : 1);
    }
    char byte;
    // Blocks until the child has reached the step, so the recovery below is sure to meet the
    // half-finished save.
    ASSERT_EQ(read(paused[0], &byte, 1), 1);
    {
        LogCapture log;
        File::recover_replacements();
        EXPECT_TRUE(log.contains("Another running game is saving")) << log.text();
    }
    EXPECT_EQ(read_whole_file("w/1level.l"), "new map") << "its renames were not undone";
    // Lets the child finish. It marks and removes its own journal, which is why temp is empty in
    // the end.
    ASSERT_EQ(write(resume[1], "x", 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_whole_file("w/1level.ld"), "new data");
    EXPECT_EQ(list_all("temp"), std::vector<std::string>{});
}
