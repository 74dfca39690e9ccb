#include "objects/inicontent.h"
#include "objects/iniparser.h"

#include <gtest/gtest.h>

#include <random>

#include <string>
#include <vector>

namespace
{
// What the callback saw, one text per call: "3 [g]" for a group line, "4 g.a=b"
// for an item line.
struct Recorder {
    std::vector<std::string> calls;
    int reject_line = -1;

    static int callback(void *user, const INIParseData &d)
    {
        Recorder &r = *static_cast<Recorder *>(user);
        std::string s = std::to_string(d.line) + " ";
        if (d.name == nullptr) {
            EXPECT_EQ(d.value, nullptr);
            s += "[" + d.group + "]";
        } else {
            s += d.group + "." + d.name + "=" + d.value;
        }
        r.calls.push_back(s);
        return d.line == r.reject_line ? 0 : 1;
    }
};

struct Parsed {
    int result;
    std::vector<std::string> calls;
};

Parsed parse(const std::string &text, int reject_line = -1)
{
    Recorder r;
    r.reject_line = reject_line;
    int result = ini_parse_string(text, Recorder::callback, &r);
    return {result, r.calls};
}

typedef std::vector<std::string> Calls;
} // namespace

TEST(IniParser, LineForms)
{
    struct Case {
        const char *what;
        std::string text;
        int result;
        Calls calls;
    } cases[] = {
        {"empty text", "", 0, {}},
        {"group and item", "[g]\na=b", 0, {"1 [g]", "2 g.a=b"}},
        {"blanks trimmed", "  [g]  \n \t a \t=\t b \t\n", 0, {"1 [g]", "2 g.a=b"}},
        {"comments", "# x\n; y\n// z\n[g]\n#a=b\n;a=b\n//a=b\n\n", 0, {"4 [g]"}},
        {"single slash is no comment", "[g]\n/a=b", 0, {"1 [g]", "2 g./a=b"}},
        {"items above the first group", "a=b\nx\n[g]\nc=d", 0, {"3 [g]", "4 g.c=d"}},
        {"group name raw", "[ a ]\nk=v", 0, {"1 [ a ]", "2  a .k=v"}},
        {"after the bracket ignored", "[g] tail\n", 0, {"1 [g]"}},
        {"semicolon inside a group name", "[a;x]", 0, {"1 [a;x]"}},
        {"empty group name", "[]\nk=v", 0, {"1 []", "2 .k=v"}},
        {"unclosed group", "[g]\n[a\nk=v", 2, {"1 [g]", "3 g.k=v"}},
        {"comment before the bracket", "[a ;x]\n", 1, {}},
        {"colon separator", "[g]\na:b", 0, {"1 [g]", "2 g.a=b"}},
        {"equals wins over colon", "[g]\na:b=c", 0, {"1 [g]", "2 g.a:b=c"}},
        {"first equals", "[g]\na=b=c", 0, {"1 [g]", "2 g.a=b=c"}},
        {"colon in the value", "[g]\na=b:c", 0, {"1 [g]", "2 g.a=b:c"}},
        {"no separator", "[g]\nx\ny\n", 2, {"1 [g]"}},
        {"separator only after a comment", "[g]\na ;b=c", 2, {"1 [g]"}},
        {"empty name", "[g]\n=v", 0, {"1 [g]", "2 g.=v"}},
        {"empty value", "[g]\nk=\nl= \t", 0, {"1 [g]", "2 g.k=", "3 g.l="}},
        {"semicolon in the text", "[g]\na=b;c", 0, {"1 [g]", "2 g.a=b;c"}},
        {"inline comment", "[g]\na=b ;c", 0, {"1 [g]", "2 g.a=b"}},
        {"inline comment after tab", "[g]\na=b c\t;d e", 0, {"1 [g]", "2 g.a=b c"}},
        {"skipped blank is no comment", "[g]\na= ;x", 0, {"1 [g]", "2 g.a=;x"}},
        {"comment right after the separator", "[g]\na =;x", 0, {"1 [g]", "2 g.a=;x"}},
        {"blanks inside kept",
         "[g]\nmy key = two  words ",
         0,
         {"1 [g]", "2 g.my key=two  words"}},
        {"zero byte ends a line",
         std::string("[g]\na=b\0c\nd=e", 13),
         0,
         {"1 [g]", "2 g.a=b", "3 g.d=e"}},
        {"zero byte in a group line", std::string("[g\0]\n", 5), 1, {}},
        {"utf-8 mark", "\xEF\xBB\xBF[g]\nk=v", 0, {"1 [g]", "2 g.k=v"}},
        {"utf-8 mark only on line 1",
         "[g]\n\xEF\xBB\xBFk=v",
         0,
         {"1 [g]", "2 g.\xEF\xBB\xBFk=v"}},
        {"group twice",
         "[g]\na=1\n[h]\nb=2\n[g]\nc=3",
         0,
         {"1 [g]", "2 g.a=1", "3 [h]", "4 h.b=2", "5 [g]", "6 g.c=3"}},
    };
    for (const Case &c : cases) {
        Parsed p = parse(c.text);
        EXPECT_EQ(p.result, c.result) << c.what;
        EXPECT_EQ(p.calls, c.calls) << c.what;
    }
}

TEST(IniParser, LineEndsOfEveryKindNumberTheSameLines)
{
    const char *lines[] = {"; top", "[g]", "a=1", "", "bad", "b = 2", "[h]", "c:3"};
    Calls expected = {"2 [g]", "3 g.a=1", "6 g.b=2", "7 [h]", "8 h.c=3"};
    for (const char *eol : {"\n", "\r\n", "\r"}) {
        std::string text;
        for (const char *l : lines)
            text += std::string(l) + eol;
        Parsed p = parse(text);
        EXPECT_EQ(p.result, 5) << "line end " << int(eol[0]) << int(eol[1]);
        EXPECT_EQ(p.calls, expected);
    }
    // Mixed, and "\n\r" is two line ends.
    Parsed p = parse("[g]\r\na=1\rb=2\n\rbad\r\n");
    EXPECT_EQ(p.result, 5);
    EXPECT_EQ(p.calls, (Calls{"1 [g]", "2 g.a=1", "3 g.b=2"}));
}

TEST(IniParser, ReportsTheFirstBadLineAndKeepsGoing)
{
    Parsed p = parse("[g]\na=1\nbad\n[oops\nb=2\nworse\n");
    EXPECT_EQ(p.result, 3);
    EXPECT_EQ(p.calls, (Calls{"1 [g]", "2 g.a=1", "5 g.b=2"}));
}

TEST(IniParser, RejectedItemLineIsAnErrorButGroupResultsAreIgnored)
{
    Parsed p = parse("[g]\na=1\nb=2\nc=3", 3);
    EXPECT_EQ(p.result, 3);
    EXPECT_EQ(p.calls.size(), 4u);
    p = parse("[g]\na=1", 1);
    EXPECT_EQ(p.result, 0);
}

TEST(IniParser, Utf16LittleEndianWithMarkReadsLikeUtf8)
{
    std::string utf8 = "[Gr\xC3\xBC\xC3\x9F"
                       "e]\r\nk=\xE2\x82\xAC 1\r\nbad\r\n";
    std::string utf16 = "\xFF\xFE";
    // The text is ASCII apart from U+00FC, U+00DF and U+20AC.
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = utf8[i];
        uint32_t cp;
        if (c < 0x80) {
            cp = c;
            i += 1;
        } else if (c < 0xE0) {
            cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
            i += 2;
        } else {
            cp = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
            i += 3;
        }
        utf16 += char(cp & 0xFF);
        utf16 += char(cp >> 8);
    }
    Parsed a = parse(utf8);
    Parsed b = parse(utf16);
    EXPECT_EQ(a.result, 3);
    EXPECT_EQ(b.result, a.result);
    EXPECT_EQ(b.calls, a.calls);
    // Without the mark the bytes are taken as UTF-8.
    EXPECT_EQ(parse(utf16.substr(2)).calls, Calls{});
}

TEST(IniParser, HandsOverCommentBlockAndLineStarts)
{
    std::string text = "x=1\n[g]\n; one\n\n; two\na=1\nb=2\n[h]";
    struct Seen {
        const char *base;
        std::vector<long> comment, line;
    } seen{text.data(), {}, {}};
    auto cb = [](void *user, const INIParseData &d) -> int {
        Seen &s = *static_cast<Seen *>(user);
        s.comment.push_back(d.comment_start ? d.comment_start - s.base : -1);
        s.line.push_back(d.line_start - s.base);
        return 1;
    };
    ini_parse_string(text, cb, &seen);
    EXPECT_EQ(seen.comment, (std::vector<long>{0, 8, -1, -1}));
    EXPECT_EQ(seen.line, (std::vector<long>{4, 21, 25, 29}));
}

// ---- content -------------------------------------------------------------

TEST(IniContent, LoadKeepsTheFirstValueAndEmptyGroups)
{
    SectionMap content;
    EXPECT_EQ(ini_load_content("[g]\na=1\na=2\n[empty]\n[g]\nb=3\nbad\n", content), 7);
    ASSERT_EQ(content.size(), 2u);
    EXPECT_EQ(content["g"].size(), 2u);
    EXPECT_EQ(*ini_find_value(content, "g", "a"), "1");
    EXPECT_EQ(*ini_find_value(content, "g", "b"), "3");
    EXPECT_TRUE(content["empty"].empty());
    EXPECT_EQ(ini_find_value(content, "g", "c"), nullptr);
    EXPECT_EQ(ini_find_value(content, "G", "a"), nullptr);
}

TEST(IniContent, WritesTheExactLayout)
{
    SectionMap content;
    std::string out = "keep";
    ini_write_content(content, out);
    EXPECT_EQ(out, "keep");

    content["g"]["name"] = " raw ; value ";
    ini_write_content(content, out);
    EXPECT_EQ(out, "keep[g]\nname= raw ; value \n\n");

    content.clear();
    content["empty"];
    content["two"]["a"] = "1";
    content["two"]["b"] = "";
    out.clear();
    ini_write_content(content, out);
    // Table order: assemble the expected text in the same order.
    std::string expected;
    for (const auto &g : content) {
        expected += "[" + g.first + "]\n";
        for (const auto &i : g.second)
            expected += i.first + "=" + i.second + "\n";
        expected += "\n";
    }
    EXPECT_EQ(out, expected);
    EXPECT_NE(out.find("[empty]\n\n"), std::string::npos);
    EXPECT_EQ(out.size(), std::string("[empty]\n\n[two]\na=1\nb=\n\n").size());
}

TEST(IniContent, RoundTripGivesTheSameContent)
{
    SectionMap content;
    content["settings"]["volume"] = "80";
    content["settings"]["name"] = "caf\xC3\xA9 : x=y";
    content["settings"][""] = "empty name";
    content["[odd"]["k"] = "v;w";
    content[" spaced "]["a b"] = "c  d";
    content["nothing"];
    for (int i = 0; i < 50; i++)
        content["many"]["item" + std::to_string(i)] = std::to_string(i * i);

    std::string text;
    ini_write_content(content, text);
    SectionMap back;
    EXPECT_EQ(ini_load_content(text, back), 0);
    EXPECT_EQ(back, content);

    std::string again;
    ini_write_content(back, again);
    SectionMap third;
    ini_load_content(again, third);
    EXPECT_EQ(third, content);
}

TEST(IniContent, ValuesLoseOuterBlanksAndInlineCommentsOnReload)
{
    SectionMap content;
    content["g"]["a"] = "  padded  ";
    content["g"]["b"] = "x ;gone";
    std::string text;
    ini_write_content(content, text);
    SectionMap back;
    ini_load_content(text, back);
    EXPECT_EQ(back["g"]["a"], "padded");
    EXPECT_EQ(back["g"]["b"], "x");
}

TEST(IniCache, KeysLowerCaseOnlyAsciiLetters)
{
    EXPECT_EQ(ini_cache_key("./Data/Save\xC3\x84.INI"), "./data/save\xC3\x84.ini");
    SectionMap &a = get_ini_cache_entry("./Data/Levels.ini");
    a["g"]["k"] = "v";
    SectionMap &b = get_ini_cache_entry("./data/LEVELS.ini");
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(find_ini_cache_entry("./DATA/levels.INI"), &a);
    EXPECT_EQ(find_ini_cache_entry("./data/other.ini"), nullptr);
    // References survive the table growing.
    for (int i = 0; i < 1000; i++)
        get_ini_cache_entry("./f" + std::to_string(i));
    EXPECT_EQ(find_ini_cache_entry("./data/levels.ini"), &a);
    EXPECT_EQ(a["g"]["k"], "v");
}

TEST(IniParser, ArbitraryBytesNeverReadOutsideTheText)
{
    // Each text is copied to its own heap block so the sanitizer sees any
    // read past its end.
    static const char alphabet[] = "[]=:;#/ \t\r\n\v\0ab\xEF\xBB\xBF\xFF\xFE";
    std::mt19937 rng(42);
    for (int i = 0; i < 3000; i++) {
        std::string text(rng() % 48, '\0');
        for (char &c : text)
            c = alphabet[rng() % (sizeof(alphabet) - 1)];
        auto cb = [](void *user, const INIParseData &d) -> int {
            EXPECT_GT(d.line, 0);
            EXPECT_EQ(d.name == nullptr, d.value == nullptr);
            *static_cast<int *>(user) += 1;
            return 1;
        };
        int calls = 0;
        int result = ini_parse_string(text, cb, &calls);
        EXPECT_GE(result, 0);
        EXPECT_LE(calls, int(text.size()));
    }
}
