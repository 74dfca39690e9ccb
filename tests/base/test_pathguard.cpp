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

// Judges names as text alone, with no file on the disk. Slash and backslash both separate parts,
// and one bad part is enough to refuse: "a/.." fails though it climbs no higher than the root,
// while "..." and "a.." pass because only a part of exactly two dots counts. An empty part is
// refused in the middle and at the end alike, and so is a colon, with or without a separator after
// it.
TEST(PathGuard, PlainRelativeNamesPassAndEverythingElseIsRefused)
{
    struct Case {
        // A std::string and not a C string, as the row built with length 3 holds a zero byte in
        // the middle; a char pointer would cut it to "a", which passes.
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
    // Takes the path of dir, so it must stay declared after it. The tests can then give roots such
    // as "./Data\" relative to the scratch folder.
    ChangeDir cd{dir.path()};
    LogCapture log;
};

TEST_F(PathGuardFiles, AJoinedNameKeepsTheGamesSpelling)
{
    dir.write("Data/Sprites/tile.png", "x");
    std::string out = "untouched";
    ASSERT_TRUE(guarded_join("./Data\\Sprites\\", "tile.png", out, "sprite"));
    // Root and name are put together byte for byte: the file was written under Data/Sprites, yet
    // the backslashes of both arguments come back unchanged.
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
    // This file does exist behind the link, so it is refused for where the link leads and not for
    // being missing.
    EXPECT_FALSE(guarded_join("./Data\\Sprites\\", "out\\secret.txt", out, "sprite"));
    EXPECT_FALSE(guarded_join("./Data\\Sprites\\", "out\\new.txt", out, "sprite"))
        << "a file not there yet behind the link";
    EXPECT_TRUE(log.contains("it leads out of ./Data\\Sprites\\")) << log.text();
    EXPECT_TRUE(guarded_join("./Data\\Sprites\\", "in\\a.png", out, "sprite"))
        << "a link that stays inside";
}

TEST_F(PathGuardFiles, LinksAreFollowedEvenDanglingAndAFinalLinkIsRefused)
{
    ScratchDir outside;
    outside.write("dir/there.txt", "s");
    dir.write("Data/own/a.png", "x");
    const std::string data = dir.path() + "/Data/";
    // Dangling and live links, to files and folders, out and in, and a link
    // whose target is itself a dangling link out.
    ASSERT_EQ(symlink(outside.file("none.txt").c_str(), (data + "dangle.txt").c_str()), 0);
    ASSERT_EQ(symlink(outside.file("nodir").c_str(), (data + "ddir").c_str()), 0);
    ASSERT_EQ(symlink(outside.file("dir").c_str(), (data + "ldir").c_str()), 0);
    ASSERT_EQ(symlink("own/a.png", (data + "inside.png").c_str()), 0);
    ASSERT_EQ(symlink("own/none.png", (data + "inside_dangle.png").c_str()), 0);
    // Resolves in two hops: chain leads to ddir/deeper, and ddir leads to nodir in the outside
    // folder, so "chain/x" would end at nodir/deeper/x there, though none of these exist.
    ASSERT_EQ(symlink("ddir/deeper", (data + "chain").c_str()), 0);
    // These two point at each other, so following them never reaches a file; the guard has to give
    // up and refuse.
    ASSERT_EQ(symlink("loop_b", (data + "loop_a").c_str()), 0);
    ASSERT_EQ(symlink("loop_a", (data + "loop_b").c_str()), 0);
    struct Case {
        const char *name;
        bool allowed;
    } cases[] = {
        {"own/a.png", true},
        {"own/new.png", true},
        {"inside/new.png", true}, // no such folder: taken as it is
        {"dangle.txt", false},
        {"ddir/x.txt", false},
        {"ddir/x/y.txt", false},
        {"ldir/there.txt", false},
        {"ldir/new.txt", false},
        {"inside.png", false},        // a link, though it stays inside
        {"inside_dangle.png", false}, // likewise
        {"chain/x", false},
        {"loop_a", false},
        {"loop_a/x", false},
    };
    for (const Case &c : cases) {
        std::string out = "untouched";
        EXPECT_EQ(guarded_join("./Data\\", c.name, out, "t"), c.allowed) << c.name;
        // Checks both ways: a refused name must leave the marker, and an accepted one must replace
        // it.
        EXPECT_EQ(out == "untouched", !c.allowed) << c.name;
    }
    EXPECT_TRUE(log.contains("t: refused the name \"dangle.txt\": it leads out of")) << log.text();
    EXPECT_TRUE(log.contains("t: refused the name \"inside.png\": it is a link")) << log.text();
}

TEST_F(PathGuardFiles, FilesThatAreRunHaveNoLinkOnTheWay)
{
    dir.write("Data/Worlds/real/Lua/m.lua", "x");
    ASSERT_EQ(symlink("real", (dir.path() + "/Data/Worlds/alias").c_str()), 0);
    std::string out;
    EXPECT_TRUE(guarded_join_without_links("./Data\\Worlds\\", "real\\Lua\\m.lua", out, "mod"));
    // The same name through the same link passes the plain join, as alias stays inside the root;
    // only the stricter join turns it down.
    EXPECT_TRUE(guarded_join("./Data\\Worlds\\", "alias\\Lua\\m.lua", out, "mod"));
    EXPECT_FALSE(
        guarded_join_without_links("./Data\\Worlds\\", "alias\\Lua\\m.lua", out, "mod"));
    EXPECT_TRUE(log.contains("mod: refused the name \"alias\\Lua\\m.lua\": alias is a link"))
        << log.text();
}

} // namespace
