// The pieces of level sharing that need no network: the profanity filter,
// the level data filter, reply records, inflation, the checks on texts from
// the server and the upload body.
#include "tlstestserver.h"

#include "objects/tuvo/tuvo_profanity.h"
#include "objects/tuvo/tuvo_protocol.h"
#include "objects/tuvo/tuvohttp.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <vector>
#include <zlib.h>

namespace
{

// The two hypothetical entries 'abc' and 'abcd', folded like the real matcher.
int abc_matcher(const char *p)
{
    // Only the ASCII capitals are folded, by adding 32; the bytes of UTF-8 letters pass through
    // unchanged.
    auto f = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
    // The bytes are tested from left to right and the first mismatch ends the test, so a text that
    // ends early is never read past its NUL.
    if (f(p[0]) != 'a' || f(p[1]) != 'b' || f(p[2]) != 'c')
        return 0;
    // Three bytes have matched by now, so p[3] is at worst the closing NUL. The longer entry is
    // tried first: "abcd" gives 4, not 3.
    return f(p[3]) == 'd' ? 4 : 3;
}

// last_profanity_res outlives a test. Resetting it in the destructor, which also runs after a
// failed check, keeps one test's cached text from answering the next test's call.
struct ProfanityCache : ::testing::Test {
    ~ProfanityCache() override { last_profanity_res = ProfanityResult(); }
};


} // namespace

TEST(ProfanityFilter, WordsChainsAndBoundaries)
{
    const struct {
        const char *in, *out;
        // Counts masked words, not masked characters: "abcabc" gives 2. Symbols such as '#' and
        // '{' also turn into '?', but add nothing, so "#a{" gives 0.
        int hits;
    } cases[] = {
        {"abc", "???", 1},
        {"ABC", "???", 1},
        {"aBc", "???", 1},
        {"abcd", "????", 1},
        {"abcde", "abcde", 0},
        {"xabc", "xabc", 0},
        {"abcabc", "??????", 2},
        {"abc abc", "??? ???", 2},
        {"abc!", "??" "?!", 1},
        {"abc_x", "???_x", 1},
        {"\xc3\xa9" "abc", "\xc3\xa9???", 1},
        {"#a{", "?a?", 0},
        {"%\\}@", "????", 0},
        {"abc#", "????", 1},
        {"9abc abcdabc", "9abc ???????", 2},
        {"", "", 0},
    };
    for (const auto &c : cases) {
        // A new result for each case, so that no hits or output can carry over from the one
        // before.
        ProfanityResult r;
        filter_profanity(c.in, abc_matcher, r);
        EXPECT_EQ(r.input, c.in);
        EXPECT_EQ(r.output, c.out) << c.in;
        EXPECT_EQ(r.hits, c.hits) << c.in;
    }
    // The scan stops at a NUL; the length never changes.
    ProfanityResult r;
    // The explicit length of 5 keeps the bytes behind the NUL in the string; without it the
    // constructor would stop after "x" and the "abc" that must stay unmasked would not be there.
    filter_profanity(std::string("x\0abc", 5), abc_matcher, r);
    EXPECT_EQ(r.output, std::string("x\0abc", 5));
}

TEST(ProfanityFilter, TheBannedList)
{
    // The length is that of the match at the very start of the text, spaces included, or 0. Word
    // boundaries play no part here: an entry followed by an "x" still gives 7, and a closing "!"
    // is not counted.
    const struct {
        const char *text;
        int length;
    } cases[] = {
        {"fuck", 4}, {"FuCkEr", 6}, {"fuc", 0}, {"f u c k", 7}, {"fuckingx", 7},
        {"", 0},     {"sh1t", 4},   {"grass", 0}, {"son of a bitch!", 14},
    };
    for (const auto &c : cases)
        EXPECT_EQ(check_profanity(c.text), c.length) << c.text;
}

TEST_F(ProfanityCache, CachedResultAndTheExtensionsOwnOperations)
{
    const ProfanityResult &a = get_profanity("what the fuck");
    EXPECT_EQ(a.output, "what the ????");
    EXPECT_EQ(a.hits, 1);
    // The same text again must give the shared cache object itself, not a copy, so a reference
    // kept from such a call is no private result.
    EXPECT_EQ(&get_profanity("what the fuck"), &last_profanity_res);
    EXPECT_EQ(apply_profanity_filter("Shit happens"), "???? happens");
    // An empty text comes after a masked one, so output or hits left from the earlier call would
    // show here.
    EXPECT_EQ(get_profanity("").output, "");
    EXPECT_EQ(get_profanity("").hits, 0);
}

TEST_F(ProfanityCache, LevelDataFilterRewritesValuesInPlace)
{
    // The sample mixes both line endings, spaces round keys and values, an empty value, a line
    // without '=' and a last line without a newline. "data" beside "mapdata" shows that a key has
    // to match as a whole, not by its ending.
    std::string data = "[general]\r\n"
                       "name =  shit level  \r\n"
                       "author=Fucker\n"
                       "mapdata=a fuck\n"
                       "data=fuck\n"
                       "other=fuck\n"
                       "subtitle=#1\n"
                       "difficulty=\n"
                       "no equals fuck\n"
                       "  tiledata = shit";
    // Each masked byte becomes one '?', so the text keeps its length, and spaces and line endings
    // stay where they were.
    std::string want = "[general]\r\n"
                       "name =  ???? level  \r\n"
                       "author=??????\n"
                       "mapdata=a ????\n"
                       "data=fuck\n"
                       "other=fuck\n"
                       "subtitle=?1\n"
                       "difficulty=\n"
                       "no equals fuck\n"
                       "  tiledata = ????";
    // The filter gets a bare pointer and a size, so it can overwrite bytes but not lengthen the
    // string.
    ld_profanity(&data[0], data.size());
    EXPECT_EQ(data, want);
}

TEST(LevelRecords, ParseOneRecordAtATime)
{
    // Keys and values alternate, separated by byte 0x01, and a newline ends a record. The unknown
    // key "junk" is passed over together with its value. The literals are split where a hex digit
    // follows the escape: "\x01A1" would be read as one escape.
    std::string text = "id\x01" "A1\x01name\x01N\x01junk\x01x\x01name\x01M\n"
                       "author\x01" "B\x01" "desc\x01" "D\n"
                       "difficulty";
    LevelInfo a, b, c;
    // The returned position is where the next record starts, and is handed to the next call.
    size_t pos = parse_meta_single(text, 0, a);
    EXPECT_EQ(a.id, "A1");
    EXPECT_EQ(a.name, "M") << "a repeated key keeps its last value";
    pos = parse_meta_single(text, pos, b);
    EXPECT_EQ(b.author, "B");
    EXPECT_EQ(b.desc, "D");
    // The second record names no id, so the field stays empty instead of repeating "A1".
    EXPECT_EQ(b.id, "");
    pos = parse_meta_single(text, pos, c);
    // A last key with neither value nor newline ends at the end of the text, and the position does
    // not go beyond it.
    EXPECT_EQ(pos, text.size());
    EXPECT_EQ(c.difficulty, "");
}

// Every text of a record, whatever its key, loses its control characters
// and keeps at most TUVO_MAX_RECORD_TEXT bytes, cut before a character; the
// id stays as it came, for the checks that refuse it.
TEST(LevelRecords, TextsLoseControlCharactersAndAreCapped)
{
    const std::string e_acute = "\xc3\xa9";
    const struct {
        const char *what;
        // The NUL is appended as a char because a literal would end there. Of an escape sequence
        // only the ESC byte goes, so "[31m" remains as ordinary text. A C1 control is two bytes in
        // UTF-8 and both go, while U+00A0, just past that range, stays.
        std::string value, kept;
    } cases[] = {
        {"plain", "Level 1", "Level 1"},
        {"ESC, BEL, NUL, DEL", std::string("a\x1b[31mb\x07" "c") + '\0' + "d\x7f", "a[31mbcd"},
        {"tab, CR, form feed", "a\tb\rc\fd", "abcd"},
        {"C1 controls (U+0085, U+009B)", "a\xc2\x85" "b\xc2\x9b" "c", "abc"},
        {"a letter next to them stays", e_acute + "\xc2\xa0", e_acute + "\xc2\xa0"},
        {"10,000 letters", std::string(10000, 'n'), std::string(TUVO_MAX_RECORD_TEXT, 'n')},
        // 199 bytes, then a two-byte letter across the cap: it goes whole.
        {"a letter across the cap", std::string(TUVO_MAX_RECORD_TEXT - 1, 'n') + e_acute + "x",
         std::string(TUVO_MAX_RECORD_TEXT - 1, 'n')},
        {"letters only", [&] {
             std::string t;
             // 6000 two-byte letters make 12000 bytes, far over the cap.
             for (int i = 0; i < 6000; i++)
                 t += e_acute;
             return t;
         }(),
         [&] {
             std::string t;
             // The cap counts bytes, so half as many two-byte letters fit; the division rounds
             // down, which would leave out a letter cut in half by an odd cap.
             for (size_t i = 0; i < TUVO_MAX_RECORD_TEXT / 2; i++)
                 t += e_acute;
             return t;
         }()},
    };
    for (const auto &c : cases) {
        for (const char *key : {"name", "author", "difficulty", "desc"}) {
            LevelInfo info;
            const std::string text = std::string(key) + "\x01" + c.value + "\n";
            // The position must pass the whole record even when its text was cut, or the next
            // record would start in the middle of this one.
            EXPECT_EQ(parse_meta_single(text, 0, info), text.size()) << c.what;
            const std::string &got = std::string(key) == "name"     ? info.name
                                     : std::string(key) == "author" ? info.author
                                     : std::string(key) == "desc"   ? info.desc
                                                                    : info.difficulty;
            EXPECT_EQ(got, c.kept) << c.what << ", " << key;
        }
    }
}

TEST(LevelRecords, TheIdIsKeptAsItCameForItsChecks)
{
    LevelInfo info;
    // 300 bytes is more than the other texts may keep, so a cut would show.
    const std::string id = std::string(300, 'q');
    parse_meta_single("id\x01" + id + "\n", 0, info);
    EXPECT_EQ(info.id, id);
}

TEST(LevelFiles, InflateIsBounded)
{
    std::string out;
    // Both temporaries live until the end of the full expression, so the pointer from data() is
    // still valid during the call.
    EXPECT_TRUE(tuvo_inflate(zlib_compress("level bytes").data(), zlib_compress("level bytes").size(), out));
    EXPECT_EQ(out, "level bytes");
    std::string big(3000, 'x');
    std::string z = zlib_compress(big);
    EXPECT_TRUE(tuvo_inflate(z.data(), z.size(), out));
    EXPECT_EQ(out, big) << "grows past the first 128 bytes";
    EXPECT_FALSE(tuvo_inflate("not zlib", 8, out));
    // The 3000 bytes of the earlier success must be gone: a failed call leaves no old output
    // behind.
    EXPECT_TRUE(out.empty());
    // A zlib stream ends with a four-byte checksum, so this cut touches only that: the level bytes
    // are all there, and the call must still fail.
    EXPECT_FALSE(tuvo_inflate(z.data(), z.size() - 3, out)) << "cut short";
    std::string bomb = zlib_compress(std::string(17 * 1024 * 1024, '\0'));
    // The input is small, so the refusal below can only come from the size it unpacks to.
    EXPECT_LT(bomb.size(), 100000u);
    EXPECT_FALSE(tuvo_inflate(bomb.data(), bomb.size(), out)) << "past 16 MiB";
}

TEST(ServerTexts, Checks)
{
    for (const char *ok : {"ABCDE-123", "abcdefghi", "---------"})
        EXPECT_TRUE(tuvo_valid_level_code(ok)) << ok;
    // The first two are one byte too short and too long for the nine a code has. The others are
    // nine bytes long, so only their '/', '%' or space can get them refused.
    for (const char *bad : {"ABCDE-12", "ABCDE-1234", "ABCD/-123", "ABCD%2F12", "ABC E-123"})
        EXPECT_FALSE(tuvo_valid_level_code(bad)) << bad;

    for (const char *ok : {"a", "temp", "Level_1-2"})
        EXPECT_TRUE(tuvo_valid_thumbnail_id(ok)) << ok;
    // Any dot or slash is refused, even in "a.png", so an id can't name a folder or leave one. 65
    // letters are one over the limit checked below.
    for (const std::string &bad : std::vector<std::string>{"../x", "a/b", "..", "", "a\\b", ".", "a.png",
                            std::string(65, 'a')})
        EXPECT_FALSE(tuvo_valid_thumbnail_id(bad)) << bad;
    EXPECT_TRUE(tuvo_valid_thumbnail_id(std::string(64, 'a')));

    for (const char *ok : {"ABCDE-123", "a b!"})
        EXPECT_TRUE(tuvo_valid_upload_id(ok)) << ok;
    // Line breaks, brackets and '=' have a meaning in level data lines such as "[general]" and
    // "name=x", so an id can't hold them.
    for (const std::string &bad : std::vector<std::string>{"", "ab\r\ncd", "x\n", "[general]", "a=b", "a]",
                            std::string(33, 'a'), "\x01", "caf\xc3\xa9"})
        EXPECT_FALSE(tuvo_valid_upload_id(bad)) << bad;

    // The host is shared state, and the checks below rely on their order: a refused name must
    // leave the last accepted one in place.
    EXPECT_TRUE(tuvo_set_service_host("levels.example:8443"));
    EXPECT_EQ(tuvo_service_host(), "levels.example:8443");
    for (const char *bad : {"a/b", "a b", "h:x", "evil.example/@x", "h:123456", "https://h",
                            "user@h", "h:0", "h:65536", "h:", ":443", "h:80:81"})
        EXPECT_FALSE(tuvo_set_service_host(bad)) << bad;
    EXPECT_EQ(tuvo_service_host(), "levels.example:8443") << "unchanged";
    // Addresses: a certificate names a host, so no address is ever taken;
    // names with digits in them are.
    for (const char *address : {"127.0.0.1", "127.0.0.1:8443", "10.1.2.3:443", "2130706433",
                                "127.1", "0x7f.1"})
        EXPECT_FALSE(tuvo_set_service_host(address)) << address;
    EXPECT_EQ(tuvo_service_host(), "levels.example:8443") << "unchanged";
    // "localhost" has to stay last, as the check after the refused names below expects it to be
    // the host still set.
    for (const char *name : {"1levels.example", "levels2.example:8443", "a-1.b2", "localhost"})
        EXPECT_TRUE(tuvo_set_service_host(name)) << name;
    // An empty label ("localhost." is sent as it is and matches no
    // certificate's name): refused when set, never taken and failing.
    for (const char *empty_label : {"localhost.", "localhost.:8443", ".localhost", "a..b",
                                    "levels.example.:443", "."})
        EXPECT_FALSE(tuvo_set_service_host(empty_label)) << empty_label;
    EXPECT_EQ(tuvo_service_host(), "localhost") << "unchanged";
    EXPECT_TRUE(tuvo_set_service_host(""));

    // 400 to 599 without a key of their own give "refused", as 501 and 599 do; numbers outside
    // that range, such as 399 and 600, give "networkerror". The TUVOHTTP_ values have their own
    // keys.
    const struct {
        int status;
        const char *key;
    } keys[] = {{408, "timeout"},      {429, "usagelimit"},   {500, "invalid"},
                {512, "spriteerror"},  {404, "notfound"},     {0, "networkerror"},
                {200, "networkerror"}, {301, "networkerror"}, {413, "toolarge"},
                {503, "unavailable"},  {502, "unavailable"},  {504, "unavailable"},
                {400, "refused"},      {403, "refused"},      {501, "refused"},
                {599, "refused"},      {600, "networkerror"}, {399, "networkerror"},
                {TUVOHTTP_UNTRUSTED, "untrusted"}, {TUVOHTTP_DAMAGED, "damaged"},
                {TUVOHTTP_CUT, "cut"},             {TUVOHTTP_EMPTY, "empty"}};
    for (const auto &k : keys)
        EXPECT_EQ(tuvo_error_key(k.status), k.key) << k.status;
}

TEST(Upload, BodyFieldsAreCleaned)
{
    std::string body;
    const std::string b = "WrbKitFormBoundaryXtRo8bh7ZpnTrTwd";
    // Control characters are dropped from the fields, so a name can't start a new header line.
    // From the author only the boundary text is cut out, which leaves the dashes: "me--x".
    ASSERT_TRUE(tuvo_build_upload_body("My\r\nLevel\x01", "me--" + b + "x", "Hard", "ZIP", body));
    EXPECT_EQ(body, "--" + b + "\r\n"
                    "Content-Disposition: form-data; name=\"name\"\r\n\r\nMyLevel\r\n"
                    "--" + b + "\r\n"
                    "Content-Disposition: form-data; name=\"author\"\r\n\r\nme--x\r\n"
                    "--" + b + "\r\n"
                    "Content-Disposition: form-data; name=\"difficulty\"\r\n\r\nHard\r\n"
                    "--" + b + "\r\n"
                    "Content-Disposition: form-data; name=\"file\"; filename=\"file\"\r\n"
                    "\r\nZIP\r\n"
                    "--" + b + "--\r\n");
    // The archive's bytes go in unchanged, so a boundary inside them can't be cut out as in a text
    // field; the build fails instead.
    EXPECT_FALSE(tuvo_build_upload_body("n", "a", "d", "zz" + b + "zz", body))
        << "an archive holding the boundary";
}
