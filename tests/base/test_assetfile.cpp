// The asset file reader against files made by the packer's library, and
// against damaged files.
#include "assetfile.h"
#include "packer.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>
#include <lz4.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

namespace
{

// Small counts keep the files readable in a failure message.
constexpr AssetCounts SMALL = {{3, 2, 0, 2, 1, 0}};
// Eight offset words, one for each slot in SMALL, come first, then one size word for each of the
// six types: 14 words of 4 bytes make 56. A type without slots adds no offset but still has its
// size word.
constexpr uint32_t SMALL_HEADER = (3 + 2 + 2 + 1 + 6) * 4;

// Reads little-endian by starting at the highest byte, so 38 00 00 00 gives 56. The cast to
// uint8_t stops bytes from 0x80 up from sign-extending over the bits already gathered. The caller
// must see to it that pos + 4 lies within s.
uint32_t u32_at(const std::string &s, size_t pos)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--)
        v = v << 8 | uint8_t(s[pos + i]);
    return v;
}

// The two bytes are joined as unsigned and the sum is then narrowed, which brings back the sign:
// fd ff becomes 0xFFFD, that is -3.
int16_t i16_at(const std::string &s, size_t pos)
{
    return int16_t(uint8_t(s[pos]) | uint8_t(s[pos + 1]) << 8);
}

// Overwrites four bytes in place, lowest first, so the length of s and the position of everything
// after it stay as they were.
void patch_u32(std::string &s, size_t pos, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s[pos + i] = char(v >> (8 * i));
}

// Depends on w and h alone, so a test can build the same pixels again to compare with. The i / 4
// term moves each pixel on from the one before: the first starts with 0, 7, 14, 21 and the second
// with 29.
std::vector<uint8_t> gradient(int w, int h)
{
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i++)
        px[i] = uint8_t(i * 7 + i / 4);
    return px;
}

std::vector<uint8_t> wav_bytes()
{
    // The explicit length keeps the NUL bytes of the size field; without it the string would end
    // after the fifth byte. Only these 16 bytes are a real header, the 28 that follow are filler
    // up to 44.
    std::string s("RIFF\x24\0\0\0WAVEfmt ", 16);
    s.resize(44, '\x01');
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Joins the LZ4 chunks of an image record's pixel data; fails the test on a
// chunk that breaks the 64 KiB limits.
std::vector<uint8_t> unpack_pixels(const std::string &data)
{
    // Each chunk is a 4-byte length followed by that many bytes of LZ4 data, with no count in
    // front, so the walk ends when pos reaches the end of data. Empty data gives an empty result.
    std::vector<uint8_t> out;
    size_t pos = 0;
    // One full chunk is all the room there is, so a chunk that unpacks to more makes
    // LZ4_decompress_safe return a negative number and fails the test.
    std::vector<char> block(packer::CHUNK_SIZE);
    while (pos < data.size()) {
        uint32_t len = u32_at(data, pos);
        pos += 4;
        EXPECT_LE(len, packer::CHUNK_SIZE);
        EXPECT_LE(pos + len, data.size());
        int n = LZ4_decompress_safe(data.data() + pos, block.data(), int(len),
                                    int(block.size()));
        EXPECT_GT(n, 0);
        // EXPECT_GT does not stop the function, and a negative n would make the range inserted
        // below invalid.
        if (n <= 0)
            break;
        out.insert(out.end(), block.begin(), block.begin() + n);
        pos += len;
    }
    return out;
}

// Runs each test in a scratch folder with the small slot counts set. The reader looks for
// Assets.dat in the current folder, so a test writes its file there before its first AssetFile
// query.
class AssetFileTest : public ::testing::Test
{
protected:
    void SetUp() override { set_asset_counts(SMALL); }
    void TearDown() override { reset_assets(); }

    // Images 0 (gradient, 200 x 100: two chunks) and 1 (one colour), image
    // slot 2 empty; sound 0 a WAV, slot 1 empty; shader 0 empty, shader 1
    // with sources; one file slot.
    static packer::AssetSet sample_set()
    {
        // Ids left out here become the empty slots of the packed file. One shader source ends in a
        // newline and the other does not, which shows whether the packer alters the text.
        packer::AssetSet set;
        packer::ImageItem a;
        a.width = 200;
        a.height = 100;
        a.hotspot_x = -3;
        a.hotspot_y = 4;
        a.action_x = 10;
        a.action_y = -20;
        a.rgba = gradient(200, 100);
        set.images[0] = a;
        packer::ImageItem b;
        b.width = 3;
        b.height = 2;
        // Three by two pixels of 4 bytes each, 24 bytes in all, filled below with one repeated
        // value so that the packer marks the image as a single colour.
        b.rgba.assign(3 * 2 * 4, 0);
        for (size_t i = 0; i < b.rgba.size(); i += 4)
            std::memcpy(&b.rgba[i], "\x10\x20\x30\xff", 4);
        set.images[1] = b;
        set.sounds[0].audio_type = packer::AUDIO_WAV;
        set.sounds[0].data = wav_bytes();
        set.shaders[1].vertex = "void main() { gl_Position = ftransform(); }";
        set.shaders[1].fragment = "void main() { gl_FragColor = vec4(1.0); }\n";
        return set;
    }

    // Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value.
    // After a failed build the test therefore goes on with whatever data holds.
    std::string pack(const packer::AssetSet &set, const AssetCounts &counts = SMALL)
    {
        std::string data, error;
        EXPECT_TRUE(packer::build_asset_file(set, counts, data, error)) << error;
        return data;
    }

    // dir has to be declared before cd, which is initialised from its path. Members are destroyed
    // in reverse order, so cd goes first.
    ScratchDir dir;
    ChangeDir cd{dir.path()};
};

TEST_F(AssetFileTest, SectionsFollowTheHeaderInTypeOrder)
{
    std::string data = pack(sample_set());
    dir.write("Assets.dat", data);

    EXPECT_EQ(AssetFile::get_offset(0, AssetFile::IMAGE_DATA), SMALL_HEADER);
    // Runs along the file: each section has to start where the sizes of the earlier ones end. A
    // type without slots has no offset to ask for, but its size is still added.
    uint32_t expect = SMALL_HEADER;
    uint32_t total = 0;
    for (int t = 0; t < AssetFile::TYPE_COUNT; t++) {
        auto type = AssetFile::AssetType(t);
        if (SMALL.items[t] > 0) {
            EXPECT_EQ(AssetFile::get_offset(0, type), expect) << "type " << t;
        }
        // Offsets rise strictly even across empty slots, since an empty slot still stores its
        // fixed fields: 17 bytes for an image, 8 for a sound.
        for (uint32_t id = 1; id < SMALL.items[t]; id++)
            EXPECT_GT(AssetFile::get_offset(id, type),
                      AssetFile::get_offset(id - 1, type));
        expect += AssetFile::get_size(type);
        total += AssetFile::get_size(type);
    }
    // Header and sections together account for the whole file, so there is no padding between them
    // and nothing after the last one.
    EXPECT_EQ(SMALL_HEADER + total, data.size());
    // The sizes are those the header stores, after the offset tables.
    EXPECT_EQ(AssetFile::get_size(AssetFile::SOUND_DATA),
              u32_at(data, (3 + 2 + 2 + 1 + 1) * 4));
    // Sound slots are 8 bytes + data; the empty slot is the last 8.
    EXPECT_EQ(AssetFile::get_size(AssetFile::SOUND_DATA), 8 + wav_bytes().size() + 8);
    // No slots means no bytes, while the single empty file slot still stores its 4-byte length.
    EXPECT_EQ(AssetFile::get_size(AssetFile::FONT_DATA), 0u);
    EXPECT_EQ(AssetFile::get_size(AssetFile::FILE_DATA), 4u);
}

TEST_F(AssetFileTest, ImageRecordsSitAtOffsetMinusImageZeroInsideTheSection)
{
    packer::AssetSet set = sample_set();
    std::string data = pack(set);
    dir.write("Assets.dat", data);

    // What the start-up preload does: one read of the whole section.
    uint32_t base = AssetFile::get_offset(0, AssetFile::IMAGE_DATA);
    std::string section = data.substr(base, AssetFile::get_size(AssetFile::IMAGE_DATA));
    EXPECT_EQ(AssetFile::get_offset(0, AssetFile::IMAGE_DATA) - base, 0u);

    struct Case {
        unsigned int id;
        int width, height, hotspot_x, hotspot_y, action_x, action_y;
        unsigned int flags;
    } cases[] = {
        {0, 200, 100, -3, 4, 10, -20, 0},
        {1, 3, 2, 0, 0, 0, 0, packer::IMAGE_SINGLE_COLOR},
        {2, 0, 0, 0, 0, 0, 0, packer::IMAGE_EMPTY_SLOT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // Offsets count from the start of the file. Taking off the offset of image 0 turns them
        // into positions within the section.
        size_t p = AssetFile::get_offset(c.id, AssetFile::IMAGE_DATA) - base;
        // A record begins with 17 fixed bytes: six 16-bit values, the flags byte at 12 and the
        // 32-bit size of the packed pixels at 13. The check comes first because the reads below do
        // not test their range.
        ASSERT_LE(p + 17, section.size());
        EXPECT_EQ(i16_at(section, p + 0), c.width);
        EXPECT_EQ(i16_at(section, p + 2), c.height);
        EXPECT_EQ(i16_at(section, p + 4), c.hotspot_x);
        EXPECT_EQ(i16_at(section, p + 6), c.hotspot_y);
        EXPECT_EQ(i16_at(section, p + 8), c.action_x);
        EXPECT_EQ(i16_at(section, p + 10), c.action_y);
        EXPECT_EQ(uint8_t(section[p + 12]), c.flags);
        uint32_t size = u32_at(section, p + 13);
        ASSERT_LE(p + 17 + size, section.size());
        std::vector<uint8_t> pixels = unpack_pixels(section.substr(p + 17, size));
        if (c.id < 2)
            EXPECT_EQ(pixels, set.images[c.id].rgba);
        else
            EXPECT_EQ(size, 0u);
    }
}

TEST_F(AssetFileTest, IncompressiblePixelsStayWithinTheChunkLimit)
{
    // Three full chunks and a remainder of 100 bytes. LZ4 makes random bytes slightly larger, so
    // 64 KiB of them packed as one chunk would break the limit on the stored length. The fixed
    // seed gives the same bytes in every run.
    std::vector<uint8_t> noise(3 * packer::CHUNK_SIZE + 100);
    std::mt19937 rng(7);
    for (uint8_t &b : noise)
        b = uint8_t(rng());
    std::string data = packer::compress_pixels(noise.data(), noise.size());
    EXPECT_EQ(unpack_pixels(data), noise);
}

TEST_F(AssetFileTest, SetItemPositionsAtSoundAndShaderRecords)
{
    packer::AssetSet set = sample_set();
    dir.write("Assets.dat", pack(set));

    AssetFile file;
    file.open();
    ASSERT_TRUE(file.is_open());

    auto read_u32 = [&file]() {
        unsigned char b[4] = {};
        EXPECT_EQ(file.read(b, 4), 4u);
        // The top byte is widened to unsigned before the shift, as a value from 0x80 up would not
        // fit a signed int.
        return uint32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
    };
    auto read_text = [&file](uint32_t n) {
        std::string s(n, '\0');
        // An empty string has no bytes to read into, so a length of 0 skips the read.
        if (n > 0) {
            EXPECT_EQ(file.read(&s[0], n), n);
        }
        return s;
    };

    file.set_item(0, AssetFile::SOUND_DATA);
    EXPECT_EQ(read_u32(), uint32_t(packer::AUDIO_WAV));
    uint32_t size = read_u32();
    std::string bytes = read_text(size);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), wav_bytes());

    file.set_item(1, AssetFile::SOUND_DATA);
    EXPECT_EQ(read_u32(), uint32_t(packer::AUDIO_NONE));
    EXPECT_EQ(read_u32(), 0u);

    // Sources keep their stored length and carry no NUL.
    file.set_item(1, AssetFile::SHADER_DATA);
    uint32_t vlen = read_u32();
    EXPECT_EQ(read_text(vlen), set.shaders[1].vertex);
    uint32_t flen = read_u32();
    EXPECT_EQ(read_text(flen), set.shaders[1].fragment);
    // Shader 1 is the last shader and files follow shaders, so reading both sources to their end
    // must leave the position exactly at the file section.
    EXPECT_EQ(long(file.tell()), long(AssetFile::get_offset(0, AssetFile::FILE_DATA)));

    // Goes back to an earlier record, which shows that set_item does not depend on where the last
    // read ended. An empty shader is two zero lengths.
    file.set_item(0, AssetFile::SHADER_DATA);
    EXPECT_EQ(read_u32(), 0u);
    EXPECT_EQ(read_u32(), 0u);
}

TEST_F(AssetFileTest, HeaderIsReadOnce)
{
    dir.write("Assets.dat", pack(sample_set()));
    // This first query loads the header that the rest of the test expects to stay in use.
    uint32_t sound0 = AssetFile::get_offset(0, AssetFile::SOUND_DATA);

    // A different file in its place changes nothing until the next run.
    dir.write("Assets.dat", pack(packer::AssetSet()));
    // The new file has three empty images of 17 bytes, so its own sound 0 lies at 56 + 51 = 107.
    // Getting the old offset shows that the header was not read again, and opening an AssetFile
    // below must not change that either.
    EXPECT_EQ(AssetFile::get_offset(0, AssetFile::SOUND_DATA), sound0);
    AssetFile file;
    file.open();
    file.set_item(0, AssetFile::SOUND_DATA);
    EXPECT_EQ(AssetFile::get_offset(0, AssetFile::SOUND_DATA), sound0);
}

TEST_F(AssetFileTest, GameCountsGiveTheFixedHeaderSize)
{
    // SetUp has put the small counts in place; this drops them so that the reader works with the
    // game's own.
    reset_assets();
    packer::AssetSet set;
    set.shaders[116].vertex = "v";
    std::string data = pack(set, GAME_ASSET_COUNTS);
    dir.write("Assets.dat", data);

    EXPECT_EQ(AssetFile::get_offset(0, AssetFile::IMAGE_DATA), 14208u);
    EXPECT_EQ(AssetFile::get_size(AssetFile::IMAGE_DATA), 3185u * 17);
    EXPECT_EQ(AssetFile::get_offset(0, AssetFile::SOUND_DATA), 14208u + 3185 * 17);
    // The record of shader 116 is a length of 4 bytes, the one byte "v" and a second length of 4
    // bytes: 9 in all, at the very end of the file.
    EXPECT_EQ(AssetFile::get_offset(116, AssetFile::SHADER_DATA), data.size() - 9);
}

TEST_F(AssetFileTest, EmbeddedFilesAndNameLookups)
{
    std::string data = pack(sample_set());
    // The file slot is the last thing in the packed data, so its bytes can simply be appended. Its
    // length word then lies 4 + 5 = 9 bytes before the end.
    data += "hello";
    patch_u32(data, data.size() - 9, 5); // the file slot's length
    // The size words start at byte 32 and the file section is the fifth, at 48. It has to grow
    // from 4 to 9 to take in the new bytes.
    patch_u32(data, SMALL_HEADER - 8, 9);
    dir.write("Assets.dat", data);

    // Starts with other text, so a read that leaves the string untouched fails too.
    std::string text = "stale";
    TempPath(0).read(text);
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(get_file_id("anything"), -1);
    EXPECT_EQ(create_temp_file("anything"), -1);
}

// Damaged files: each gives a log line and empty items, never a read outside
// the file.
TEST_F(AssetFileTest, DamagedFilesLogAndReadEmpty)
{
    const std::string good = pack(sample_set());
    // Byte positions of header words: the offset of image 1 is the second word, that of sound 0
    // follows the three images, and the size of the image section follows all eight offsets, at
    // byte 32.
    const uint32_t image1 = 4, sound0 = 3 * 4, image_size = (3 + 2 + 2 + 1) * 4;

    // The log text is a part of the expected line, and type and id name the item asked for once
    // the damage is done.
    struct Case {
        const char *name;
        std::function<void(std::string &)> damage; // null: no file at all
        const char *log;
        AssetFile::AssetType type;
        unsigned int id;
    } cases[] = {
        {"missing", nullptr, "Could not open asset file ./Assets.dat",
         AssetFile::SOUND_DATA, 0},
        {"empty", [](std::string &s) { s.clear(); }, "header is short: read 0 of 56",
         AssetFile::SOUND_DATA, 0},
        {"short header", [](std::string &s) { s.resize(SMALL_HEADER - 1); },
         "header is short: read 55 of 56", AssetFile::SOUND_DATA, 0},
        {"cut after the header", [](std::string &s) { s.resize(SMALL_HEADER + 20); },
         "item offsets lie outside the file", AssetFile::SOUND_DATA, 0},
        {"offset past the end",
         [=](std::string &s) { patch_u32(s, sound0, 0xFFFFFFF0u); },
         "has offset 4294967280 outside the asset file", AssetFile::SOUND_DATA, 0},
        {"offset inside the header", [=](std::string &s) { patch_u32(s, image1, 8); },
         "has offset 8 outside the asset file", AssetFile::IMAGE_DATA, 1},
        {"negative section size",
         [=](std::string &s) { patch_u32(s, image_size, 0xFFFFFFFFu); },
         "section 0 claims 4294967295 bytes", AssetFile::SOUND_DATA, 5},
        {"id out of range", [](std::string &) {}, "Asset item out of range: type 1, id 5",
         AssetFile::SOUND_DATA, 5},
        {"embedded file past the end",
         [=](std::string &s) { patch_u32(s, s.size() - 4, 1000); },
         "Embedded file 0 runs past the end", AssetFile::FILE_DATA, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the reader forget the header it holds. Without this, later cases would be answered
        // from the first case's file.
        set_asset_counts(SMALL);
        std::string data = good;
        std::remove("Assets.dat");
        if (c.damage) {
            c.damage(data);
            dir.write("Assets.dat", data);
        }
        // Has to start before the first query below, because that is when the header is read and
        // its faults are logged.
        LogCapture log;

        uint32_t base = AssetFile::get_offset(0, AssetFile::IMAGE_DATA);
        uint32_t section = AssetFile::get_size(AssetFile::IMAGE_DATA);
        if (c.damage) {
            // Added in 64 bits, since a size of 4294967295 plus 56 would wrap to 55 in 32 bits and
            // pass. For a file shorter than the header the limit is 0, so offset and size must
            // both be 0.
            EXPECT_LE(uint64_t(base) + section,
                      data.size() < SMALL_HEADER ? 0 : data.size());
        }

        AssetFile file;
        file.open();
        file.set_item(c.id, c.type);
        if (c.type == AssetFile::FILE_DATA) {
            std::string text = "stale";
            TempPath(c.id).read(text);
            EXPECT_EQ(text, "");
        } else {
            char buf[8];
            // A file that did not open counts as having read nothing; an open one must give no
            // bytes after set_item has refused the item.
            EXPECT_EQ(file.is_open() ? file.read(buf, sizeof(buf)) : 0u, 0u);
        }
        EXPECT_TRUE(log.contains(c.log)) << log.text();
    }
}

TEST_F(AssetFileTest, GoodFileLogsNothing)
{
    dir.write("Assets.dat", pack(sample_set()));
    LogCapture log;
    AssetFile file;
    file.open();
    // Takes in the empty slot 2, which is a valid item and must not be logged as a fault.
    for (unsigned int id = 0; id < 3; id++)
        file.set_item(id, AssetFile::IMAGE_DATA);
    AssetFile::get_size(AssetFile::IMAGE_DATA);
    EXPECT_EQ(log.text(), "");
}

// Does not change the current folder, so the relative paths in a manifest can only be found
// through the folder the manifest is in.
class ManifestTest : public ::testing::Test
{
protected:
    std::string png(const std::string &name, int w, int h)
    {
        std::vector<uint8_t> px = gradient(w, h);
        std::string path = dir.file(name);
        // stbi_write_png does not create folders, so those in the name are made first.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_NE(stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4), 0);
        return path;
    }

    ScratchDir dir;
};

TEST_F(ManifestTest, ReadsItemsRelativeToItsFolder)
{
    png("img/a.png", 5, 3);
    std::vector<uint8_t> wav = wav_bytes();
    dir.write("snd/s.wav", std::string(wav.begin(), wav.end()));
    dir.write("snd/m.ogg", std::string("OggS\0\2", 6));
    dir.write("glsl/v.glsl", "vertex");
    dir.write("glsl/f.glsl", "fragment");
    std::string manifest =
        dir.write("all.manifest", "# sample\n"
                                  "\n"
                                  "image 4 img/a.png 1 -2 3 4   # points\n"
                                  "image 0 img/a.png\n"
                                  "  sound 1 snd/s.wav\n"
                                  "sound 0 snd/m.ogg\n"
                                  "shader 2 glsl/v.glsl glsl/f.glsl\n");
    packer::AssetSet set;
    std::string error;
    ASSERT_TRUE(packer::read_manifest(manifest, set, error)) << error;

    // Only the ids given are stored: 4 and 0 make two entries, not five slots.
    ASSERT_EQ(set.images.size(), 2u);
    const packer::ImageItem &a = set.images[4];
    EXPECT_EQ(a.width, 5);
    EXPECT_EQ(a.height, 3);
    EXPECT_EQ(a.hotspot_x, 1);
    EXPECT_EQ(a.hotspot_y, -2);
    EXPECT_EQ(a.action_x, 3);
    EXPECT_EQ(a.action_y, 4);
    EXPECT_EQ(a.rgba, gradient(5, 3));
    EXPECT_EQ(set.images[0].hotspot_x, 0);
    EXPECT_EQ(set.sounds[1].audio_type, uint32_t(packer::AUDIO_WAV));
    EXPECT_EQ(set.sounds[0].audio_type, uint32_t(packer::AUDIO_OGG));
    EXPECT_EQ(set.sounds[0].data.size(), 6u);
    EXPECT_EQ(set.shaders[2].vertex, "vertex");
    EXPECT_EQ(set.shaders[2].fragment, "fragment");
    EXPECT_EQ(set.inputs.size(), 6u);
}

TEST_F(ManifestTest, BadLinesAreRejectedWithTheirLine)
{
    // A readable image, so that the lines naming it fail for the reason under test and not for a
    // missing file.
    png("a.png", 2, 2);
    // The name ends in .wav but the content does not match, so the sound must be judged by its
    // bytes.
    dir.write("noise.wav", "not a sound at all");
    // The number in an error counts blank lines too, hence :2 for an image line after an empty
    // one. The coordinate 40000 is refused because a 16-bit point ends at 32767.
    struct Case {
        const char *text;
        const char *error;
    } cases[] = {
        {"picture 0 a.png\n", ":1: unknown kind picture"},
        {"image x a.png\n", ":1: expected a kind and an id"},
        {"image -1 a.png\n", ":1: expected a kind and an id"},
        {"\nimage 0\n", ":2: expected: image"},
        {"image 0 a.png 1 2 3\n", ":1: expected: image"},
        {"image 0 a.png 1 2 3 40000\n", ":1: bad point coordinate 40000"},
        {"image 0 a.png\nimage 0 a.png\n", ":2: image 0 given twice"},
        {"image 0 missing.png\n", "missing.png"},
        {"sound 0 noise.wav\n", "neither a RIFF WAVE nor an Ogg file"},
        {"sound 0 none.ogg\n", "none.ogg: cannot be read"},
        {"shader 0 a.png\n", ":1: expected: shader"},
        {"shader 0 a.png none.glsl\n", "none.glsl: cannot be read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::string manifest = dir.write("bad.manifest", c.text);
        // A new set for each case, so an id stored by an earlier one cannot be reported as given
        // twice.
        packer::AssetSet set;
        std::string error;
        EXPECT_FALSE(packer::read_manifest(manifest, set, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(PackerTest, IdsMustFitTheCounts)
{
    packer::AssetSet set;
    // SMALL has two sound slots, 0 and 1, so 2 is the first id that does not fit. The build must
    // refuse it and name the id.
    set.sounds[2].audio_type = packer::AUDIO_OGG;
    std::string data, error;
    EXPECT_FALSE(packer::build_asset_file(set, SMALL, data, error));
    EXPECT_NE(error.find("sound id 2"), std::string::npos) << error;
}

} // namespace
