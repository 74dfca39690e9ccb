// The one guard for names from scripts, level files and the server: which
// names pass, which are refused with a log line, and links that would lead
// out of the root.
#include "pathguard.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace
{

TEST(PathGuard, PlainRelativeNamesPassAndEverythingElseIsRefused)
{
    struct Case {
        std::string name;
        bool plain;
    } cases[] = {
        {"a.png", true},
        {"Sprites\\tile.png", true},
        {"sub/dir/file.txt", true},
        {"...", true},
        {"..a", true},
        {"a..", true},
        {"two words.ld", true},
        {"", false},
        {"/etc/passwd", false},
        {"\\etc\\passwd", false},
        {"..", false},
        {"..\\save.ini", false},
        {"../save.ini", false},
        {"a\\..\\..\\b", false},
        {"a/..", false},
        {"C:\\Windows", false},
        {"C:file", false},
        {"name:stream", false},
        {std::string("a\0b", 3), false},
        {"a\\\\b", false},
        {"a//b", false},
        {"folder\\", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(is_plain_relative_name(c.name), c.plain) << "\"" << c.name << "\"";
}

class PathGuardFiles : public ::testing::Test
{
protected:
    ScratchDir dir;
    ChangeDir cd{dir.path()};
    LogCapture log;
};

TEST_F(PathGuardFiles, AJoinedNameKeepsTheGamesSpelling)
{
    dir.write("Data/Sprites/tile.png", "x");
    std::string out = "untouched";
    ASSERT_TRUE(guarded_join("./Data\\Sprites\\", "tile.png", out, "sprite"));
    EXPECT_EQ(out, "./Data\\Sprites\\tile.png");
    // A file that does not exist yet is fine: saves create their files.
    ASSERT_TRUE(guarded_join("./Data\\Sprites\\", "new\\later.png", out, "sprite"));
    EXPECT_EQ(out, "./Data\\Sprites\\new\\later.png");
    EXPECT_EQ(log.text(), "");
}

TEST_F(PathGuardFiles, ARefusedNameIsLoggedAndLeavesTheResultAlone)
{
    std::string out = "untouched";
    EXPECT_FALSE(guarded_join("./Data\\Sprites\\", "..\\..\\x", out, "KS_changesprite"));
    EXPECT_EQ(out, "untouched");
    EXPECT_TRUE(log.contains("KS_changesprite: refused the name \"..\\..\\x\"")) << log.text();
}

TEST_F(PathGuardFiles, ALinkThatLeadsOutOfTheRootIsRefused)
{
    ScratchDir outside;
    outside.write("secret.txt", "s");
    dir.write("Data/Sprites/own/a.png", "x");
    ASSERT_EQ(symlink(outside.path().c_str(), (dir.path() + "/Data/Sprites/out").c_str()), 0);
    ASSERT_EQ(symlink("own", (dir.path() + "/Data/Sprites/in").c_str()), 0);
    std::string out;
    EXPECT_FALSE(guarded_join("./Data\\Sprites\\", "out\\secret.txt", out, "sprite"));
    EXPECT_FALSE(guarded_join("./Data\\Sprites\\", "out\\new.txt", out, "sprite"))
        << "a file not there yet behind the link";
    EXPECT_TRUE(log.contains("it leads out of ./Data\\Sprites\\")) << log.text();
    EXPECT_TRUE(guarded_join("./Data\\Sprites\\", "in\\a.png", out, "sprite"))
        << "a link that stays inside";
}

} // namespace
