/*
 * Tests INI text handling from single lines up to whole contents and the content cache. The parser
 * tests feed a text to ini_parse_string and compare the callback's records and the returned
 * number, which is 0 or the first bad line. The content tests build a SectionMap, write it as text
 * and load it again, so writer and loader are checked against each other, while tables of literal
 * texts pin the exact bytes. Random texts come from fixed seeds and repeat on each run. Only the
 * cache test works on state that is kept outside its own variables.
 */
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
    // Lines are numbered from 1, so -1 matches none and the recorder accepts everything by
    // default.
    int reject_line = -1;

    // Static, so it can be passed as a plain function pointer; the Recorder itself travels through
    // the user pointer.
    static int callback(void *user, const INIParseData &d)
    {
        Recorder &r = *static_cast<Recorder *>(user);
        std::string s = std::to_string(d.line) + " ";
        // A null name marks a group line. It has to be tested before the text is put together,
        // because appending a null char pointer to a string is undefined.
        if (d.name == nullptr) {
            EXPECT_EQ(d.value, nullptr);
            s += "[" + d.group + "]";
        } else {
            s += d.group + "." + d.name + "=" + d.value;
        }
        r.calls.push_back(s);
        // The call is recorded before the verdict, so a rejected line still shows up in calls.
        // Returning 0 rejects, 1 accepts.
        return d.line == r.reject_line ? 0 : 1;
    }
};

struct Parsed {
    int result;
    std::vector<std::string> calls;
};

// Runs one text through a fresh Recorder, so calls never mix between texts. The result is the
// parser's own: 0, or the number of the first bad line.
Parsed parse(const std::string &text, int reject_line = -1)
{
    Recorder r;
    r.reject_line = reject_line;
    int result = ini_parse_string(text, Recorder::callback, &r);
    return {result, r.calls};
}

typedef std::vector<std::string> Calls;
} // namespace

// Pairs worth knowing before changing the parser: in "a=b ;c" the blank before the semicolon
// starts a comment, in "a=b;c" nothing does. In "a= ;x" the blank is already skipped as padding
// after the separator, so the value is ";x". An inline comment also counts before the bracket is
// found: "[a ;x]" is left without its "]" and is an error, while "[a;x]" is a group.
TEST(IniParser, LineForms)
{
    struct Case {
        const char *what;
        // A std::string, since some texts hold zero bytes. Those give their length explicitly,
        // because building from a bare literal stops at the first zero.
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
    // Comment and empty lines count too, so "bad", the fifth entry, must give 5 with each line
    // end. Were "\r\n" taken as two ends, the numbers would run ahead.
    const char *lines[] = {"; top", "[g]", "a=1", "", "bad", "b = 2", "[h]", "c:3"};
    Calls expected = {"2 [g]", "3 g.a=1", "6 g.b=2", "7 [h]", "8 h.c=3"};
    for (const char *eol : {"\n", "\r\n", "\r"}) {
        std::string text;
        for (const char *l : lines)
            text += std::string(l) + eol;
        Parsed p = parse(text);
        // For the one-character ends eol[1] is the terminating zero, so the read stays inside the
        // literal.
        EXPECT_EQ(p.result, 5) << "line end " << int(eol[0]) << int(eol[1]);
        EXPECT_EQ(p.calls, expected);
    }
    // Mixed, and "\n\r" is two line ends.
    Parsed p = parse("[g]\r\na=1\rb=2\n\rbad\r\n");
    EXPECT_EQ(p.result, 5);
    // The parentheses are needed: braces do not protect commas from the preprocessor, which would
    // split the list into several macro arguments.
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
    // The literal is split because a hex escape takes every hex digit that follows, and the "e"
    // would become part of \x9F.
    std::string utf8 = "[Gr\xC3\xBC\xC3\x9F"
                       "e]\r\nk=\xE2\x82\xAC 1\r\nbad\r\n";
    std::string utf16 = "\xFF\xFE";
    // The text is ASCII apart from U+00FC, U+00DF and U+20AC.
    for (size_t i = 0; i < utf8.size();) {
        // Held as unsigned so that bytes from 0x80 up compare as large values and not as negative
        // ones.
        unsigned char c = utf8[i];
        uint32_t cp;
        if (c < 0x80) {
            cp = c;
            i += 1;
        } else if (c < 0xE0) {
            // Five bits of the lead byte and six of the next: C3 BC gives 3 << 6 | 3C = 0xFC.
            cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
            i += 2;
        } else {
            // Four, six and six bits: E2 82 AC gives 2000 | 80 | 2C = 0x20AC.
            cp = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
            i += 3;
        }
        // Low byte first, so U+20AC becomes AC 20. One 16-bit unit is enough because every code
        // point here is below 0x10000; anything higher would need a surrogate pair.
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
    // Line starts are at 0, 4, 8, 14, 15, 21, 25 and 29. "x=1" stands above the first group and
    // gets no call, but it still opens the block handed over with [g], hence comment offset 0. The
    // block of a=1 starts at 8 and spans both comments and the blank line between them. b=2 and
    // [h] follow directly on a reported line and have none.
    std::string text = "x=1\n[g]\n; one\n\n; two\na=1\nb=2\n[h]";
    struct Seen {
        // Pointers are kept as distances from the start of the text, which works because the
        // parser points into the caller's own buffer here.
        const char *base;
        std::vector<long> comment, line;
    } seen{text.data(), {}, {}};
    auto cb = [](void *user, const INIParseData &d) -> int {
        Seen &s = *static_cast<Seen *>(user);
        // A null comment_start means no block; -1 stands for it, as a real offset cannot be
        // negative.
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
    // The bad line is the seventh. The second [g] adds to the existing group, and a=2 is dropped
    // because a is already there.
    EXPECT_EQ(ini_load_content("[g]\na=1\na=2\n[empty]\n[g]\nb=3\nbad\n", content), 7);
    ASSERT_EQ(content.size(), 2u);
    EXPECT_EQ(content["g"].size(), 2u);
    EXPECT_EQ(*ini_find_value(content, "g", "a"), "1");
    EXPECT_EQ(*ini_find_value(content, "g", "b"), "3");
    EXPECT_TRUE(content["empty"].empty());
    EXPECT_EQ(ini_find_value(content, "g", "c"), nullptr);
    // Unlike the keys of the cache, group names are compared with their case.
    EXPECT_EQ(ini_find_value(content, "G", "a"), nullptr);
}

TEST(IniContent, WritesTheExactLayout)
{
    SectionMap content;
    std::string out = "keep";
    // The writer appends: the text already in out stays, and empty content adds nothing, not even
    // a line end.
    ini_write_content(content, out);
    EXPECT_EQ(out, "keep");

    content["g"]["name"] = "raw;  value :x";
    ini_write_content(content, out);
    EXPECT_EQ(out, "keep[g]\nname=raw;  value :x\n\n");

    content.clear();
    // Indexing alone creates the group, which has to be written although it has no items.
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
    // The length does not depend on the table's order, so it catches extra or missing bytes
    // whichever group comes first.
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

    // A second trip starts from the loaded table. Contents are compared and not the two texts,
    // since the order of the table may differ between them.
    std::string again;
    ini_write_content(back, again);
    SectionMap third;
    ini_load_content(again, third);
    EXPECT_EQ(third, content);
}

// Files written before values were escaped read as they always did: the
// outer blanks and an inline comment of a value are not part of it.
TEST(IniContent, OlderFilesLoseOuterBlanksAndInlineCommentsOfValues)
{
    SectionMap back;
    ini_load_content("[g]\na=  padded  \nb=x ;gone\nc= ;kept\nd=\t\n", back);
    EXPECT_EQ(back["g"]["a"], "padded");
    EXPECT_EQ(back["g"]["b"], "x");
    EXPECT_EQ(back["g"]["c"], ";kept");
    EXPECT_EQ(back["g"]["d"], "");
}

namespace
{
// Every line the parser drops, as "line:reason:text".
std::vector<std::string> skipped_lines(const std::string &text, int *result = nullptr)
{
    std::vector<std::string> skipped;
    SectionMap content;
    int r = ini_load_content(
        text, content,
        [](void *user, int line, const char *t, size_t size, INISkipReason reason) {
            // Indexed by the reason itself, so the names must stay in the order of the
            // INISkipReason values.
            static const char *names[] = {"error", "before", "nul"};
            std::string shown;
            // Goes by the size, as a dropped line may contain zero bytes; each is shown as the
            // character 0 to keep the expected texts readable.
            for (size_t i = 0; i < size; i++)
                shown += t[i] == '\0' ? '0' : t[i];
            static_cast<std::vector<std::string> *>(user)->push_back(
                std::to_string(line) + ":" + names[reason] + ":" + shown);
        },
        &skipped);
    if (result != nullptr)
        *result = r;
    return skipped;
}
} // namespace

// Being dropped and being an error are separate. Lines above the first group are reported as
// "before" but leave the result at 0. A group name with a zero byte is reported twice, first as
// "nul" and then as "error", because the line cut at the zero has no bracket. Zero bytes followed
// only by blanks and more zeros lose no text and are not reported.
TEST(IniParser, ReportsEveryLineItDrops)
{
    using Lines = std::vector<std::string>;
    const std::string nuls(16, '\0');
    struct Case {
        const char *what;
        std::string text;
        int result;
        Lines skipped;
    } cases[] = {
        {"a clean file", "; c\n[g]\na=1\n\n[h]\nb=\n", 0, {}},
        {"a zero-length file", "", 0, {}},
        {"items above the first group", "a=1\n\n[g]\nb=2", 0, {"1:before:a=1"}},
        {"a group line without its bracket", "[tuvo\n0level=3\n1level=3\n", 1,
         {"1:error:[tuvo", "2:before:0level=3", "3:before:1level=3"}},
        {"a brace for the bracket", "{tuvo]\n0level=3\n", 0,
         {"1:before:{tuvo]", "2:before:0level=3"}},
        {"a zero byte in the group name", std::string("[tu\0vo]\nx=1\n", 12), 1,
         {"1:nul:[tu0vo]", "1:error:[tu0vo]", "2:before:x=1"}},
        {"zero bytes of a torn write", nuls + "[tuvo]\n0level=3\n", 0,
         {"1:nul:" + std::string(16, '0') + "[tuvo]", "2:before:0level=3"}},
        {"a zero byte in a value", std::string("[g]\na=b\0c\n", 10), 0, {"2:nul:a=b0c"}},
        {"zero bytes and blanks at a line's end", std::string("[g]\na=b\0 \0\n", 11), 0,
         {}},
        {"a line with no separator", "[g]\nx\ny=1\n", 2, {"2:error:x"}},
        {"CR LF line ends are not part of the text", "[g\r\nx=1\r\n", 1,
         {"1:error:[g", "2:before:x=1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at a value the parser does not return, so a result that was never stored would
        // fail the comparison.
        int result = -1;
        EXPECT_EQ(skipped_lines(c.text, &result), c.skipped);
        EXPECT_EQ(result, c.result);
    }
}

TEST(IniContent, TextsThatWouldBreakALineReadBackTheSame)
{
    // "\x10" followed by "41" looks exactly like a written escape and would read back as "A" if
    // the writer left the escape byte raw. The literal is split so that the digits are not taken
    // into the hex escape.
    const std::string breakers[] = {
        "a\rb", "a\nb", "a\r\nb", "\r\n", "v\r\n[zzz]\nlast=0", "x=y", "=", "[z]", "]",
        "a]b", std::string("a\0b", 3), std::string(1, '\0'), "\x10", "\x10" "41",
        "#x", ";x", "//x", "/x", "[", "k:v", "\xC3\xA9\xFF\xFE",
    };
    SectionMap content;
    int n = 0;
    for (const std::string &t : breakers) {
        const std::string i = std::to_string(n++);
        // Each text is tried as a value, an item name and a group name, and then in the middle of
        // all three, because what has to be escaped depends on the place and on whether it is at
        // an edge. The running number tells the entries apart.
        content["values"][i] = t;
        content["names"][t] = i;
        content[t]["item"] = i;
        content["g" + t + "h"]["k" + t + "l"] = "v" + t + "w";
    }
    // A ";" after whitespace would start a comment, outer blanks would be
    // trimmed: names and values keep them.
    for (const std::string t : {"x ;y", "a\t;b", " lead", "trail\t", " ", " ;"}) {
        content["names"][t] = "1";
        content[t]["item"] = "1";
        content["values"][t] = t;
    }
    std::string text;
    ini_write_content(content, text);
    SectionMap back;
    int result = -1;
    // Comparing the contents alone could miss a stray extra line that the loader drops, so the
    // dropped lines are checked as well.
    EXPECT_EQ(skipped_lines(text, &result), std::vector<std::string>{});
    EXPECT_EQ(result, 0);
    ini_load_content(text, back);
    EXPECT_EQ(back, content);
    // Every line of the text is one group, item or blank line.
    size_t lines = 1;
    // Counts "\r" too, so a carriage return left raw in a name or value would show up as an
    // additional line.
    for (char c : text)
        lines += c == '\n' || c == '\r';
    // One for the empty rest after the last line end, then a header and a closing blank line per
    // group, and one line per item. "[g]\nk=v\n\n" has three line ends: 1 + 3 = 1 + 2 + 1.
    size_t expected = 1;
    for (const auto &g : content)
        expected += 2 + g.second.size();
    EXPECT_EQ(lines, expected);
}

// An escape is the byte 0x10 and two upper-case hex digits. Whether a character needs one depends
// on what stands before it in the written text: in "v;w ;c" only the second semicolon follows
// whitespace and becomes 3B. In " ;x\t" the leading blank is itself escaped as 20, so the
// semicolon now follows a digit and stays raw.
TEST(IniContent, EscapesOnlyWhatWouldBreakTheLine)
{
    struct Case {
        std::string group, item, value, written;
    } cases[] = {
        // Texts that never broke a line are written raw, as before.
        {"tuvo", "0level", "3", "[tuvo]\n0level=3\n\n"},
        {"a=b", "x]y", "p]q=r[s", "[a=b]\nx]y=p]q=r[s\n\n"},
        {"g", "k", "v;w", "[g]\nk=v;w\n\n"},
        {"g", "k", ";v  w", "[g]\nk=;v  w\n\n"},
        // What a value would lose: its outer whitespace, the rest from a
        // ";" after whitespace that stays raw.
        {"g", "k", "v;w ;c", "[g]\nk=v;w \x10" "3Bc\n\n"},
        {"g", "k", " padded ", "[g]\nk=\x10" "20padded\x10" "20\n\n"},
        {"g", "k", " ;x\t", "[g]\nk=\x10" "20;x\x10" "09\n\n"},
        {"g", "k", "a\n;b", "[g]\nk=a\x10" "0A;b\n\n"},
        // Line breaks and zero bytes anywhere, the escape byte itself.
        {"g", "k", "a\r\nb", "[g]\nk=a\x10" "0D\x10" "0Ab\n\n"},
        {std::string("g\0", 2), "k", "\x10", "[g\x10" "00]\nk=\x10" "10\n\n"},
        // What would end a group name or an item name early.
        {"a]b", "k=v", "1", "[a\x10" "5Db]\nk\x10" "3Dv=1\n\n"},
        {"a ;b", "x ;y", "1", "[a \x10" "3Bb]\nx \x10" "3By=1\n\n"},
        // What would make an item line a group or a comment, or lose blanks.
        {"g", "[x]", "1", "[g]\n\x10" "5Bx]=1\n\n"},
        {"g", "#x", "1", "[g]\n\x10" "23x=1\n\n"},
        {"g", "//x", "1", "[g]\n\x10" "2F/x=1\n\n"},
        {"g", " x ", "1", "[g]\n\x10" "20x\x10" "20=1\n\n"},
    };
    for (const Case &c : cases) {
        // One group with one item, so the expected text does not depend on the table's order.
        SectionMap content;
        content[c.group][c.item] = c.value;
        std::string text;
        ini_write_content(content, text);
        EXPECT_EQ(text, c.written) << c.item;
    }
    // Bytes that do not form an escape read as they are.
    EXPECT_EQ(ini_decode_text("\x10", 1), "\x10");
    // One digit is not enough for an escape, and the text ends there, so the decoder has to stop
    // within the given size.
    EXPECT_EQ(ini_decode_text("a\x10" "4", 3), "a\x10" "4");
    // Lower-case hex digits do not count.
    EXPECT_EQ(ini_decode_text("\x10" "4a", 3), "\x10" "4a");
    // After the failed escape the scan goes on: "4G" is kept, and the next three bytes, 0x10 "41",
    // still decode to "A".
    EXPECT_EQ(ini_decode_text("\x10" "4G\x10" "41", 6), "\x10" "4GA");
}

TEST(IniContent, RandomTextsReadBackTheSame)
{
    // The zero byte is in the middle, so the number of characters has to come from sizeof, less
    // the closing zero; strlen would stop early and leave out the escape byte and the byte-order
    // marks.
    static const char alphabet[] = "[]=:;#/ \t\r\n\v\0\x10" "0A3Dab\xEF\xBB\xBF\xFF\xFE";
    std::mt19937 rng(7);
    auto random_text = [&](size_t max) {
        // Lengths run from 0 to max - 1, so empty names occur. Equal names may too; they merge in
        // the table before it is written and need no special care here.
        std::string t(rng() % max, '\0');
        for (char &c : t)
            c = alphabet[rng() % (sizeof(alphabet) - 1)];
        return t;
    };
    for (int i = 0; i < 500; i++) {
        SectionMap content;
        for (int g = 0; g < 3; g++) {
            ItemMap &items = content[random_text(12)];
            for (int k = 0; k < 3; k++) {
                items[random_text(12)] = random_text(12);
            }
        }
        std::string text;
        ini_write_content(content, text);
        SectionMap back;
        // Written text begins with the "[" of a group, so mark bytes drawn for a name cannot stand
        // at the very start, where the parser would take them for an encoding mark.
        ASSERT_EQ(ini_load_content(text, back), 0) << i;
        ASSERT_EQ(back, content) << i;
    }
}

TEST(IniCache, KeysLowerCaseOnlyAsciiLetters)
{
    // The two bytes C3 84 are a capital letter in UTF-8 and must stay as they are; only A to Z
    // change.
    EXPECT_EQ(ini_cache_key("./Data/Save\xC3\x84.INI"), "./data/save\xC3\x84.ini");
    SectionMap &a = get_ini_cache_entry("./Data/Levels.ini");
    a["g"]["k"] = "v";
    SectionMap &b = get_ini_cache_entry("./data/LEVELS.ini");
    // Comparing addresses shows that both spellings reach one entry, not two with equal content.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(find_ini_cache_entry("./DATA/levels.INI"), &a);
    // Looking up must not create an entry, unlike get_ini_cache_entry.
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
        // Without captures the lambda converts to a plain function pointer, so the counter is
        // passed through user.
        auto cb = [](void *user, const INIParseData &d) -> int {
            EXPECT_GT(d.line, 0);
            EXPECT_EQ(d.name == nullptr, d.value == nullptr);
            *static_cast<int *>(user) += 1;
            return 1;
        };
        int calls = 0;
        int result = ini_parse_string(text, cb, &calls);
        EXPECT_GE(result, 0);
        // A call needs a line with at least a bracket or a separator in it, so there cannot be
        // more calls than bytes.
        EXPECT_LE(calls, int(text.size()));
    }
}
