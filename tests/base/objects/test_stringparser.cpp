// The string parser: splitting tables (runs of delimiters, delimiters at the
// ends, overlapping and empty delimiters), the kept split, and the element
// and text operations.
#include "objects/stringparser.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Texts = std::vector<std::string>;

// Runs the string parser through small tables and single calls, with a new parser taken from its
// pool for each test and given back afterwards. Delimiters are added first, then the text is set,
// and elements() reads the result back with indexes that start at 1. The split is made at the
// first query after set() and then kept, so the order of add_delimiter(), set() and the queries
// decides what a test sees.
class ParserTest : public ::testing::Test
{
protected:
    StringParser *parser = nullptr;

    void SetUp() override
    {
        parser = new (StringParser::pool.alloc()) StringParser(0, 0, 7);
    }
    void TearDown() override { parser->dealloc(); }

    Texts elements()
    {
        Texts out;
        for (int i = 1; i <= parser->get_count(); i++)
            out.push_back(parser->get_element(i));
        return out;
    }
};

TEST_F(ParserTest, SplitsAtDelimitersIntoNonEmptyElements)
{
    // With "--" as delimiter, "a---b" gives "a", then the first two dashes are consumed and the
    // third starts the next element, "-b".
    struct Case {
        Texts delimiters;
        std::string text;
        Texts elements;
    } cases[] = {
        {{","}, "a,b,,c,", {"a", "b", "c"}},
        {{","}, ",,,", {}},
        {{","}, "abc", {"abc"}},
        {{","}, "", {}},
        {{","}, ",", {}},
        {{","}, ",a", {"a"}},
        {{" -"}, "x -y - z", {"x", "y", " z"}},
        {{" -"}, " - -", {}},
        {{" -"}, "a -", {"a"}},
        {{"="}, "key=value=more", {"key", "value", "more"}},
        // Delimiters are tried in order at each position, the first that matches wins.
        {{"a", "ab"}, "xabyab", {"x", "by", "b"}},
        {{"ab", "a"}, "xabyab", {"x", "y"}},
        {{"--"}, "a---b", {"a", "-b"}},
        {{",", ";"}, "a;b,c;;d", {"a", "b", "c", "d"}},
        {{"\xC3\xA9"},
         "a\xC3\xA9"
         "b",
         {"a", "b"}},
        // A delimiter longer than what is left does not match.
        {{"abc"}, "xab", {"xab"}},
        {{}, "a,b", {"a,b"}},
        // An empty delimiter never matches; the others still do.
        {{"", ","}, "a,b", {"a", "b"}},
        {{""}, "ab", {"ab"}},
        {{","}, std::string("a\0,b", 4), {std::string("a\0", 2), "b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        // One parser serves the whole table, so the delimiters of the row before have to go first.
        parser->reset_delimiters();
        for (const std::string &d : c.delimiters)
            parser->add_delimiter(d);
        parser->set(c.text);
        EXPECT_EQ(elements(), c.elements);
    }
}

TEST_F(ParserTest, ElementsOutsideOneToCountAreEmpty)
{
    EXPECT_EQ(parser->get_count(), 0);
    EXPECT_EQ(parser->get_element(1), "");
    parser->add_delimiter(",");
    parser->set("a,b");
    for (int i : {0, -1, 3, 1 << 30})
        EXPECT_EQ(parser->get_element(i), "") << i;
    EXPECT_EQ(parser->get_element(2), "b");
    EXPECT_EQ(parser->get_last_element(), "b");
    parser->set(",");
    EXPECT_EQ(parser->get_last_element(), "");
}

TEST_F(ParserTest, SplitIsKeptUntilTheTextIsSet)
{
    parser->add_delimiter(",");
    parser->set("a,b;c");
    EXPECT_EQ(parser->get_count(), 2);
    parser->add_delimiter(";");
    // get_count() has already split the text at the comma, so the semicolon added later changes
    // nothing here.
    EXPECT_EQ(elements(), (Texts{"a", "b;c"}));
    // Setting the very same text again is enough to drop the kept split.
    parser->set("a,b;c");
    EXPECT_EQ(elements(), (Texts{"a", "b", "c"}));

    // A delimiter added before the first query counts at once.
    parser->reset_delimiters();
    parser->set("x=y");
    parser->add_delimiter("=");
    EXPECT_EQ(elements(), (Texts{"x", "y"}));
}

TEST_F(ParserTest, ElementAndTextOperations)
{
    parser->add_delimiter(",");
    parser->add_delimiter(";");
    parser->set("red;green,,blue");
    // The elements are joined again with the first delimiter: the semicolon turns into a comma and
    // the empty place between the two commas disappears.
    EXPECT_EQ(parser->set_element("x", 2), "red,x,blue");
    // Indexes 0 and 4 lie outside the three elements, so nothing is replaced, yet the text still
    // comes back rejoined.
    EXPECT_EQ(parser->set_element("x", 0), "red,green,blue");
    EXPECT_EQ(parser->set_element("x", 4), "red,green,blue");
    EXPECT_EQ(parser->value, "red;green,,blue") << "set_element only returns the text";
    // find_element() looks for a part of an element and returns the first index, with 0 for no
    // match; find_element_matching() wants the whole element.
    EXPECT_EQ(parser->find_element("ee"), 2);
    EXPECT_EQ(parser->find_element("e"), 1);
    EXPECT_EQ(parser->find_element("x"), 0);
    EXPECT_EQ(parser->find_element_matching("blue"), 3);
    EXPECT_EQ(parser->find_element_matching("blu"), 0);
    // This works on the raw text, and the result is not stored: the remove() that follows still
    // starts from "red;green,,blue".
    EXPECT_EQ(parser->replace("e", "EE"), "rEEd;grEEEEn,,bluEE");
    EXPECT_EQ(parser->remove(","), "red;greenblue");
    EXPECT_EQ(parser->remove(""), "red;green,,blue");

    parser->reset_delimiters();
    parser->set("a b");
    EXPECT_EQ(parser->set_element("c", 1), "c") << "one element, nothing to join with";

    parser->set("abc");
    EXPECT_EQ(parser->get_md5(), "900150983cd24fb0d6963f7d28e17f72");
    parser->set("");
    EXPECT_EQ(parser->get_md5(), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(ParserTest, LoadTakesTheFilesText)
{
    ScratchDir dir;
    parser->add_delimiter("\n");
    parser->load(dir.write("list.txt", "one\ntwo\n"));
    EXPECT_EQ(elements(), (Texts{"one", "two"}));
    LogCapture log;
    parser->load(dir.file("missing.txt"));
    // A failed load leaves the earlier text in place.
    EXPECT_EQ(parser->value, "one\ntwo\n");
    EXPECT_TRUE(log.contains("Could not load file "));
}

} // namespace
