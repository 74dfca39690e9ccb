// The list object: line editing at the edges of the range, text files in and
// out (line ends, empty lines, a failed save), folder listings in a scratch
// folder, and the searches and sorted mode.
#include "objects/listext.h"
#include "platform.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Lines = std::vector<std::string>;

class ListTest : public ::testing::Test
{
protected:
    ListObject *list = nullptr;

    // The list is built by placement new in a slot taken from the class's own pool, so TearDown
    // hands it back through dealloc() and not with delete.
    void SetUp() override { list = new (ListObject::pool.alloc()) ListObject(0, 0, 6); }
    void TearDown() override { list->dealloc(); }
};

// The names of a folder's entries in the order the platform walk gives them.
class Names : public FolderCallback
{
public:
    explicit Names(bool files) : files(files) {}
    void on_item(FilesystemItem &item) override
    {
        // One flag picks the kind: true keeps only files, false keeps only the entries that are
        // not files.
        if (item.is_file == files)
            names.push_back(item.name);
    }
    bool files;
    Lines names;
};

// Expected listings are built with this walk because the order of a folder's entries is the
// platform's. The tests compare against that order and never assume a sorted one.
Lines walk(const std::string &folder, bool files, const std::string &prefix = "",
           const std::string &suffix = "")
{
    Names n(files);
    platform_walk_folder(folder, n);
    for (std::string &name : n.names)
        name = prefix + name + suffix;
    return n.names;
}

TEST_F(ListTest, EditingOutsideTheRangeChangesNothing)
{
    // Three lines make 0 to 2 the valid numbers, so 3 is the first one past the end and -1 the
    // first one before the start.
    list->add_line("a");
    list->add_line("b");
    list->add_line("c");
    EXPECT_EQ(list->get_line(-1), "");
    EXPECT_EQ(list->get_line(3), "");
    list->delete_line(3);
    list->delete_line(-1);
    list->set_line(3, "x");
    list->set_line(-1, "x");
    EXPECT_EQ(list->lines, (Lines{"a", "b", "c"}));

    list->set_line(2, "C");
    list->delete_line(0);
    EXPECT_EQ(list->lines, (Lines{"b", "C"}));
    EXPECT_EQ(list->get_count(), 2);
    list->clear();
    EXPECT_EQ(list->get_count(), 0);
    EXPECT_EQ(list->get_line(0), "");
}

TEST_F(ListTest, IndexOffsetShiftsEveryLineNumber)
{
    // The offset is added to a number coming in and taken off one going out. Number 1 becomes
    // index 0, number 0 becomes -1 and reads as empty, and "b" at index 1 is reported as 2.
    list->index_offset = -1; // lines numbered from 1
    list->add_line("a");
    list->add_line("b");
    EXPECT_EQ(list->get_line(1), "a");
    EXPECT_EQ(list->get_line(0), "");
    EXPECT_EQ(list->find_string_exact("b"), 2);
    list->set_current_line(2);
    EXPECT_EQ(list->get_current_line(), "b");
    // The current line is held as a number, not tied to its text. "b" moves up to number 1 while
    // the current number stays 2.
    list->delete_line(1);
    EXPECT_EQ(list->lines, (Lines{"b"}));
    EXPECT_EQ(list->get_current_line(), "")
        << "the current line number is past the end now";
}

// ---- text files --------------------------------------------------------------

TEST_F(ListTest, LoadSplitsAtLineFeedsAndDropsEmptyLines)
{
    ScratchDir dir;
    // A piece ends at a line feed or at the end of the file, loses at most one trailing carriage
    // return, and is dropped if nothing is left. So "a\rb\r" gives "a\rb" even without a line
    // feed. The nul row passes explicit lengths, since a string built from a plain literal would
    // end at the nul.
    struct Case {
        const char *name;
        std::string content;
        Lines lines;
    } cases[] = {
        {"crlf with an empty line", "a\r\n\r\nb", {"a", "b"}},
        {"lf", "a\nb\n", {"a", "b"}},
        {"no final line end", "one\ntwo", {"one", "two"}},
        {"only line ends", "\n\r\n\n", {}},
        {"empty file", "", {}},
        {"one cr dropped, not two", "x\r\r\n", {"x\r"}},
        {"a lone cr is not a line end", "a\rb\r", {"a\rb"}},
        {"blank line kept", " \n\t\r\n", {" ", "\t"}},
        {"nul byte kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Loading appends, so without this each case would also hold the lines of the one before.
        list->clear();
        list->load_file(dir.write("in.txt", c.content));
        EXPECT_EQ(list->lines, c.lines);
    }
}

TEST_F(ListTest, LoadAppendsWithoutClearing)
{
    ScratchDir dir;
    std::string path = dir.write("in.txt", "a\r\nb\r\n");
    list->add_line("first");
    list->load_file(path);
    list->load_file(path);
    EXPECT_EQ(list->lines, (Lines{"first", "a", "b", "a", "b"}));

    LogCapture log;
    list->load_file(dir.file("missing.txt"));
    EXPECT_EQ(list->get_count(), 5);
    EXPECT_TRUE(log.contains("Could not load file " + dir.file("missing.txt")));
}

TEST_F(ListTest, SaveWritesCrLfAndReadsBack)
{
    ScratchDir dir;
    list->add_line("x");
    list->add_line("y");
    ASSERT_TRUE(list->save_file(dir.file("out.txt")));
    // The last line gets its line end too.
    EXPECT_EQ(read_whole_file(dir.file("out.txt")), "x\r\ny\r\n");

    list->clear();
    list->load_file(dir.file("out.txt"));
    EXPECT_EQ(list->lines, (Lines{"x", "y"}));

    // An empty list writes an empty file over an old one.
    list->clear();
    ASSERT_TRUE(list->save_file(dir.file("out.txt")));
    // Saving an empty list must leave a file of no bytes, not remove it.
    EXPECT_TRUE(platform_is_file(dir.file("out.txt")));
    EXPECT_EQ(read_whole_file(dir.file("out.txt")), "");
}

TEST_F(ListTest, FailedSaveKeepsTheOldFile)
{
    ScratchDir dir;
    std::string path = dir.write("log.txt", "old line\r\n");
    for (int i = 0; i < 100; i++)
        list->add_line("a line long enough to pass the limit");
    {
        // Each line takes 38 bytes with its line end, so the whole list needs 3800, far over the
        // limit. The block confines the limit to the save.
        FileSizeLimit limit(64);
        EXPECT_FALSE(list->save_file(path));
    }
    // A save that fails partway must not have cut short or partly overwritten the file already
    // there.
    EXPECT_EQ(read_whole_file(path), "old line\r\n");
    // A folder that does not exist cannot be written either; nothing is logged.
    LogCapture log;
    EXPECT_FALSE(list->save_file(dir.file("no/such/folder.txt")));
    EXPECT_EQ(log.text(), "");
}

// ---- folder listings -----------------------------------------------------------

class ListFolderTest : public ListTest
{
protected:
    ScratchDir dir;
    std::string folder;

    void SetUp() override
    {
        // This override replaces the base one, so without the call the list would stay null.
        ListTest::SetUp();
        // Each entry tests one rule: x.LUA differs only in case, .hidden.lua and .w3 start with a
        // dot, and c.lua is a folder with a file's suffix. The files inside folders are there to
        // bring those folders into being.
        dir.write("d/a.lua", "");
        dir.write("d/b.txt", "");
        dir.write("d/x.LUA", "");
        dir.write("d/.hidden.lua", "");
        dir.write("d/c.lua/inner.lua", "");
        dir.write("d/w1/f", "");
        dir.write("d/.w3/f", "");
        // The closing slash lets the tests append a pattern directly.
        folder = dir.file("d") + "/";
    }
};

TEST_F(ListFolderTest, FileListMatchesTheSuffixCaseSensitively)
{
    LogCapture log;
    list->add_line("kept");
    list->load_file_list(folder + "*.lua");
    // Only a.lua passes: x.LUA fails on case, .hidden.lua is hidden and c.lua is a folder. "kept"
    // shows that a listing appends.
    EXPECT_EQ(list->lines, (Lines{"kept", "a.lua"}));
    EXPECT_EQ(log.text(), "arg: " + folder + " .lua " + folder + "*.lua\n");

    // An empty suffix takes every file, in the folder's order.
    list->clear();
    list->load_file_list(folder + "*");
    EXPECT_EQ(list->lines, walk(folder, true));
    // a.lua, b.txt and x.LUA; the hidden file is left out even when every suffix matches.
    EXPECT_EQ(list->get_count(), 3);
}

TEST_F(ListFolderTest, FileListRefusesPatternsWithoutAStarInTheName)
{
    // The star must come after the last separator, and a backslash counts as one. The rows have
    // the star in the folder part, no star, the star before a backslash, and nothing after the
    // slash.
    const std::string patterns[] = {folder + "a*b/x.lua", folder + "a.lua",
                                    folder + "a*b\\x.lua", "*/"};
    for (const std::string &p : patterns) {
        SCOPED_TRACE(p);
        LogCapture log;
        list->load_file_list(p);
        EXPECT_EQ(list->get_count(), 0);
        EXPECT_EQ(log.text(), "Invalid value for load_file_list: " + p + "\n");
    }
    LogCapture log;
    // Unlike a malformed pattern, an empty one is ignored without a message.
    list->load_file_list("");
    EXPECT_EQ(list->get_count(), 0);
    EXPECT_EQ(log.text(), "");
    // The last star counts: the folder is the text before it.
    list->load_file_list(folder + "*a*.lua");
    // The first star stays in the folder part as an ordinary character. No folder has that name,
    // so nothing is listed.
    EXPECT_TRUE(log.contains("arg: " + folder + "*a .lua "));
    EXPECT_EQ(list->get_count(), 0);
}

TEST_F(ListFolderTest, DirListNamesSubFoldersInBrackets)
{
    dir.write("d/w2/f", "");
    list->load_dir_list(folder + "*");
    // The two dot entries come first, ahead of the folders in walk order.
    Lines want = {"[.]", "[..]"};
    for (const std::string &name : walk(folder, false, "[", "]"))
        want.push_back(name);
    EXPECT_EQ(list->lines, want);
    EXPECT_EQ(list->get_count(), 5) << "c.lua, w1 and w2; not the hidden .w3";

    struct Case {
        std::string pattern;
        std::string log;
    } cases[] = {
        {folder, "Invalid value for load_dir_list: " + folder + "\n"},
        {"", ""},
        {dir.file("missing") + "/*", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        list->clear();
        LogCapture log;
        list->load_dir_list(c.pattern);
        // The dot entries are added even when the pattern is refused, empty or names a missing
        // folder, whereas a refused file list adds nothing.
        EXPECT_EQ(list->lines, (Lines{"[.]", "[..]"}));
        EXPECT_EQ(log.text(), c.log);
    }
}

// ---- searches and the rest -----------------------------------------------------

TEST_F(ListTest, SearchesAndCurrentLine)
{
    for (const char *line : {"apple", "app", "banana", "app"})
        list->add_line(line);
    // A partial match is enough here, so "app" stops at "apple". The exact search needs the whole
    // line and goes on to 1, the first of the two equal lines.
    EXPECT_EQ(list->find_string("app"), 0);
    EXPECT_EQ(list->find_string("ban"), 2);
    EXPECT_EQ(list->find_string("bananas"), -1);
    EXPECT_EQ(list->find_string(""), 0);
    EXPECT_EQ(list->find_string_exact("app"), 1);
    EXPECT_EQ(list->find_string_exact("ap"), -1);

    EXPECT_EQ(list->get_current_line(), "");
    list->set_current_line(2);
    // With four lines, 4 and -1 are out of range and leave the current line at 2.
    list->set_current_line(4);
    list->set_current_line(-1);
    EXPECT_EQ(list->get_current_line(), "banana");
    EXPECT_FALSE(list->get_focus());
}

TEST_F(ListTest, SortedModePassesOverHyphensAndApostrophes)
{
    for (const char *line : {"co-op", "cook", "b", "don't", "dont", "coop", "a"})
        list->add_line(line);
    list->set_sort_mode(true);
    // "co-op" is placed as "coop", hence after "cook"; in plain byte order the hyphen would put it
    // before.
    EXPECT_EQ(list->lines, (Lines{"a", "b", "cook", "co-op", "coop", "don't", "dont"}));
    list->add_line("c'z");
    list->set_line(0, "zz");
    EXPECT_EQ(list->lines,
              (Lines{"b", "cook", "co-op", "coop", "c'z", "don't", "dont", "zz"}));
}

TEST_F(ListTest, HighlightOnlyLogs)
{
    LogCapture log;
    list->highlight();
    list->dehighlight();
    EXPECT_EQ(log.text(), "ListObject::highlight\nListObject::dehighlight\n");
}

} // namespace
