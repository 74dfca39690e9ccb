/*
 * Checks how the platform layer treats files: turning game paths with backslashes into real ones,
 * the process's own temporary folder, opening and reading files, and making, walking and removing
 * folders. Tests that write files work in a scratch folder that is also the working directory, so
 * relative paths land there. The temporary folder is state of the whole process, kept from the
 * first request until remove_own_temp_dir, so the tests about it let go of an earlier one first.
 * Forked processes that hold lock files play the other games, as the lock tells a live game from
 * one that ended.
 */
#include "platform.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
bool exists_path(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool is_dir(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct Collect : FolderCallback
{
    void on_item(FilesystemItem &item) override
    {
        items.push_back(item.name + (item.is_file ? " file" : " dir"));
    }
    // A folder is read in no fixed order, so the names are sorted before they are compared.
    std::vector<std::string> sorted()
    {
        std::sort(items.begin(), items.end());
        return items;
    }
    std::vector<std::string> items;
};
} // namespace

TEST(ConvertPath, Cases)
{
    ScratchDir scratch;
    ChangeDir cd(scratch.path());
    // The game's own folder below "./temp": the process id, as no other
    // game holds it.
    const std::string own = "./temp/" + std::to_string(getpid());
    // A path whose characters 2 to 10 read "Data/Temp" once the backslashes are turned has its
    // first 11 characters replaced by own, and the rest is added as it stands: "./Data/Tempo"
    // gives own + "o". In "/abs/Data/Temp/x" those characters are "bs/Data/T", so nothing is
    // replaced. Upper and lower case differ.
    struct
    {
        const char *in;
        std::string out;
    } cases[] = {
        {"./Data\\Worlds\\levels\\world_data.txt", "./Data/Worlds/levels/world_data.txt"},
        {".\\Data\\x", "./Data/x"},
        {"./\\Data\\x", "./Data/x"},
        {"./Data\\Temp\\temp.png", own + "/temp.png"},
        {"./Data/Temp", own},
        // Only positions 2 to 10 are compared, whatever comes before.
        {"abData/Temp/y", own + "/y"},
        {"./data/temp/x", "./data/temp/x"},
        {"./DATA/TEMP/x", "./DATA/TEMP/x"},
        {"./Data/Tem", "./Data/Tem"},
        {"./Data/Tempo", own + "o"},
        {"", ""},
        {"/abs/Data/Temp/x", "/abs/Data/Temp/x"},
        {"C:\\dir\\f", "C:/dir/f"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(convert_path(c.in), c.out) << c.in;
}

TEST(ConvertPath, TempRedirectCreatesTempFolderOnlyWhenUsed)
{
    ScratchDir scratch;
    ChangeDir cd(scratch.path());
    convert_path("./data/temp/x");
    convert_path("./Data\\Worlds\\a.txt");
    EXPECT_FALSE(is_dir("temp"));
    EXPECT_EQ(convert_path("./Data/Temp"), get_own_temp_dir());
    EXPECT_TRUE(is_dir(get_own_temp_dir()));
    EXPECT_EQ(get_temp_dir(), "./temp");
}

namespace
{

// A process that holds the lock file until the test lets it go, as a game
// that runs holds its folder's.
class LockHolder
{
public:
    // Returns only when the child has reported through ready whether it got the lock, so held is
    // settled before a test goes on; it stays false if a pipe, the fork or the lock fails.
    explicit LockHolder(const std::string &lock)
    {
        int ready[2];
        if (pipe(ready) != 0 || pipe(go) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            // Opened after the fork: a lock on a descriptor shared with the parent would stay held
            // until both had closed it.
            const int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0644);
            char c = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            // The read blocks until the destructor sends a byte, which keeps the lock held; ending
            // the process then gives it up.
            if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) < 0)
                _exit(1);
            // _exit leaves out the exit handlers and the buffered output copied from the test
            // process, which would otherwise run or appear twice.
            _exit(0);
        }
        char c = 'n';
        held = pid > 0 && read(ready[0], &c, 1) == 1 && c == 'y';
        close(ready[0]);
        close(ready[1]);
    }
    ~LockHolder()
    {
        if (pid > 0) {
            char c = 'x';
            if (write(go[1], &c, 1) != 1)
                kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(go[0]);
        close(go[1]);
    }
    bool held = false;

private:
    pid_t pid = -1;
    int go[2] = {-1, -1};
};

// A flock belongs to one opening of the file, so this new opening is turned away even when the
// lock is held by the test process itself, as it is for the game's own folder. A lock got here is
// given up again by the close. With no lock file the answer is false.
bool held_by_another(const std::string &lock)
{
    const int fd = open(lock.c_str(), O_RDWR);
    if (fd < 0)
        return false;
    const bool busy = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return busy;
}

} // namespace

// A game's temporary files lie in a folder of its own below "./temp", held
// by a lock beside it: a name another live game holds is passed over, the
// folder goes at the end, and a kept copy of a damaged file moves up into
// "./temp" under a name not taken.
TEST(OwnTempDir, IsTheGamesOwnWhileItRunsAndGoesAtTheEnd)
{
    ScratchDir scratch;
    ChangeDir cd(scratch.path());
    // Lets go of a folder taken in an earlier test, so that the next request chooses one in this
    // scratch folder.
    remove_own_temp_dir();
    const std::string pid = std::to_string(getpid());
    scratch.write("temp/" + pid + "/temp.l", "the other game's");
    LockHolder other("temp/" + pid + ".lock");
    ASSERT_TRUE(other.held);
    // With process id 4321, the lock temp/4321.lock is held, so the next name is tried and the
    // result is "./temp/4321-1".
    const std::string own = get_own_temp_dir();
    EXPECT_EQ(own, "./temp/" + pid + "-1") << "the name another game holds is passed over";
    EXPECT_TRUE(is_dir(own));
    EXPECT_TRUE(held_by_another("temp/" + pid + "-1.lock"));
    EXPECT_EQ(convert_path("./Data\\Temp\\temp.l"), own + "/temp.l");
    scratch.write("temp/temp.l.damaged-1", "older");
    scratch.write(own.substr(2) + "/temp.l", "copy");
    scratch.write(own.substr(2) + "/temp.l.damaged-1", "cut");
    scratch.write(own.substr(2) + "/thumbs/1.png", "png");
    remove_own_temp_dir();
    EXPECT_FALSE(is_dir(own));
    EXPECT_FALSE(exists_path("temp/" + pid + "-1.lock"));
    EXPECT_EQ(read_whole_file(scratch.file("temp/temp.l.damaged-1")), "older");
    // The name temp.l.damaged-1 is taken by the older copy, so the moved one gets a further "-1"
    // and neither is lost.
    EXPECT_EQ(read_whole_file(scratch.file("temp/temp.l.damaged-1-1")), "cut");
    EXPECT_EQ(read_whole_file(scratch.file("temp/" + pid + "/temp.l")), "the other game's");
    EXPECT_TRUE(exists_path("temp/" + pid + ".lock"));
}

// At the start the folders of games that ended without removing theirs go
// (their locks are held by nobody); a live game's folder and anything not
// named as a game's stay.
TEST(OwnTempDir, TheStartRemovesOnlyTheFoldersOfGamesThatEnded)
{
    ScratchDir scratch;
    ChangeDir cd(scratch.path());
    remove_own_temp_dir();
    // In these rows a folder goes only if its name is a number, with or without a dash and a
    // second number, and it has a lock file that nobody holds. So 1000004, with no lock file,
    // stays, and so do other and 12x although their locks are free.
    const struct {
        const char *name;
        bool lock, live, stays;
    } rows[] = {
        {"1000001", true, false, false},
        {"1000002-3", true, false, false},
        {"1000003", true, true, true},
        {"1000004", false, false, true},
        {"other", true, false, true},
        {"12x", true, false, true},
    };
    // The holders live to the end of the test, so the lock is still held while the cleaning runs
    // and while the results are checked.
    std::vector<std::unique_ptr<LockHolder>> live;
    for (const auto &r : rows) {
        scratch.write(std::string("temp/") + r.name + "/temp.l", "map");
        if (r.lock)
            scratch.write(std::string("temp/") + r.name + ".lock", "");
        if (r.live) {
            live.push_back(std::make_unique<LockHolder>(std::string("temp/") + r.name + ".lock"));
            ASSERT_TRUE(live.back()->held);
        }
    }
    scratch.write("temp/1000001/temp.l.damaged-2", "cut");
    remove_stale_temp_dirs();
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(is_dir(std::string("temp/") + r.name), r.stays);
        EXPECT_EQ(exists_path(std::string("temp/") + r.name + ".lock"),
                  r.lock && r.stays);
    }
    EXPECT_EQ(read_whole_file(scratch.file("temp/temp.l.damaged-2")), "cut");
}

TEST(JoinPath, Cases)
{
    struct
    {
        const char *a, *b, *out;
    } cases[] = {
        {"", "x", "x"}, {"a/", "x", "a/x"}, {"a\\", "x", "a\\x"}, {"a", "x", "a/x"},
        {"a", "", "a/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(join_path(c.a, c.b), c.out) << c.a << " + " << c.b;
}

TEST(AppdataDir, ComesFromUserDatabaseNotHome)
{
    const char *old = getenv("HOME");
    // Copied, because the pointer from getenv may no longer be good after setenv.
    std::string saved = old ? old : "";
    setenv("HOME", "/nonexistent-home-for-test", 1);
    std::string dir = platform_get_appdata_dir();
    if (old)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
    struct passwd *pw = getpwuid(getuid());
    EXPECT_EQ(dir, pw != nullptr ? pw->pw_dir : "");
}

class PlatformFiles : public ::testing::Test
{
protected:
    ScratchDir scratch;
    ChangeDir cd{scratch.path()};
};

TEST_F(PlatformFiles, BaseFileWriteReadSeek)
{
    BaseFile none;
    EXPECT_FALSE(none.is_open());
    EXPECT_EQ(none.flags, BaseFile::CLOSED);

    // Apart from the slashes the path is not tidied: "sub/.." is not cancelled out, so the missing
    // sub makes the open fail.
    BaseFile out("sub\\..\\f.bin", "w");
    EXPECT_FALSE(out.is_open()) << "parent folder sub does not exist";
    ASSERT_TRUE(out.open(".\\f.bin", "w"));
    EXPECT_EQ(out.flags, BaseFile::WRITE);
    EXPECT_EQ(out.write("hello world", 11), 11u);
    out.close();
    out.close();
    EXPECT_EQ(out.flags, BaseFile::CLOSED);
    EXPECT_EQ(read_whole_file("f.bin"), "hello world");

    BaseFile in("./f.bin", "r");
    ASSERT_TRUE(in.is_open());
    EXPECT_EQ(in.flags, 0);
    // Byte 6 is the "w" of "world"; asking for the size leaves the position there, reading 3 bytes
    // moves it to 9, and the seek by -1 brings it to 8.
    EXPECT_TRUE(in.seek(6, SEEK_SET));
    EXPECT_EQ(in.get_size(), 11);
    EXPECT_EQ(in.tell(), 6);
    char buf[16] = {};
    EXPECT_EQ(in.read(buf, 3), 3u);
    EXPECT_STREQ(buf, "wor");
    EXPECT_TRUE(in.seek(-1, SEEK_CUR));
    EXPECT_EQ(in.tell(), 8);
    EXPECT_FALSE(in.at_end());
    EXPECT_EQ(in.tell(), 8) << "at_end puts the byte back";
    EXPECT_TRUE(in.seek(0, SEEK_END));
    EXPECT_TRUE(in.at_end());
    EXPECT_EQ(in.read(buf, 4), 0u);
    EXPECT_FALSE(in.seek(-100, SEEK_SET));
}

// Of the modes used in these tests only "w" opens for writing. The others give a file with flags
// 0, whose write returns 0 and changes nothing.
TEST_F(PlatformFiles, AppendAndUpdateModesOpenReadOnly)
{
    scratch.write("f.txt", "abc");
    for (const char *mode : {"a", "r+", "rb", "ab+"}) {
        BaseFile f("f.txt", mode);
        ASSERT_TRUE(f.is_open()) << mode;
        EXPECT_EQ(f.flags, 0) << mode;
        EXPECT_EQ(f.write("zz", 2), 0u) << mode;
    }
    EXPECT_EQ(read_whole_file("f.txt"), "abc");
    BaseFile missing("nothing.txt", "a");
    EXPECT_FALSE(missing.is_open()) << "append does not create";
    EXPECT_FALSE(platform_path_exists("nothing.txt"));
}

TEST_F(PlatformFiles, ReadFile)
{
    scratch.write("empty", "");
    scratch.write("Data/abc.txt", "abc");

    char *data = nullptr;
    size_t size = 99;
    ASSERT_TRUE(read_file("empty", &data, &size));
    EXPECT_EQ(size, 0u);
    // A zero byte follows the content though the size does not count it, so even an empty file
    // gives a buffer that can be read as a C string.
    EXPECT_EQ(data[0], 0);
    // The caller owns the buffer: read_file hands out one for delete[], read_file_c one for free.
    delete[] data;

    ASSERT_TRUE(read_file("./Data\\abc.txt", &data, &size, true));
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(std::string(data, 3), "abc");
    delete[] data;

    ASSERT_TRUE(read_file_c("Data/abc.txt", &data, &size));
    EXPECT_EQ(size, 3u);
    EXPECT_STREQ(data, "abc");
    free(data);

    std::string text;
    ASSERT_TRUE(read_file("empty", text));
    EXPECT_EQ(text, std::string(1, '\0'));
    ASSERT_TRUE(read_file("empty", text, true));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(read_file("Data/abc.txt", text));
    // Without the last argument the string includes the closing zero, so "abc" gives 4 bytes; with
    // true it gives 3.
    EXPECT_EQ(text, std::string("abc\0", 4));
    ASSERT_TRUE(read_file("Data/abc.txt", text, true));
    EXPECT_EQ(text, "abc");
}

TEST_F(PlatformFiles, ReadFileFailuresLog)
{
    // On Linux a folder can be opened for reading and fails only at the read, so that step has to
    // be checked as well and logged like a missing file.
    mkdir("folder", 0777);
    for (const char *path : {"missing.txt", "folder"}) {
        LogCapture cap;
        std::string text = "kept";
        char *data = nullptr;
        size_t size = 0;
        const std::string line = std::string("Could not load file ") + path + "\n";
        // Each a line of its own (cleared between: a repeated kind is held back).
        EXPECT_FALSE(read_file(path, text));
        EXPECT_EQ(cap.text(), line);
        cap.clear();
        EXPECT_FALSE(read_file(path, &data, &size));
        EXPECT_EQ(cap.text(), line);
        cap.clear();
        EXPECT_FALSE(read_file_c(path, &data, &size, true));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(cap.text(), line);
    }
}

TEST_F(PlatformFiles, DirectoriesAndTests)
{
    platform_create_directories("a\\b\\c");
    EXPECT_TRUE(platform_is_directory("a/b/c"));
    platform_create_directories("./a/b/c/");
    platform_create_directories("");
    scratch.write("a/b/f.txt", "12345");
    platform_create_directories("a/b/f.txt");

    EXPECT_TRUE(platform_path_exists("a\\b"));
    EXPECT_TRUE(platform_path_exists("a/b/f.txt"));
    EXPECT_FALSE(platform_path_exists("a/x"));
    EXPECT_TRUE(platform_is_file("a/b/f.txt"));
    EXPECT_FALSE(platform_is_file("a/b"));
    EXPECT_FALSE(platform_is_directory("a/b/f.txt"));
    EXPECT_EQ(platform_get_file_size("a\\b\\f.txt"), 5u);
    EXPECT_EQ(platform_get_file_size("a/b"), 0u);
    EXPECT_EQ(platform_get_file_size("a/missing"), 0u);

    EXPECT_FALSE(platform_remove_file("a/b")) << "not empty";
    EXPECT_TRUE(platform_remove_file("a\\b\\f.txt"));
    EXPECT_FALSE(platform_remove_file("a/b/f.txt"));
    // An empty folder can be removed this way too, while a/b above was refused for its contents.
    EXPECT_TRUE(platform_remove_file("a/b/c"));
    EXPECT_FALSE(platform_path_exists("a/b/c"));
}

TEST_F(PlatformFiles, WalkSkipsDotNames)
{
    scratch.write("w/one.txt", "1");
    scratch.write("w/.hidden", "h");
    scratch.write("w/sub/two.txt", "2");
    mkdir("w/.git", 0777);
    symlink("one.txt", "w/link");
    Collect c;
    platform_walk_folder("w", c);
    // The link counts as a file because its target is one, and two.txt is not listed because the
    // walk stays at one level.
    EXPECT_EQ(c.sorted(), (std::vector<std::string>{"link file", "one.txt file", "sub dir"}));

    Collect none;
    platform_walk_folder("", none);
    platform_walk_folder("w/missing", none);
    platform_walk_folder("w/one.txt", none);
    EXPECT_TRUE(none.items.empty());
}

TEST_F(PlatformFiles, RemoveDirectoryRecursively)
{
    scratch.write("r/a.txt", "a");
    scratch.write("r/s/b.txt", "b");
    scratch.write("r/s/t/c.txt", "c");
    mkdir("r/empty", 0777);
    LogCapture cap;
    EXPECT_TRUE(platform_remove_directory(".\\r"));
    EXPECT_FALSE(platform_path_exists("r"));
    mkdir("e", 0777);
    EXPECT_TRUE(platform_remove_directory("e"));
    EXPECT_EQ(cap.text(), "");
}

TEST_F(PlatformFiles, RemoveDirectoryNeverWalksIntoALink)
{
    scratch.write("keep/a.txt", "a");
    scratch.write("keep/sub/b.txt", "b");
    scratch.write("keep.txt", "k");
    // The folder given is a link; inside another tree, links to a folder and
    // to a file.
    ASSERT_EQ(symlink("keep", "top"), 0);
    scratch.write("tree/own.txt", "o");
    ASSERT_EQ(symlink("../keep", "tree/folder_link"), 0);
    mkdir("tree/deep", 0777);
    ASSERT_EQ(symlink("../../keep/sub", "tree/deep/sub_link"), 0);
    ASSERT_EQ(symlink("../keep.txt", "tree/file_link"), 0);
    LogCapture cap;

    EXPECT_TRUE(platform_remove_directory("top"));
    struct stat st;
    EXPECT_NE(lstat("top", &st), 0) << "the link itself goes";
    EXPECT_TRUE(platform_remove_directory(".\\tree"));
    EXPECT_FALSE(platform_path_exists("tree"));
    EXPECT_EQ(cap.text(), "");
    for (const char *kept : {"keep/a.txt", "keep/sub/b.txt", "keep.txt"})
        EXPECT_TRUE(platform_is_file(kept)) << kept;

    // A link to a file is no folder: refused, and both stay.
    ASSERT_EQ(symlink("keep.txt", "file_link"), 0);
    EXPECT_FALSE(platform_remove_directory("file_link"));
    EXPECT_EQ(lstat("file_link", &st), 0);
    EXPECT_TRUE(platform_is_file("keep.txt"));
}

TEST_F(PlatformFiles, RemoveDirectoryWithHiddenFileFails)
{
    scratch.write("r/a.txt", "a");
    scratch.write("r/s/.hidden", "h");
    LogCapture cap;
    EXPECT_FALSE(platform_remove_directory("r"));
    // Dot names are passed over here as in the walk, so .hidden stays and r/s cannot be removed;
    // that in turn keeps r. The inner folder is logged first because folders are removed from the
    // inside out.
    EXPECT_EQ(cap.text(), "Could not remove directory: r/s\n"
                          "Could not remove directory: r\n");
    EXPECT_FALSE(platform_path_exists("r/a.txt")) << "visible files are still removed";
    EXPECT_TRUE(platform_path_exists("r/s/.hidden"));
}
