// The INI object: getters and changes, wildcards and searches, contents
// shared through the cache, deferred saves, packed and enciphered files, and
// saves that fail.
#include "fileops.h"
#include "generated/frame1_1.h"
#include "objects/inicodec.h"
#include "objects/ini.h"
#include "run.h"
#include "stringcommon.h"
#include "support/inireader.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// Counts overlapping matches too, because each search resumes one character after the last hit:
// "aa" in "aaa" gives 2. An empty what would match at every position, text.size() + 1 times, so
// callers pass real text.
int count_of(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + 1))
        n++;
    return n;
}

// Every entry of a folder, hidden ones included, sorted.
std::vector<std::string> list_all(const std::string &folder)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same result as a folder without
    // entries.
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        closedir(d);
    }
    // readdir gives entries in no promised order; sorting lets tests compare the list with a
    // literal one.
    std::sort(names.begin(), names.end());
    return names;
}

// The fixture for tests that need files, the log or several objects. It owns the objects that
// make() and load() hand out, and it observes saves through the log lines they leave, so clearing
// the log also restarts the counts that saves() returns.
class IniTest : public ::testing::Test
{
protected:
    ScratchDir scratch;
    LogCapture log;
    // The objects still alive. TearDown deallocates what is left here, so an object a test ends
    // early has to be taken out, which destroy() does.
    std::vector<INI *> objects;

    // Runs before the fixture's members are destructed. That order matters: dealloc writes changes
    // still pending, and the scratch folder and the log capture must still be there to take them.
    void TearDown() override
    {
        for (INI *obj : objects)
            obj->dealloc();
    }
    // Creates an object without a file. Tests that need compression, a key or read-only loading
    // start here, since those choices have to be made before or at load_file; the others use
    // load().
    INI *make()
    {
        objects.push_back(INI::create(0, 0, 72));
        return objects.back();
    }
    INI *load(const std::string &path)
    {
        INI *obj = make();
        obj->load_file(path);
        return obj;
    }
    // Deallocates in mid-test, which saves pending changes and takes the object out of the save
    // queue. The pointer must come from make() or load() and be destroyed once: erasing an end
    // iterator is undefined. Erasing it from the list keeps TearDown from deallocating it a second
    // time.
    void destroy(INI *obj)
    {
        objects.erase(std::find(objects.begin(), objects.end(), obj));
        obj->dealloc();
    }
    // The prefix and the newline anchor the path on both sides, so a path that is the beginning of
    // another is not counted for it. The line is logged for an attempt, so a write that then fails
    // counts as well.
    int saves(const std::string &path)
    {
        return count_of(log.text(), "Saving: " + path + "\n");
    }
    // Runs the deferred saves until a pass has run, so the next pass comes
    // 45 calls later.
    void align_passes()
    {
        // The probe puts an entry in the queue, so the loop below has something to wait for even
        // when no test object is queued. The count drops to 0 when a pass has worked off the
        // queue. A failed write is queued again, so calling this while writes of a changed object
        // fail would loop without end; tests impose their size limits afterwards.
        INI *probe = make();
        probe->save_auto();
        while (INI::get_deferred_save_count() != 0)
            INI::perform_deferred_saves();
        destroy(probe);
    }
    // The number of calls after which the pass wrote path; 0 when none
    // within limit calls.
    int calls_until_saved(const std::string &path, int limit)
    {
        // Counting from the present number ignores earlier saves of the same path. Returning at
        // the first new one leaves the counter just after a pass, and a fruitless run of 45 calls
        // is one full period, so after align_passes() consecutive measurements stay aligned.
        int before = saves(path);
        for (int i = 1; i <= limit; i++) {
            INI::perform_deferred_saves();
            if (saves(path) != before)
                return i;
        }
        return 0;
    }
};

// Holds one instance of each case the getters treat differently: an empty value, a repeated item,
// a list with an empty part and a trailing comma, and a group name that begins with a blank. The
// scores add up to 1.5 + 2 + 0 - 0.5 = 3.0, exact in binary, so the sums can be compared with ==.
const char SAMPLE[] = "[settings]\n"
                      "music = 80\n"
                      "empty =\n"
                      "name = Ada Lovelace\n"
                      "list = a,,b,\n"
                      "twice = first\n"
                      "twice = second\n"
                      "[ spaced]\n"
                      "x = 1\n"
                      "[scores]\n"
                      "a = 1.5\n"
                      "b = 2\n"
                      "c =\n"
                      "d = -0.5\n";

} // namespace

// ---- wildcards -------------------------------------------------------------

TEST(IniWildcard, Patterns)
{
    // The two flags are the results expected without and with regard to letter case. A star stands
    // for any run of characters, a dot for exactly one, and a leading ! inverts the rest. Empty
    // text is special: the empty pattern matches it, while both "*" and "!" do not. For "!A*" on
    // "abc", A* matches when case is ignored, so the inverse is false; with case it does not
    // match, so the inverse is true.
    struct {
        const char *pattern, *text;
        bool icase, exact;
    } cases[] = {
        {"", "", true, true},
        {"", "a", false, false},
        {"*", "", false, false},
        {"!", "", false, false},
        {"*", "anything", true, true},
        {"abc", "abc", true, true},
        {"abc", "ABC", true, false},
        {"abc", "abcd", false, false},
        {"a.c", "abc", true, true},
        {"a.c", "ac", false, false},
        {"a*", "a", true, true},
        {"a*c", "abbbc", true, true},
        {"a*c", "abbbd", false, false},
        {"*b*", "abc", true, true},
        {"a*b*c", "aXbYbZc", true, true},
        {"*.ini", "x.INI", true, false},
        {"level*", "Level12", true, false},
        {"a**", "abc", true, true},
        {"!abc", "abc", false, false},
        {"!abc", "abd", true, true},
        {"!", "abc", true, true},
        {"!*", "abc", false, false},
        {"!A*", "abc", false, true},
        {"[x]", "[X]", true, false},
    };
    for (const auto &c : cases) {
        // The signs in the messages tell the two matchers apart: ~ for the one that ignores case,
        // = for the exact one.
        EXPECT_EQ(match_wildcard_icase(c.pattern, c.text), c.icase)
            << c.pattern << " ~ " << c.text;
        EXPECT_EQ(match_wildcard(c.pattern, c.text), c.exact)
            << c.pattern << " = " << c.text;
    }
}

// ---- getters ---------------------------------------------------------------

TEST_F(IniTest, Getters)
{
    // Three groups: settings, " spaced" with its blank kept, and scores. The count is taken again
    // further down to show that lookups of absent names add nothing.
    INI *ini = load(scratch.write("sample.ini", SAMPLE));
    EXPECT_EQ(ini->get_group_count(), 3);

    // Names are case-sensitive, the first of two equal items wins, and the default appears only
    // when the group or the item is absent.
    struct {
        const char *group, *item;
        std::string text;
    } strings[] = {
        {"settings", "music", "80"},
        {"settings", "name", "Ada Lovelace"},
        {"settings", "twice", "first"},
        {"settings", "missing", "dflt"},
        {"missing", "music", "dflt"},
        {"Settings", "music", "dflt"},
        // Leading blanks of both names go when either has one.
        {" settings", "music", "80"},
        {"settings", "  music", "80"},
        {"   settings", "  music", "80"},
        {"\tsettings", "music", "dflt"},
        // So a group whose name begins with a blank is out of reach.
        {" spaced", "x", "dflt"},
    };
    for (const auto &c : strings)
        EXPECT_EQ(ini->get_string_default(c.group, c.item, "dflt"), c.text)
            << "[" << c.group << "] " << c.item;
    EXPECT_EQ(ini->get_string("settings", "missing"), "");

    // The default of -7 is for absent items only. An item that exists but holds no number, such as
    // the empty value or "Ada Lovelace", gives 0. The integer getter drops the fraction, so 1.5
    // becomes 1.
    struct {
        const char *group, *item;
        double value;
        int value_int;
    } numbers[] = {
        {"settings", "music", 80.0, 80},
        {"settings", "empty", 0.0, 0},
        {"settings", "missing", -7.0, -7},
        {"nogroup", "music", -7.0, -7},
        {"scores", "a", 1.5, 1},
        // The numeric getters keep the blank.
        {" settings", "music", -7.0, -7},
        {"settings", "name", 0.0, 0},
    };
    for (const auto &c : numbers) {
        EXPECT_EQ(ini->get_value(c.group, c.item, -7.0), c.value)
            << c.group << " " << c.item;
        EXPECT_EQ(ini->get_value_int(c.group, c.item, -7), c.value_int)
            << c.group << " " << c.item;
    }

    // "a,,b," has the parts "a", "" and "b": an empty part between two commas counts, but the
    // trailing comma opens no fourth one, so index 3 gives the default. An empty value has no
    // parts at all, so even index 0 falls back.
    struct {
        const char *item;
        int index;
        std::string part;
    } parts[] = {
        {"list", 0, "a"},     {"list", 1, ""},      {"list", 2, "b"},
        {"list", 3, "dflt"},  {"list", -1, "dflt"}, {"music", 0, "80"},
        {"music", 1, "dflt"}, {"empty", 0, "dflt"},
    };
    for (const auto &c : parts)
        EXPECT_EQ(ini->get_item_part("settings", c.item, c.index, "dflt"), c.part)
            << c.item << " " << c.index;

    // calc adds up the group's values, the empty c counting as 0. A group that does not exist sums
    // to 0 and is not created by asking.
    EXPECT_EQ(ini->calc("ignored", "scores"), 3.0);
    EXPECT_EQ(ini->calc("", "missing"), 0.0);

    // Indexed access walks one fixed order.
    std::vector<std::string> names;
    double sum = 0.0;
    // The order itself is not promised, so the names are sorted before the comparison. What has to
    // hold is that one index means the same item in the name, string and value getters.
    for (int i = 0; i < ini->get_item_count("scores"); i++) {
        names.push_back(ini->get_item_name("scores", i));
        EXPECT_EQ(ini->get_string_index("scores", i),
                  ini->get_string("scores", names.back()));
        sum += ini->get_value_index("scores", i);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(sum, 3.0);
    // With four items index 4 is one past the end. Indexes outside the range give an empty string
    // or 0 rather than an error.
    EXPECT_EQ(ini->get_item_name("scores", 4), "");
    EXPECT_EQ(ini->get_string_index("scores", -1), "");
    EXPECT_EQ(ini->get_value_index("missing", 0), 0.0);

    std::vector<std::string> groups;
    for (int i = 0; i < ini->get_group_count(); i++)
        groups.push_back(ini->get_group_name(i));
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, (std::vector<std::string>{" spaced", "scores", "settings"}));
    EXPECT_EQ(ini->get_group_name(3), "");
    EXPECT_EQ(ini->get_group_name(-1), "");

    EXPECT_TRUE(ini->has_group(" spaced"));
    EXPECT_TRUE(ini->has_item("scores", "c"));
    EXPECT_FALSE(ini->has_item("scores", "e"));
    EXPECT_FALSE(ini->has_group("nothing"));
    // has_group and has_item only look, as do the getters above with absent names: the count is
    // still the three groups that were loaded.
    EXPECT_EQ(ini->get_group_count(), 3);
    // Counting the items of a missing group creates it, without a change.
    EXPECT_EQ(ini->get_item_count("nothing"), 0);
    EXPECT_TRUE(ini->has_group("nothing"));
    EXPECT_FALSE(ini->changed);
}

// ---- changes ---------------------------------------------------------------

TEST_F(IniTest, SettersAndDeletes)
{
    // No file is attached here, so the setters and deletes work on content the object holds alone
    // and as_string() shows the outcome.
    INI *ini = make();
    EXPECT_FALSE(ini->changed);
    ini->set_string("g", "s", "text");
    EXPECT_TRUE(ini->changed);
    ini->set_value("g", "d", 2.25);
    // 3e9 does not fit a 32-bit signed integer. The expected text further down comes from
    // fast_dtoa itself, so the check is that the value is stored through that conversion, whatever
    // notation it chooses.
    ini->set_value("g", "big", 3e9);
    ini->set_value_int("g", "i", -12);
    // Selects the group for the overloads that take no group name: k and n both land in cur, and
    // the one-argument get_value reads from there.
    ini->set_group("cur");
    ini->set_string("k", "v");
    ini->set_value("n", 0.5);
    EXPECT_EQ(ini->get_string("g", "d"), "2.25");
    EXPECT_EQ(ini->get_string("g", "big"), fast_dtoa(3e9));
    EXPECT_EQ(ini->get_string("g", "i"), "-12");
    EXPECT_EQ(ini->get_string("cur", "k"), "v");
    EXPECT_EQ(ini->get_value("n"), 0.5);
    // Setters take names as given.
    ini->set_string(" g", "s", "blank");
    // " g" and "g" are now two separate groups, so writing to the first must leave the value in
    // the second alone.
    EXPECT_TRUE(ini->has_group(" g"));
    EXPECT_EQ(ini->get_string("g", "s"), "text");

    ini->delete_item("g", "s");
    EXPECT_FALSE(ini->has_item("g", "s"));
    // Deleting from a group that does not exist creates it, which is why as_string() below still
    // has an [absent] line. delete_group differs: removing "never" leaves nothing behind.
    ini->delete_item("absent", "x");
    EXPECT_TRUE(ini->has_group("absent"));
    ini->delete_group(" g");
    ini->delete_group("never");
    ini->delete_group("cur");
    EXPECT_FALSE(ini->has_group("cur"));

    // The group that delete_item left is written as a bare group line.
    ini->delete_group("g");
    EXPECT_EQ(ini->as_string(), "[absent]\n\n");

    ini->reset(false);
    EXPECT_EQ(ini->get_group_count(), 0);
    EXPECT_EQ(ini->as_string(), "");
}

TEST_F(IniTest, DeletePattern)
{
    // Group, item and value must all match for an item to go, with regard to letter case, so "A"
    // removes nothing. For {"*", "!x", "*"} the items y and z pass the item pattern, but z has an
    // empty value that "*" rejects, so only a.y goes. An empty value pattern matches just the
    // empty value and removes a.z. A question mark is an ordinary character.
    struct {
        const char *group, *item, *value;
        std::vector<std::string> left; // group.item of what stays
    } cases[] = {
        // "*" does not match the empty value of z.
        {"*", "*", "*", {"a.z"}},
        {"a", "*", "*", {"a.z", "b.x"}},
        {"*", "x", "*", {"a.y", "a.z"}},
        {"*", "*", "1", {"a.y", "a.z"}},
        {"*", "!x", "*", {"a.x", "a.z", "b.x"}},
        {"A", "*", "*", {"a.x", "a.y", "a.z", "b.x"}},
        {"*", "*", "", {"a.x", "a.y", "b.x"}},
        {"?", "*", "*", {"a.x", "a.y", "a.z", "b.x"}},
    };
    for (const auto &c : cases) {
        INI *ini = make();
        // Each row gets an object of its own, because the deletions would otherwise carry over
        // into the next row.
        ini->load_string("[a]\nx=1\ny=2\nz=\n[b]\nx=1\n", false);
        ini->delete_pattern(c.group, c.item, c.value);
        std::vector<std::string> left;
        for (const char *g : {"a", "b"})
            for (const char *i : {"x", "y", "z"})
                if (ini->has_item(g, i))
                    left.push_back(std::string(g) + "." + i);
        EXPECT_EQ(left, c.left) << c.group << " " << c.item << " " << c.value;
        // A group stays even when its last item is deleted, as b does in the first row.
        EXPECT_TRUE(ini->has_group("a") && ini->has_group("b"));
        // Set by the call itself, not by its effect: the rows "A" and "?" delete nothing and still
        // leave the object changed.
        EXPECT_TRUE(ini->changed);
    }
}

TEST_F(IniTest, RenameGroup)
{
    // k is in both groups, only and mine in one each, so the result shows which side won a clash
    // and whether items were joined or dropped.
    const char *text = "[src]\nk=s\nonly=s\n[dst]\nk=d\nmine=d\n";
    struct {
        const char *what;
        const char *source, *destination;
        // With both groups present, 0 replaces the destination, 1 merges with the source winning
        // clashes, and 2 refuses. Any of them is a plain rename when the destination does not
        // exist. The unknown mode 5 drops the source and keeps the destination as it was. Renaming
        // a group onto itself changes nothing, and mode 2 also logs its refusal.
        int mode;
        std::string result; // the groups src and dst as "src{..} dst{..}"
        const char *log;
        bool changes;
    } cases[] = {
        {"replace", "src", "dst", 0, "dst{k=s only=s}", "", true},
        {"merge", "src", "dst", 1, "dst{k=s mine=d only=s}", "", true},
        {"refuse", "src", "dst", 2, "src{k=s only=s} dst{k=d mine=d}",
         "Cannot rename group, already exists: dst\n", false},
        {"new name", "src", "new", 2, "new{k=s only=s} dst{k=d mine=d}", "", true},
        {"new name, replace", "src", "new", 0, "new{k=s only=s} dst{k=d mine=d}", "",
         true},
        {"new name, merge", "src", "new", 1, "new{k=s only=s} dst{k=d mine=d}", "", true},
        {"unknown mode", "src", "dst", 5, "dst{k=d mine=d}", "", true},
        {"missing source", "none", "dst", 0, "src{k=s only=s} dst{k=d mine=d}",
         "Cannot rename group, missing src group: none\n", false},
        {"onto itself, replace", "src", "src", 0, "src{k=s only=s} dst{k=d mine=d}", "",
         false},
        {"onto itself, merge", "src", "src", 1, "src{k=s only=s} dst{k=d mine=d}", "",
         false},
        {"onto itself, refuse", "src", "src", 2, "src{k=s only=s} dst{k=d mine=d}",
         "Cannot rename group, already exists: src\n", false},
    };
    for (const auto &c : cases) {
        INI *ini = make();
        ini->load_string(text, false);
        // Clearing here limits the comparison of the whole log below to what rename_group wrote.
        log.clear();
        ini->rename_group(c.source, c.destination, c.mode);
        std::string result;
        for (const char *g : {"src", "new", "dst"}) {
            // The check must come before get_item_count, which would create an absent group and so
            // make it show up in the result.
            if (!ini->has_group(g))
                continue;
            std::vector<std::string> items;
            for (int i = 0; i < ini->get_item_count(g); i++)
                items.push_back(ini->get_item_name(g, i) + "=" +
                                ini->get_string_index(g, i));
            std::sort(items.begin(), items.end());
            if (!result.empty())
                result += " ";
            result += std::string(g) + "{";
            for (size_t i = 0; i < items.size(); i++)
                result += (i ? " " : "") + items[i];
            result += "}";
        }
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(log.text(), c.log) << c.what;
        // A refused rename or one without effect must leave the object unchanged, so that it does
        // not cause a save.
        EXPECT_EQ(ini->changed, c.changes) << c.what;
    }
}

TEST_F(IniTest, MergeAndSwap)
{
    INI *a = make();
    INI *b = make();
    a->load_string("[g]\nx=a\n[h]\ny=a\n", false);
    b->load_string("[g]\nx=b\nz=b\n[k]\n", false);

    // With false the values already in a stay, so x remains "a" while the absent z is added.
    // Groups without items are carried over too, as k shows. With true the values of b win.
    a->merge_object(b, false);
    EXPECT_EQ(a->get_string("g", "x"), "a");
    EXPECT_EQ(a->get_string("g", "z"), "b");
    EXPECT_TRUE(a->has_group("k"));
    a->merge_object(b, true);
    EXPECT_EQ(a->get_string("g", "x"), "b");
    EXPECT_EQ(a->get_string("h", "y"), "a");

    // The destination group is created when absent. The flag works as in merge_object: after x is
    // set to "mine", a merge with false keeps it and one with true brings back "b".
    a->merge_group(b, "g", "new", false);
    EXPECT_EQ(a->get_string("new", "x"), "b");
    EXPECT_EQ(a->get_string("new", "z"), "b");
    a->set_string("new", "x", "mine");
    a->merge_group(b, "g", "new", false);
    EXPECT_EQ(a->get_string("new", "x"), "mine");
    a->merge_group(b, "g", "new", true);
    EXPECT_EQ(a->get_string("new", "x"), "b");
    // Within one content.
    a->merge_group(a, "h", "h2", false);
    EXPECT_EQ(a->get_string("h2", "y"), "a");
    // Source and target are the same map here, so the merge must cope with reading what it writes
    // and end with the content as it was.
    a->merge_object(a, true);
    EXPECT_EQ(a->get_string("h", "y"), "a");

    INI *c = make();
    c->load_string("[s]\nname=value\nkey=\n", false);
    // Values become names and names values: name=value turns into value=name, and key= into an
    // item with an empty name and the value "key". A group that does not exist is not created.
    c->swap("s");
    c->swap("missing");
    EXPECT_EQ(c->get_string("s", "value"), "name");
    EXPECT_EQ(c->get_string("s", ""), "key");
    EXPECT_FALSE(c->has_item("s", "name"));
    EXPECT_FALSE(c->has_group("missing"));
    // swap does not mark the object changed, nor does load_string.
    EXPECT_FALSE(c->changed);
}

TEST_F(IniTest, LoadStringAndClose)
{
    INI *ini = make();
    ini->load_string("[a]\nx=1\n", false);
    // With true the new text is added to the content; with false, as in the calls around it, the
    // content is replaced.
    ini->load_string("[b]\ny=2\n", true);
    EXPECT_TRUE(ini->has_item("a", "x"));
    EXPECT_TRUE(ini->has_item("b", "y"));
    ini->load_string("[c]\nbad line\nz=3\n", false);
    EXPECT_FALSE(ini->has_group("a"));
    EXPECT_EQ(ini->get_string("c", "z"), "3");
    // The code is the number of the first line that could not be read, here the second. The lines
    // after it are still loaded, so z is present.
    EXPECT_TRUE(log.contains("INI load failed with code 2\n"));
    EXPECT_FALSE(ini->changed);

    std::string path = scratch.write("f.ini", "[a]\nx=1\n");
    INI *file = load(path);
    // Closing lets go of the name and the content together, and the file on disk stays as it was.
    file->close();
    EXPECT_EQ(file->filename, "");
    EXPECT_EQ(file->get_group_count(), 0);
    EXPECT_EQ(read_whole_file(path), "[a]\nx=1\n");
}

// ---- searches --------------------------------------------------------------

TEST_F(IniTest, Search)
{
    // The empty group is there to show that results are items: it matches group patterns but has
    // nothing to report.
    INI *ini = make();
    ini->load_string("[Level1]\nname=Start\nscore=10\n[level2]\nname=End\nscore=20\n"
                     "[other]\nname=start\n[empty]\n",
                     false);
    // The combination says how a query joins the verdict so far: 0 sets it, 1 is or, 2 is and, 3
    // is and-not, and the unknown value 7 leaves it as it was. For {"*", "*", "*", 0} followed by
    // {"level*", "*", "*", 3}, everything is selected and then the level groups are taken out,
    // which leaves other.name. Matching ignores letter case, so START finds "Start" and "start".
    struct Query {
        const char *group, *item, *value;
        int combination;
    };
    struct {
        std::vector<Query> queries;
        std::vector<std::string> results; // group.item=value, sorted
    } cases[] = {
        {{{"level*", "name", "*", 0}}, {"Level1.name=Start", "level2.name=End"}},
        {{{"*", "*", "START", 0}}, {"Level1.name=Start", "other.name=start"}},
        {{{"*", "score", "*", 0}, {"*", "*", "end", 1}},
         {"Level1.score=10", "level2.name=End", "level2.score=20"}},
        {{{"level.", "*", "*", 0}, {"*", "name", "*", 2}},
         {"Level1.name=Start", "level2.name=End"}},
        {{{"*", "*", "*", 0}, {"level*", "*", "*", 3}}, {"other.name=start"}},
        {{{"*", "name", "*", 0}, {"*", "*", "*", 7}},
         {"Level1.name=Start", "level2.name=End", "other.name=start"}},
        // A later query with 0 replaces the verdict.
        {{{"*", "*", "*", 0}, {"none", "*", "*", 0}}, {}},
        {{{"!level*", "*", "*", 0}}, {"other.name=start"}},
    };
    for (const auto &c : cases) {
        // search() only collects queries; the first request for results evaluates them. The same
        // object serves all rows, so each row also relies on the queries of the row before being
        // gone by then.
        for (const Query &q : c.queries)
            ini->search(q.group, q.item, q.value, q.combination);
        std::vector<std::string> results;
        for (int i = 0; i < ini->get_search_count(); i++)
            results.push_back(ini->get_search_result_group(i) + "." +
                              ini->get_search_result_item(i) + "=" +
                              ini->get_search_result_string(i));
        std::sort(results.begin(), results.end());
        EXPECT_EQ(results, c.results) << c.queries[0].group << " " << c.queries.size();
    }
    // Results stay until queries are added again.
    ini->search("other", "*", "*", 0);
    // Asking twice gives the same count: the first call uses up the queries but keeps the results,
    // and nothing is evaluated anew.
    EXPECT_EQ(ini->get_search_count(), 1);
    EXPECT_EQ(ini->get_search_count(), 1);
    EXPECT_EQ(ini->get_search_result_group(1), "");
    EXPECT_EQ(ini->get_search_result_item(-1), "");
    EXPECT_EQ(ini->get_search_result_string(5), "");
    ini->clear_results();
    EXPECT_EQ(ini->get_search_count(), 0);
}

TEST_F(IniTest, SearchResultsLastOneTick)
{
    // The tick number comes from the global frame. The old pointer is put back at the end, which
    // is reached even after a failed check because EXPECT does not leave the function.
    Frame *saved = GameManager::frame;
    GameManager::frame = &static_frames;
    static_frames.update_count = 100;
    INI *ini = make();
    ini->load_string("[g]\na=1\n", false);
    ini->search("*", "*", "*", 0);
    // This evaluates the search in tick 100. In tick 101 has_search_results() turns false although
    // the result can still be counted and read.
    EXPECT_TRUE(ini->has_search_results());
    static_frames.update_count = 101;
    EXPECT_FALSE(ini->has_search_results());
    EXPECT_EQ(ini->get_search_count(), 1);
    ini->search("none", "*", "*", 0);
    // False in the very tick of the search as well, because no item matched.
    EXPECT_FALSE(ini->has_search_results());
    static_frames.update_count = 0;
    GameManager::frame = saved;
}

// ---- shared content --------------------------------------------------------

TEST_F(IniTest, ObjectsOnOneFileShareItsContent)
{
    std::string path = scratch.write("Save.ini", "[slot]\nlevel=3\n");
    INI *a = load(path);
    EXPECT_TRUE(log.contains("Loading " + path + " (Unspecified)\n"));
    log.clear();
    // Letter case and backslashes name the same file.
    INI *b = load(scratch.path() + "\\SAVE.INI");
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(a->data, b->data);
    EXPECT_TRUE(b->shared);
    b->set_string("slot", "level", "4");
    EXPECT_EQ(a->get_string("slot", "level"), "4");
    a->delete_group("slot");
    EXPECT_FALSE(b->has_group("slot"));
    a->set_string("slot", "level", "5");

    // Loading its own file again neither reads nor logs.
    a->load_file(path);
    EXPECT_EQ(a->get_string("slot", "level"), "5");
    EXPECT_EQ(count_of(log.text(), "Loading "), 0);

    // After the cache drop the file is read again.
    a->save_file(false);
    b->save_file(false);
    scratch.write("Save.ini", "[slot]\nlevel=9\n");
    INI::reset_cache(path);
    // Dropping the cache empties the content for every object attached to it, but they stay
    // attached. When a loads the file again, b sees the new text without a load of its own.
    EXPECT_EQ(b->get_group_count(), 0);
    a->load_file(path);
    EXPECT_EQ(count_of(log.text(), "Loading " + path + " (Unspecified)\n"), 1);
    EXPECT_EQ(b->get_string("slot", "level"), "9");

    // A copy onto the loaded file shows the new file at the next load.
    std::string other = scratch.write("other.ini", "[slot]\nlevel=12\n");
    // copy_file drops the cached content of its destination. Without that the load below would
    // find the old content and not read the copy.
    ASSERT_TRUE(File::copy_file(other, path));
    b->load_file(path);
    EXPECT_EQ(a->get_string("slot", "level"), "12");

    // The object's own content goes when it attaches to a file.
    INI *c = make();
    c->set_string("own", "x", "1");
    c->set_auto(false);
    c->load_file(path);
    EXPECT_FALSE(c->has_group("own"));
    EXPECT_EQ(c->get_string("slot", "level"), "12");
}

TEST_F(IniTest, LoadingFiles)
{
    struct {
        const char *what;
        std::string text;
        std::string expected; // as_string of the single group
        const char *log;
    } cases[] = {
        {"plain", "[g]\na=1\n", "[g]\na=1\n\n", ""},
        {"byte-order mark and CR LF", "\xEF\xBB\xBF[g]\r\na=1\r\n", "[g]\na=1\n\n", ""},
        {"UTF-16", std::string("\xFF\xFE[\0g\0]\0\n\0a\0=\0\x31\0", 16), "[g]\na=1\n\n",
         ""},
        {"first value stays", "[g]\na=1\na=2\n", "[g]\na=1\n\n", ""},
        {"bad line", "[g]\na=1\nnonsense\nalso bad\n", "[g]\na=1\n\n",
         "INI load failed (%) with code 3\n"},
    };
    // Numbers the files, so that no row is answered from the cache with the content of another.
    int n = 0;
    for (const auto &c : cases) {
        std::string path = scratch.write("sub/f" + std::to_string(n++) + ".ini", c.text);
        log.clear();
        INI *ini = load(path);
        EXPECT_EQ(ini->as_string(), c.expected) << c.what;
        std::string expected_log = c.log;
        // The percent sign marks where the path goes, which is known only at run time.
        size_t at = expected_log.find('%');
        if (at != std::string::npos)
            expected_log.replace(at, 1, path);
        EXPECT_TRUE(log.contains(expected_log)) << c.what << ": " << log.text();
        EXPECT_FALSE(ini->changed) << c.what;
    }

    // A missing file leaves the content empty and makes its folder; the next
    // load tries again.
    std::string missing = scratch.file("new/folder/missing.ini");
    log.clear();
    INI *ini = load(missing);
    EXPECT_EQ(ini->get_group_count(), 0);
    EXPECT_TRUE(log.contains("Could not load file " + missing));
    struct stat st;
    EXPECT_EQ(stat(scratch.file("new/folder").c_str(), &st), 0);
    scratch.write("new/folder/missing.ini", "[late]\n");
    // Unlike a file that was read, one that could not be opened is not taken as loaded, so the
    // same path is tried again.
    ini->load_file(missing);
    EXPECT_TRUE(ini->has_group("late"));
}

TEST_F(IniTest, GlobalData)
{
    INI *a = make();
    INI *b = make();
    a->set_string("own", "x", "1");
    // Attaching to a named table replaces the object's own content, as attaching to a file does.
    a->set_global_data("shared");
    b->set_global_data("shared");
    EXPECT_FALSE(a->has_group("own"));
    a->set_string("g", "x", "2");
    EXPECT_EQ(b->get_string("g", "x"), "2");
    // The table holds the content both objects work on.
    EXPECT_EQ(a->data, &INI::global_data["shared"]);
    EXPECT_EQ(INI::global_data["shared"]["g"]["x"], "2");
    // Empties the tables but keeps the objects attached to them: a change through b afterwards is
    // again seen by a.
    INI::reset_global_data();
    EXPECT_EQ(a->get_group_count(), 0);
    b->set_string("g", "y", "3");
    EXPECT_EQ(a->get_string("g", "y"), "3");
}

// ---- saves -----------------------------------------------------------------

TEST_F(IniTest, SaveWritesTheLayoutAndKeepsLinks)
{
    std::string target = scratch.write("real.ini", "[old]\n");
    std::string link = scratch.file("link.ini");
    // The save must go to the file behind the link. Replacing the path itself would turn the link
    // into a regular file and leave the target with its old text.
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    INI *ini = load(link);
    ini->reset(false);
    ini->set_string("g", "k", " padded value ");
    ini->save_file(false);
    EXPECT_FALSE(ini->changed);
    // A blank at either end of a value is written as the byte 0x10 and the character's two hex
    // digits, so a space becomes 0x10 "20". The literals are split because \x1020 would be read as
    // one escape.
    const std::string written = "[g]\nk=\x10" "20padded value\x10" "20\n\n";
    EXPECT_EQ(read_whole_file(target), written);
    struct stat st;
    // lstat looks at the link itself, where stat would follow it and report the target.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(list_all(scratch.path()),
              (std::vector<std::string>{"link.ini", "real.ini"}));

    // Saving elsewhere renames the object's file and makes its folder.
    std::string moved = scratch.file("deeper/moved.ini");
    // The object takes on the new name, so later saves go there too.
    ini->save_file(moved, false);
    EXPECT_EQ(ini->filename, moved);
    EXPECT_EQ(read_whole_file(moved), written);
    EXPECT_TRUE(log.contains("Saving: " + moved + "\n"));

    // Blanks around a value survive the round trip.
    INI::reset_cache(moved);
    INI *back = load(moved);
    EXPECT_EQ(back->get_string("g", "k"), " padded value ");
}

TEST_F(IniTest, ReloadAfterRestartGivesTheSameContent)
{
    std::string path = scratch.file("world.ini");
    INI *ini = load(path);
    // The values hold an equals sign, a semicolon and letters outside ASCII, none of which may end
    // a value or split an item.
    for (int g = 0; g < 20; g++)
        for (int i = 0; i < 30; i++)
            ini->set_string("level" + std::to_string(g), "item" + std::to_string(i),
                            "v=" + std::to_string(g * i) + ";x ünï");
    // Adding an item and deleting it leaves a group without items, which has to survive as a bare
    // group line. An empty item name and one with a colon are the other forms that could get lost.
    ini->set_string("empty group", "gone", "");
    ini->delete_item("empty group", "gone");
    ini->set_string("g", "", "empty name");
    ini->set_string("g", "a:b", "c");
    // A copy, not a reference: the map behind data is dropped from the cache before the
    // comparison.
    SectionMap before = *ini->data;
    ini->save_file(false);
    destroy(ini);

    // Together with destroying the object this stands for a restart: what is loaded next can only
    // come from the file.
    INI::reset_cache(path);
    INI *again = load(path);
    EXPECT_TRUE(*again->data == before);
}

// What a player types (a level's name, an author, a search) is stored as
// one value and must come back as typed, after a restart and to any reader
// of the format; a value the plain layout keeps is written exactly as
// before.
TEST_F(IniTest, TypedValuesComeBackAsTypedAndPlainOnesAreWrittenAsBefore)
{
    // Escapes are needed for whitespace at either end, for a semicolon that follows whitespace,
    // for a line break, and for the byte 0x10 itself. The last keeps the escape unambiguous: a
    // typed 0x10 followed by "20Ann" would otherwise come back as " Ann". A semicolon without
    // whitespace before it, as in "v;w", stays plain.
    struct Case {
        std::string value;
        // The whole file when the value needs no escape; empty otherwise.
        std::string plain_file;
    } cases[] = {
        {"Hard ; really", ""},
        {" Ann ", ""},
        {"  two leading", ""},
        {"trailing\t", ""},
        {" ", ""},
        {"\v\f", ""},
        {" ; ", ""},
        {"x\t;y", ""},
        {"end ;", ""},
        {"a\n;b", ""},
        {"\x10", ""},
        {"\x10" "20Ann", ""},
        {"\x10" "3B", ""},
        {";at start", "[g]\nk=;at start\n\n"},
        {"a=b=c", "[g]\nk=a=b=c\n\n"},
        {"\"quoted\" and 'single'", "[g]\nk=\"quoted\" and 'single'\n\n"},
        {"back\\slash\\", "[g]\nk=back\\slash\\\n\n"},
        {"", "[g]\nk=\n\n"},
        {"caf\xC3\xA9 \xE2\x80\x94", "[g]\nk=caf\xC3\xA9 \xE2\x80\x94\n\n"},
        {"v;w", "[g]\nk=v;w\n\n"},
        {"in  the middle", "[g]\nk=in  the middle\n\n"},
        {"#not a comment", "[g]\nk=#not a comment\n\n"},
        {"[not a group]", "[g]\nk=[not a group]\n\n"},
        {"x:y", "[g]\nk=x:y\n\n"},
    };
    int n = 0;
    for (const Case &c : cases) {
        // PrintToString shows control characters as escapes, so the failing value can be told from
        // its neighbours.
        SCOPED_TRACE(testing::PrintToString(c.value));
        const std::string path = scratch.file("typed" + std::to_string(n++) + ".ini");
        INI *ini = load(path);
        ini->set_string("g", "k", c.value);
        ini->save_file(false);
        destroy(ini);
        const std::string bytes = read_whole_file(path);
        if (!c.plain_file.empty())
            EXPECT_EQ(bytes, c.plain_file) << "written raw, as before";
        else
            EXPECT_NE(bytes, "[g]\nk=" + c.value + "\n\n") << "escaped";
        EXPECT_EQ(inireader::value(bytes, "g", "k"), c.value) << "to the format's reader";
        // One group here and one item below: a line break inside a value must not spill over into
        // a group or item of its own.
        EXPECT_EQ(inireader::read(bytes).size(), 1u);
        INI::reset_cache(path);
        INI *back = load(path);
        EXPECT_EQ(back->get_string("g", "k"), c.value) << "after a restart";
        EXPECT_EQ(back->data->at("g").size(), 1u);
    }
}

TEST_F(IniTest, PackedAndEncipheredFilesRoundTrip)
{
    // Covers each coding alone and both together, because the order in which they are applied
    // matters only when both are on.
    struct {
        const char *what;
        bool compression;
        const char *key;
    } cases[] = {
        {"packed", true, ""},
        {"enciphered", false, "Key"},
        {"both", true, "a much longer secret key"},
    };
    const std::string body_text = "[g]\nk=v\n\n";
    int n = 0;
    for (const auto &c : cases) {
        std::string path = scratch.file("coded" + std::to_string(n++) + ".ini");
        INI *ini = make();
        // Compression and key come before load_file, since they decide how the file's bytes are
        // read as well as how they are written.
        ini->set_compression(c.compression);
        ini->set_encryption_key(c.key);
        ini->load_file(path);
        ini->set_string("g", "k", "v");
        ini->save_file(false);

        std::string file = read_whole_file(path);
        // Builds the expected bytes with the codec's own functions in the order a save uses:
        // encipher the text first, then pack the result. A reader has to undo them in reverse.
        std::string expected = body_text;
        encrypt_ini_data(expected, c.key);
        if (c.compression) {
            std::string packed;
            pack_huffman(expected, packed);
            expected = packed;
        }
        EXPECT_EQ(file, expected) << c.what;
        EXPECT_EQ(file.find("k=v"), std::string::npos) << c.what;

        INI::reset_cache(path);
        INI *reader = make();
        reader->set_compression(c.compression);
        reader->set_encryption_key(c.key);
        reader->load_file(path);
        EXPECT_EQ(reader->as_string(), body_text) << c.what;
    }

    // With compression on, a plain file is read as text.
    std::string plain = scratch.write("plain.ini", "[p]\nq=1\n");
    INI *ini = make();
    ini->set_compression(true);
    ini->load_file(plain);
    EXPECT_EQ(ini->get_string("p", "q"), "1");
}

TEST_F(IniTest, DeferredSavesEvery45thCall)
{
    std::string path = scratch.file("settings.ini");
    INI *ini = load(path);
    align_passes();
    // Ten changes with one call after each. Only the first change queues the object, and later
    // ones do not restart the period, so the pass comes after 45 - 10 = 35 further calls and
    // writes the last value, 9, in a single save.
    for (int i = 0; i < 10; i++) {
        ini->set_value_int("settings", "v", i);
        INI::perform_deferred_saves();
    }
    EXPECT_EQ(calls_until_saved(path, 100), 45 - 10);
    EXPECT_EQ(saves(path), 1);
    EXPECT_EQ(read_whole_file(path), "[settings]\nv=9\n\n");
    EXPECT_FALSE(ini->changed);

    // A change just after a pass is written 45 calls later.
    ini->set_value_int("settings", "v", 10);
    EXPECT_EQ(calls_until_saved(path, 100), 45);
    // A whole period without a change writes nothing.
    EXPECT_EQ(calls_until_saved(path, 45), 0);
    EXPECT_EQ(saves(path), 2);

    // Changed, then moved to another file: written at the load, skipped by
    // the pass.
    ini->set_value_int("settings", "v", 11);
    std::string other = scratch.file("other.ini");
    // Attaching to another file first saves the pending change to the old one. The queue entry
    // remains, but the pass finds nothing left to write, for neither path.
    ini->load_file(other);
    EXPECT_EQ(saves(path), 3);
    EXPECT_EQ(read_whole_file(path), "[settings]\nv=11\n\n");
    EXPECT_EQ(calls_until_saved(path, 45), 0);
    EXPECT_EQ(count_of(log.text(), "Saving: "), 3);

    // Saved and changed again within one period: queued once.
    ini->set_string("g", "a", "1");
    ini->save_file(false);
    ini->set_string("g", "a", "2");
    EXPECT_EQ(INI::get_deferred_save_count(), 1);
    EXPECT_EQ(calls_until_saved(other, 45), 45);
    EXPECT_EQ(read_whole_file(other), "[g]\na=2\n\n");
}

TEST_F(IniTest, AutoSaveOffAndReadOnly)
{
    std::string path = scratch.write("ro.ini", "[g]\na=1\n");
    INI *manual = load(scratch.write("manual.ini", "[g]\na=1\n"));
    manual->set_auto(false);
    manual->set_string("g", "a", "2");
    EXPECT_EQ(INI::get_deferred_save_count(), 0);
    // 90 calls are two full periods, so at least one pass has had its chance. Destroying the
    // object does not write it either.
    EXPECT_EQ(calls_until_saved(manual->filename, 90), 0);
    destroy(manual);
    EXPECT_EQ(read_whole_file(scratch.file("manual.ini")), "[g]\na=1\n");

    INI *ro = make();
    // The second argument loads the file read-only. A change still marks the object and queues it,
    // but the pass drops it without writing, so the object stays changed.
    ro->load_file(path, true);
    ro->set_string("g", "a", "2");
    EXPECT_EQ(calls_until_saved(path, 45), 0);
    EXPECT_TRUE(ro->changed);
    // Not queued again.
    ro->set_string("g", "a", "3");
    EXPECT_EQ(INI::get_deferred_save_count(), 0);
    destroy(ro);
    EXPECT_EQ(read_whole_file(path), "[g]\na=1\n");
    EXPECT_FALSE(log.contains("Saving: "));

    // A forced save writes it.
    INI *forced = make();
    forced->load_file(path, true);
    forced->set_string("g", "a", "4");
    // The true overrides read-only, which neither the deferred pass nor destruction does.
    forced->save_file(true);
    EXPECT_EQ(read_whole_file(path), "[g]\na=4\n\n");
    EXPECT_FALSE(log.contains("Autoload"));
    // The second argument asks for automatic loading, which is answered with a log line.
    forced->set_auto(true, true);
    EXPECT_TRUE(log.contains("Autoload not supported\n"));
}

// Changed while it could not be saved, the object must not stay changed
// and out of the queue: every later change is written by the next pass.
TEST_F(IniTest, ChangesMadeWhileUnsavableDoNotBlockLaterSaves)
{
    struct {
        const char *what;
        // Makes a change that cannot be saved. Neither lambda captures anything, so both convert
        // to a plain function pointer and fit in the table.
        void (*before)(INI *, const std::string &other);
    } cases[] = {
        {"changed with no file yet, then loaded",
         [](INI *ini, const std::string &) { ini->set_string("own", "x", "1"); }},
        {"changed read-only, then another file loaded",
         [](INI *ini, const std::string &other) {
             ini->load_file(other, true);
             ini->set_string("ro", "x", "1");
         }},
    };
    int n = 0;
    for (const auto &c : cases) {
        std::string other = scratch.write("ro" + std::to_string(n) + ".ini", "[ro]\nx=0\n");
        std::string path = scratch.file("later" + std::to_string(n++) + ".ini");
        INI *ini = make();
        align_passes();
        c.before(ini, other);
        // The pass cannot write it.
        EXPECT_EQ(calls_until_saved(ini->filename, 45), 0) << c.what;
        // Attaching to the new file has to clear the changed flag left over from before. A change
        // is queued when the object goes from unchanged to changed, so a stale flag would keep the
        // next one out of the queue.
        ini->load_file(path);
        EXPECT_FALSE(ini->changed) << c.what;
        ini->set_string("g", "a", "1");
        EXPECT_EQ(INI::get_deferred_save_count(), 1) << c.what;
        // Exactly 45, because the fruitless run above was one full period after align_passes().
        EXPECT_EQ(calls_until_saved(path, 45), 45) << c.what;
        EXPECT_EQ(read_whole_file(path), "[g]\na=1\n\n") << c.what;
        EXPECT_EQ(read_whole_file(other), "[ro]\nx=0\n") << c.what;
        destroy(ini);
        // The cached content of the read-only file still holds the change that was not written;
        // dropping it keeps it from later loads.
        INI::reset_cache(other);
    }

    // Changed with auto-save off, then turned on: queued at once.
    std::string path = scratch.file("manual.ini");
    INI *ini = load(path);
    ini->set_auto(false);
    ini->set_string("g", "a", "1");
    EXPECT_EQ(INI::get_deferred_save_count(), 0);
    // Turning auto-save on queues the change that is already waiting. Without that, the object
    // would be changed but not queued, and the next change would not queue it either.
    ini->set_auto(true);
    EXPECT_EQ(INI::get_deferred_save_count(), 1);
    ini->set_string("g", "a", "2");
    EXPECT_EQ(calls_until_saved(path, 45), 45);
    EXPECT_EQ(read_whole_file(path), "[g]\na=2\n\n");
}

TEST_F(IniTest, SavePendingWritesEverythingNow)
{
    // Puts the next pass 45 calls away, so the single call below cannot write anything and the two
    // saves in the log are the work of save_pending().
    align_passes();
    INI *first = load(scratch.file("first.ini"));
    INI *second = load(scratch.file("second.ini"));
    INI *ro = make();
    ro->load_file(scratch.write("ro.ini", "[g]\na=0\n"), true);
    first->set_string("g", "a", "1");
    second->set_string("g", "b", "2");
    ro->set_string("g", "a", "3");
    INI::perform_deferred_saves();
    log.clear();
    INI::save_pending();
    // The files are written in the order in which their objects were queued, and the read-only one
    // is passed over. Its entry still leaves the queue, as the count of 0 shows.
    EXPECT_EQ(log.text(), "Saving: " + first->filename + "\nSaving: " + second->filename +
                              "\n");
    EXPECT_EQ(read_whole_file(first->filename), "[g]\na=1\n\n");
    EXPECT_EQ(read_whole_file(second->filename), "[g]\nb=2\n\n");
    EXPECT_EQ(read_whole_file(ro->filename), "[g]\na=0\n");
    EXPECT_EQ(INI::get_deferred_save_count(), 0);
    EXPECT_EQ(calls_until_saved(first->filename, 45), 0);
}

TEST_F(IniTest, DestructionSavesAndLeavesTheQueue)
{
    std::string path = scratch.file("log.ini");
    INI *ini = load(path);
    ini->set_string("g", "a", "1");
    EXPECT_EQ(INI::get_deferred_save_count(), 1);
    // Destruction writes the change and removes the queue entry. An entry left behind would point
    // at a freed object when the 45 calls below reach a pass.
    destroy(ini);
    EXPECT_EQ(INI::get_deferred_save_count(), 0);
    EXPECT_EQ(read_whole_file(path), "[g]\na=1\n\n");
    for (int i = 0; i < 45; i++)
        INI::perform_deferred_saves();
    EXPECT_EQ(saves(path), 1);
    // The content stays in the cache for later loads.
    log.clear();
    INI *again = load(path);
    // No Loading line: the content outlives the last object that used it, and the cache answers
    // the load.
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(again->get_string("g", "a"), "1");
}

TEST_F(IniTest, FullQueueSavesAtOnce)
{
    align_passes();
    std::vector<INI *> many;
    // Eight more objects than the queue has places. Those from 0 to 31 are queued; 32 to 39 find
    // it full and are written at the moment they change.
    for (int i = 0; i < 40; i++) {
        INI *ini = load(scratch.file("f" + std::to_string(i) + ".ini"));
        ini->set_string("g", "i", std::to_string(i));
        many.push_back(ini);
        EXPECT_LE(INI::get_deferred_save_count(), 32);
    }
    EXPECT_EQ(INI::get_deferred_save_count(), 32);
    // The ones beyond the queue were written at their change.
    for (int i = 0; i < 40; i++)
        EXPECT_EQ(saves(many[i]->filename), i < 32 ? 0 : 1) << i;
    // An entry the pass would skip makes room.
    many[0]->save_file(false);
    INI *late = load(scratch.file("late.ini"));
    late->set_string("g", "x", "1");
    EXPECT_EQ(saves(late->filename), 0);
    EXPECT_EQ(INI::get_deferred_save_count(), 32);

    while (INI::get_deferred_save_count() != 0)
        INI::perform_deferred_saves();
    for (int i = 0; i < 40; i++) {
        // Once each, whichever way it went: the first by hand, the rest of the first 32 by the
        // pass, and the others when they changed.
        EXPECT_EQ(saves(many[i]->filename), 1) << i;
        EXPECT_FALSE(many[i]->changed);
    }
    EXPECT_EQ(saves(late->filename), 1);
}

// ---- failed writes ---------------------------------------------------------

TEST_F(IniTest, FailedWriteKeepsTheOldFileAndTriesAgain)
{
    struct {
        const char *what;
        bool compression;
        const char *message;
    } cases[] = {
        {"plain", false, "Could not save INI file: "},
        {"packed", true, "Could not open Huffman file "},
    };
    int n = 0;
    for (const auto &c : cases) {
        std::string path = scratch.file("save" + std::to_string(n++) + ".ini");
        INI *ini = make();
        ini->set_compression(c.compression);
        ini->load_file(path);
        ini->set_string("slot", "level", "1");
        ini->save_file(false);
        std::string old = read_whole_file(path);
        ASSERT_FALSE(old.empty());

        align_passes();
        ini->set_string("slot", "level", "2");
        // Makes the new content longer than the limit even when packed, so the write fails in both
        // rows.
        ini->set_string("slot", "more", std::string(200, 'x'));
        // Held by pointer so that it can be lifted in mid-test. It comes after the first save and
        // after align_passes(), both of which need working writes.
        auto limit = std::make_unique<FileSizeLimit>(8);
        // The call returns 45 although the write fails, since the Saving line is logged for the
        // attempt. The message below and the unchanged file show the failure.
        EXPECT_EQ(calls_until_saved(path, 45), 45) << c.what;
        EXPECT_TRUE(log.contains(c.message + path + "\n")) << c.what;
        EXPECT_EQ(read_whole_file(path), old) << c.what;
        EXPECT_TRUE(ini->changed) << c.what;
        // The failed object goes back into the queue with its flag still set, which is what lets
        // the next pass try again without a further change.
        EXPECT_EQ(INI::get_deferred_save_count(), 1) << c.what;
        // No temporary is left behind.
        std::vector<std::string> names = list_all(scratch.path());
        // The name of a temporary would begin with a dot, which is why list_all() includes hidden
        // entries.
        EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                [](const std::string &s) { return s[0] == '.'; }),
                  0)
            << c.what;

        // The next pass, with room again, writes the changes.
        limit.reset();
        EXPECT_EQ(calls_until_saved(path, 45), 45) << c.what;
        EXPECT_FALSE(ini->changed) << c.what;
        INI::reset_cache(path);
        INI *reader = make();
        reader->set_compression(c.compression);
        reader->load_file(path);
        EXPECT_EQ(reader->get_string("slot", "level"), "2") << c.what;
        EXPECT_EQ(reader->get_string("slot", "more").size(), 200u) << c.what;
    }
}

// In the main loop's tick the queue's files are replaced beside the draw
// and the wait: when the tick ends each is on disk, read back here as
// bytes, or its write failed and the object is changed and queued again,
// as after a failed write of its own.
TEST_F(IniTest, WritesOfTheMainLoopsTickAreDoneWhenTheTickEnds)
{
    // The order matters: the first round leaves room.ini behind, and the second expects to find
    // that file alone in the folder.
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing" : "written");
        const std::string path = scratch.file(fails ? "full.ini" : "room.ini");
        INI *ini = load(path);
        align_passes();
        ini->set_string("slot", "level", std::string(40, '2'));
        auto limit = fails ? std::make_unique<FileSizeLimit>(8) : nullptr;
        // Between begin_tick() and end_tick() the pass may leave file writes running. The outcome
        // is therefore examined only after end_tick(), and the limit stays in force until then so
        // that it covers the whole write.
        INI::begin_tick();
        EXPECT_EQ(calls_until_saved(path, 45), 45);
        INI::end_tick();
        limit.reset();
        if (!fails) {
            EXPECT_EQ(read_whole_file(path), "[slot]\nlevel=" + std::string(40, '2') + "\n\n");
            EXPECT_FALSE(ini->changed);
            EXPECT_EQ(INI::get_deferred_save_count(), 0);
        } else {
            EXPECT_TRUE(log.contains("Could not save INI file: " + path + "\n"));
            EXPECT_TRUE(list_all(scratch.path()) == std::vector<std::string>{"room.ini"})
                << "no file, no temporary";
            // The failure is known only when the tick ends, so that is when the object is marked
            // and queued again.
            EXPECT_TRUE(ini->changed);
            EXPECT_EQ(INI::get_deferred_save_count(), 1);
        }
    }
}

TEST_F(IniTest, FailedWriteAtLoadOrDestructionStaysPendingForItsFile)
{
    std::string first = scratch.write("first.ini", "[g]\na=old\n");
    std::string second = scratch.write("second.ini", "[h]\nb=1\n");
    INI *ini = load(first);
    ini->set_string("g", "a", "new");
    // With a limit of 0 no byte can be written. It is set after the two files have been prepared.
    auto limit = std::make_unique<FileSizeLimit>(0);
    // The load first tries to save the old file's change. When that fails, the object moves on and
    // the change is kept as a pending write under the first file's name. It no longer belongs to
    // the object, whose flag now speaks for the second file.
    ini->load_file(second);
    EXPECT_TRUE(log.contains("Could not save INI file: " + first + "\n"));
    EXPECT_EQ(read_whole_file(first), "[g]\na=old\n");
    EXPECT_EQ(ini->get_string("h", "b"), "1");
    EXPECT_FALSE(ini->changed) << "unchanged on the new file";
    EXPECT_EQ(INI::get_pending_write_count(), 1);
    // A change to the new file queues it again.
    ini->set_string("h", "b", "2");
    EXPECT_TRUE(ini->changed);
    log.clear();
    // Destruction fails to write as well. The object leaves the queue, and its change joins the
    // pending writes, which outlive the objects that made them.
    destroy(ini);
    EXPECT_TRUE(log.contains("Could not save INI file: " + second + "\n"));
    EXPECT_EQ(INI::get_deferred_save_count(), 0);
    EXPECT_EQ(INI::get_pending_write_count(), 2);
    // A pass while nothing can be written keeps both.
    EXPECT_NE(calls_until_saved(first, 45), 0);
    EXPECT_EQ(read_whole_file(first), "[g]\na=old\n");
    EXPECT_EQ(INI::get_pending_write_count(), 2);

    // With room again the next pass writes each file's own changes.
    limit.reset();
    EXPECT_EQ(calls_until_saved(first, 45), 45);
    EXPECT_EQ(read_whole_file(first), "[g]\na=new\n\n");
    EXPECT_EQ(read_whole_file(second), "[h]\nb=2\n\n");
    EXPECT_EQ(INI::get_pending_write_count(), 0);
    EXPECT_EQ(calls_until_saved(first, 45), 0) << "written once";
}

TEST_F(IniTest, ChangesLeftOnAFullDiskReachItOnceThereIsRoom)
{
    SmallDisk disk(256);
    if (!disk.mounted())
        SKIP_OR_FAIL_WHEN_MISSING("mounting a tmpfs needs root");
    const std::string slot = disk.file("0tu.vo"), global = disk.file("tu.vo");
    // Both files have to exist with their old content before the disk is filled, so that a failed
    // save has something to preserve.
    File::replace_file(slot, "[tuvo]\n0level=3\n");
    File::replace_file(global, "[tuvo]\nlastslot=0\n");
    const std::string old_slot = read_whole_file(slot);

    // The switch to the global file cannot write the slot's win.
    INI *ini = load(slot);
    ini->set_string("tuvo", "1level", "3");
    disk.fill();
    // The save of the slot fails for want of space, but the switch goes through, so the change to
    // lastslot below belongs to the global file alone.
    ini->load_file(global);
    EXPECT_TRUE(log.contains("Could not save INI file: " + slot + "\n"));
    ini->set_string("tuvo", "lastslot", "1");
    // Another object's change at exit fails too.
    INI *other = load(disk.file("settings.ini"));
    other->set_string("audio", "music", "80");
    destroy(other);
    // Tried with the disk still full, so nothing may reach the files: the old ones keep their
    // text, and settings.ini, which did not exist, must not appear in part.
    INI::save_pending();
    EXPECT_EQ(read_whole_file(slot), old_slot) << "the old file stays whole";
    EXPECT_EQ(read_whole_file(global), "[tuvo]\nlastslot=0\n");
    EXPECT_FALSE(File::file_exists(disk.file("settings.ini")));

    disk.make_room();
    INI::save_pending();
    // The cached contents already hold the changes, so they are dropped to make the reader show
    // what is really on the disk.
    INI::reset_cache(slot);
    INI::reset_cache(global);
    INI::reset_cache(disk.file("settings.ini"));
    INI *reader = load(slot);
    EXPECT_EQ(reader->get_string("tuvo", "1level"), "3");
    EXPECT_EQ(reader->get_string("tuvo", "0level"), "3");
    reader->load_file(global);
    EXPECT_EQ(reader->get_string("tuvo", "lastslot"), "1");
    reader->load_file(disk.file("settings.ini"));
    EXPECT_EQ(reader->get_string("audio", "music"), "80");
    EXPECT_EQ(INI::get_pending_write_count(), 0);
    // The disk is a local and goes when the test body ends, before TearDown. Objects attached to
    // its files are therefore deallocated here, while it still exists.
    destroy(ini);
    destroy(reader);
}

TEST_F(IniTest, AFileThatDidNotReadCleanlyIsCopiedAsideBeforeItIsReplaced)
{
    // The first line lacks its closing bracket, so it opens no group and kept=1 has none to belong
    // to. Both lines are skipped, and a plain save would lose them.
    const std::string bytes = "[g\nkept=1\n[h]\nb=2\n";
    const std::string path = scratch.write("slot.ini", bytes);
    // This name is already in use, so the copy has to take the next number and leave the existing
    // file alone.
    scratch.write("slot.ini.damaged-1", "taken");
    INI *ini = load(path);
    EXPECT_TRUE(ini->file_damaged());
    EXPECT_TRUE(log.contains("INI " + path + ": skipped line 1 (not a group or item line): [g\n"));
    EXPECT_TRUE(log.contains("INI " + path + ": skipped line 2 (above the first group): kept=1\n"));
    EXPECT_EQ(read_whole_file(path), bytes) << "reading changes nothing";

    // A copy that cannot be made keeps the file and the change pending.
    ini->set_string("h", "b", "3");
    {
        // Too small for the copy. Since the copy comes before the replacement, the damaged file is
        // left as it was, and the change stays with the object for the next try.
        FileSizeLimit limit(4);
        ini->save_file(false);
    }
    EXPECT_EQ(read_whole_file(path), bytes);
    EXPECT_TRUE(log.contains("Could not keep a copy of damaged INI file " + path + "\n"));
    EXPECT_TRUE(ini->changed);

    ini->save_file(false);
    EXPECT_EQ(read_whole_file(scratch.file("slot.ini.damaged-2")), bytes);
    EXPECT_EQ(read_whole_file(scratch.file("slot.ini.damaged-1")), "taken");
    EXPECT_TRUE(log.contains("INI " + path + " did not read cleanly; kept it as " + path +
                             ".damaged-2\n"));
    // The new file holds only what could be read, with the change. The skipped lines survive in
    // the copy.
    EXPECT_EQ(read_whole_file(path), "[h]\nb=3\n\n");
    // Only the first write keeps a copy.
    ini->set_string("h", "b", "4");
    ini->save_file(false);
    EXPECT_FALSE(File::file_exists(scratch.file("slot.ini.damaged-3")));

    // Hundreds of bad lines: each is logged up to a bound, then counted.
    std::string noise;
    for (int i = 0; i < 100; i++)
        noise += "bad line " + std::to_string(i) + "\n";
    const std::string many = scratch.write("many.ini", noise + "\x01\xff\n");
    log.clear();
    INI *reader = load(many);
    EXPECT_TRUE(log.contains(": skipped line 16 (above the first group): bad line 15\n"));
    EXPECT_FALSE(log.contains(": skipped line 17 "));
    EXPECT_TRUE(log.contains("INI " + many + ": 85 more lines skipped\n"));
    EXPECT_TRUE(reader->file_damaged());
    // A clean file is not damaged, nor an empty one.
    reader->load_file(scratch.write("clean.ini", "[g]\na=1\n"));
    EXPECT_FALSE(reader->file_damaged());
    reader->load_file(scratch.write("empty.ini", ""));
    EXPECT_FALSE(reader->file_damaged());
}

// Asked, the copy is made at once (a word to the player that it was kept is
// then true), once: the first write makes none, and the same bytes read
// again later are their own copy already.
TEST_F(IniTest, ADamagedFilesCopyIsMadeWhenAskedAndOnlyOnce)
{
    const std::string bytes = "[g\n[h]\nb=2\n";
    const std::string path = scratch.write("asked.ini", bytes);
    INI *ini = load(path);
    ASSERT_TRUE(ini->file_damaged());
    {
        // A failed copy is reported as false and not remembered as made, so asking again once the
        // limit is lifted makes it.
        FileSizeLimit limit(4);
        EXPECT_FALSE(ini->keep_damaged_copy());
    }
    EXPECT_TRUE(ini->keep_damaged_copy());
    EXPECT_EQ(read_whole_file(path + ".damaged-1"), bytes);
    // Asking again is still answered with true, but no second copy is made.
    EXPECT_TRUE(ini->keep_damaged_copy());
    ini->set_string("h", "b", "3");
    ini->save_file(false);
    EXPECT_EQ(read_whole_file(path), "[h]\nb=3\n\n");

    // Puts the same damaged bytes back. After the cache drop they are read as a new damage, and
    // the copy is then found by its content: damaged-1 already holds these bytes, so no new number
    // is used.
    scratch.write("asked.ini", bytes);
    INI::reset_cache(path);
    ini->load_file(path);
    ASSERT_TRUE(ini->file_damaged());
    EXPECT_TRUE(ini->keep_damaged_copy());
    EXPECT_TRUE(log.contains(path + ".damaged-1 holds it already"));
    // Covers both occasions on which a second copy could have been made, the first write and the
    // repeated read.
    for (const char *n : {".damaged-2", ".damaged-3"})
        EXPECT_FALSE(File::file_exists(path + n)) << n;
    destroy(ini);
}

TEST_F(IniTest, ReplacedOrDeletedFileIsNotOverwrittenByPendingChanges)
{
    std::string path = scratch.write("save.ini", "[g]\na=old\n");
    std::string other = scratch.write("slot.ini", "[g]\na=copied\n");
    INI *ini = load(path);
    // A second object on the same content. It stays attached when the first one is destroyed and
    // is used for the loads after each replacement.
    INI *reader = load(path);
    ini->set_string("g", "a", "pending");
    // Replacing the file through File discards the change waiting for it, for all objects on that
    // content. Otherwise the next pass would write the old state over the copy.
    ASSERT_TRUE(File::copy_file(other, path));
    EXPECT_FALSE(ini->changed);
    EXPECT_EQ(calls_until_saved(path, 45), 0);
    EXPECT_EQ(read_whole_file(path), "[g]\na=copied\n");
    reader->load_file(path);
    EXPECT_EQ(ini->get_string("g", "a"), "copied");

    ini->set_string("g", "a", "pending again");
    // Deleting works the same way: neither the destruction of the changed object nor a later pass
    // may bring the file back.
    File::delete_file(path);
    destroy(ini);
    EXPECT_EQ(calls_until_saved(path, 45), 0);
    EXPECT_EQ(access(path.c_str(), F_OK), -1);

    // A change made after the drop is saved as usual.
    reader->load_file(path);
    reader->set_string("g", "b", "new");
    EXPECT_EQ(calls_until_saved(path, 45), 45);
    // Only the new item is written. The value of a that was pending at the deletion went with the
    // old content.
    EXPECT_EQ(read_whole_file(path), "[g]\nb=new\n\n");
}

namespace
{

// True while the process holds an unnamed temporary (O_TMPFILE) in the
// folder open: the kernel names it "#<inode> (deleted)".
bool writing_temporary(pid_t pid, const std::string &folder)
{
    std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR *d = opendir(fds.c_str());
    // The process may be gone, or its entry may not be readable; either counts as not writing.
    if (d == nullptr)
        return false;
    bool found = false;
    while (dirent *e = readdir(d)) {
        char target[4096];
        // The entries are symbolic links to what is open; "." and ".." are not, so readlink fails
        // on them and they are passed over. It adds no terminating zero, hence the string is built
        // from the returned length.
        ssize_t n = readlink((fds + "/" + e->d_name).c_str(), target, sizeof target - 1);
        // rfind with position 0 tests for a prefix only, so a folder whose path merely contains
        // this one does not count.
        if (n > 0 && std::string(target, size_t(n)).rfind(folder + "/#", 0) == 0)
            found = true;
    }
    closedir(d);
    return found;
}

} // namespace

TEST_F(IniTest, SaveKilledMidWriteLeavesAWholeFileAndNoTemporary)
{
    std::string path = scratch.write("big.ini", "[g]\na=old\n");
    pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        // The child creates its object directly and does not leave the loop below, so it reaches
        // neither TearDown nor the rest of the test run.
        INI *ini = INI::create(0, 0, 72);
        ini->load_file(path);
        // Makes the file several megabytes long, so that a write lasts long enough for the parent
        // to catch it in progress.
        for (int i = 0; i < 100000; i++)
            ini->set_string("g", "k" + std::to_string(i), std::string(40, 'v'));
        for (;;)
            ini->save_file(false);
    }
    // Killed while it writes its temporary.
    bool seen = false;
    // Waits at least 50000 times 200 microseconds, which is 10 seconds, before giving up.
    for (int i = 0; i < 50000 && !seen; i++) {
        seen = writing_temporary(pid, scratch.path());
        if (!seen)
            usleep(200);
    }
    kill(pid, SIGKILL);
    int status;
    // Collects the child, after which its descriptors are closed. An unnamed temporary disappears
    // with its last descriptor, so the folder can now be examined.
    waitpid(pid, &status, 0);
    // Asserted only after the kill: leaving the function earlier would keep the child saving
    // forever.
    ASSERT_TRUE(seen);
    // The old file, or a whole one of an earlier save when the wait missed
    // the first; the half-written temporary went with the process.
    EXPECT_EQ(list_all(scratch.path()), (std::vector<std::string>{"big.ini"}));
    if (read_whole_file(path) != "[g]\na=old\n") {
        INI *reader = load(path);
        // The 100000 items the child added and the a from the original file. Any smaller count
        // would mean that a partly written file had taken the place of the old one.
        EXPECT_EQ(reader->get_item_count("g"), 100001);
        EXPECT_FALSE(log.contains("INI load failed"));
        INI::reset_cache(path);
    }

    // A save after the interrupted one must work normally, with nothing left in the folder that
    // stands in its way.
    INI *ini = load(path);
    ini->set_string("g", "a", "after");
    ini->save_file(false);
    EXPECT_NE(read_whole_file(path).find("a=after\n"), std::string::npos);
    EXPECT_EQ(list_all(scratch.path()), (std::vector<std::string>{"big.ini"}));
}
