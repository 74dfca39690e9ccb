// Image records read from the asset file without GL: header fields, the
// single-colour and empty-slot flags, the alpha mask layout, and records that
// lie about their chunks. External images through the cache: key colours,
// cache hits, failures, unload and reload, and headers that claim more than a
// texture can hold.
#include "assetfile.h"
#include "image.h"
#include "imagecache.h"
#include "packer.h"
#include "support/pngfiles.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>

namespace
{

// Writes the low byte first, so 28 becomes 1C 00 00 00. The shifts fix that order whatever the
// host's own byte order is.
void put_u32(std::string &s, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s.push_back(char((v >> (8 * i)) & 0xFF));
}
// Two bytes, low one first. Masking after the shift keeps the two's complement pattern of a
// negative value, so -4 is stored as FC FF and the negative width case below can go through here.
void put_i16(std::string &s, int v)
{
    s.push_back(char(v & 0xFF));
    s.push_back(char((v >> 8) & 0xFF));
}

// Builds a record by hand so that its fields can disagree with its data, which the packer's output
// would not do. The header takes 17 bytes: two for width, two for height, eight for the four
// points, one for flags and four for the data size. A negative size means the true length of data;
// another value is written as it stands.
std::string record(int w, int h, uint8_t flags, const std::string &data,
                   int64_t size = -1)
{
    std::string r;
    put_i16(r, w);
    put_i16(r, h);
    for (int v : {1, 2, 3, 4})
        put_i16(r, v);
    r.push_back(char(flags));
    put_u32(r, size < 0 ? uint32_t(data.size()) : uint32_t(size));
    return r + data;
}

// An asset file whose only item is one image record.
std::string one_image_file(const std::string &rec)
{
    // Seven 32-bit words make a 28-byte header, and the first of them, 28, is the offset at which
    // the record starts. The second is the record's length as really built, so a record cut short
    // is also described as short here.
    std::string f;
    put_u32(f, 28);
    put_u32(f, uint32_t(rec.size()));
    for (int i = 0; i < 5; i++)
        put_u32(f, 0);
    return f + rec;
}

const AssetCounts ONE_IMAGE = {{1, 0, 0, 0, 0, 0}};
const AssetCounts FOUR_IMAGES = {{4, 0, 0, 0, 0, 0}};

class ImageRecord : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The images belong to the bank and outlive the test, so each of the four ids that
        // FOUR_IMAGES allows is unloaded and its flags put back to SHARED alone. Otherwise USED or
        // SINGLE_COLOR from one test would show up in the exact flag comparison of another.
        for (unsigned id = 0; id < 4; id++) {
            Image *image = get_internal_image_direct(id);
            image->unload();
            image->flags = Image::SHARED;
        }
        reset_image_file();
        reset_assets();
    }
    // The order of these two members matters: cd is initialised from dir's path, and since members
    // are destroyed in reverse, cd goes first and the scratch directory after it.
    ScratchDir dir;
    ChangeDir cd{dir.path()};
};

// Bytes whose pattern shifts along the buffer. The i * 7 term alone repeats every 256 bytes, so i
// / 4096 adds one for each 4096 bytes: byte 0 is 0 and byte 4096 is 1. Data decoded to the wrong
// place, such as chunks in the wrong order, then fails the memcmp.
std::vector<uint8_t> gradient(int w, int h)
{
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i++)
        px[i] = uint8_t(i * 7 + i / 4096);
    return px;
}

// Takes items through the real packer and back through the loader. Slot 0 is large enough to need
// several chunks, slot 1 has one colour throughout, and slot 2 is left out of the set although the
// counts allow four images, so it must come back as an empty slot.
TEST_F(ImageRecord, BankRecordsLoadFromTheFile)
{
    set_asset_counts(FOUR_IMAGES);
    packer::AssetSet set;
    packer::ImageItem a;
    a.width = 200; // 160,000 bytes: three chunks
    a.height = 200;
    a.hotspot_x = -3;
    a.hotspot_y = 4;
    a.action_x = 5;
    a.action_y = -6;
    a.rgba = gradient(200, 200);
    set.images[0] = a;
    packer::ImageItem b;
    b.width = 3;
    b.height = 2;
    // 24 bytes are 3 x 2 pixels of four channels. With each byte 9 the pixels are all alike, which
    // is what makes the packer mark the item as a single colour.
    b.rgba.assign(24, 9);
    set.images[1] = b;
    std::string data, error;
    ASSERT_TRUE(packer::build_asset_file(set, FOUR_IMAGES, data, error)) << error;
    dir.write("Assets.dat", data);
    LogCapture log;

    Image *img = get_internal_image(0);
    EXPECT_EQ(img, get_internal_image_direct(0));
    EXPECT_EQ(img->id, 0);
    EXPECT_EQ(img->width, 200);
    EXPECT_EQ(img->height, 200);
    EXPECT_EQ(img->hotspot_x, -3);
    EXPECT_EQ(img->hotspot_y, 4);
    EXPECT_EQ(img->action_x, 5);
    EXPECT_EQ(img->action_y, -6);
    // An exact comparison, so it also proves that the gradient was not taken for a single colour
    // or an empty slot.
    EXPECT_EQ(img->flags, Image::SHARED | Image::USED);
    ASSERT_NE(img->pixels, nullptr);
    EXPECT_EQ(memcmp(img->pixels, a.rgba.data(), a.rgba.size()), 0);

    Image *one = get_internal_image(1);
    EXPECT_EQ(one->flags & Image::SINGLE_COLOR, Image::SINGLE_COLOR);
    EXPECT_EQ(one->width, 3) << "a single colour keeps its size";
    EXPECT_EQ(one->height, 2);

    Image *empty = get_internal_image(2);
    EXPECT_EQ(empty->flags & Image::EMPTY_SLOT, Image::EMPTY_SLOT);
    EXPECT_EQ(empty->pixels, nullptr);
    EXPECT_EQ(log.text(), "Unused image used!\n") << "only the file read warns";
}

// Pixel n is bit n % 32 of word n / 32, counting along the rows without padding between them. In a
// picture 12 wide, (1, 2) is 2 * 12 + 1 = 25, in the first word, and (8, 2) is 32, the lowest bit
// of the second. The caller owns the returned array and frees it with delete[].
TEST(AlphaMask, BitOrderAndSolidFlag)
{
    // 12 x 3, opaque only at (1, 2) = pixel 25 and (8, 2) = pixel 32.
    std::vector<uint8_t> px(12 * 3 * 4, 0);
    px[25 * 4 + 3] = 255;
    // An alpha of 1 is enough to set the bit: the mask separates zero from non-zero and has no
    // threshold halfway.
    px[32 * 4 + 3] = 1;
    // Starts as the opposite of the expected result, so the check shows that the call wrote the
    // flag. The later calls alternate between true and false for the same effect.
    bool solid = true;
    uint32_t *mask = build_alpha_mask(px.data(), 36, &solid);
    EXPECT_FALSE(solid);
    EXPECT_EQ(mask[0], 1u << 25);
    EXPECT_EQ(mask[1], 1u) << "bits past the last pixel are 0";
    delete[] mask;

    std::vector<uint8_t> opaque(5 * 4, 255);
    mask = build_alpha_mask(opaque.data(), 5, &solid);
    EXPECT_TRUE(solid);
    EXPECT_EQ(mask[0], 0x1Fu);
    opaque[2 * 4 + 3] = 0;
    // Only the flag matters here, so this second mask is freed at once; mask still points to the
    // one from the call before and is freed separately below.
    delete[] build_alpha_mask(opaque.data(), 5, &solid);
    EXPECT_FALSE(solid) << "one transparent pixel clears it";
    delete[] mask;

    EXPECT_EQ(build_alpha_mask(nullptr, 0, &solid), nullptr);
    EXPECT_TRUE(solid) << "a 0 x 0 image counts as solid";
}

// Each case spoils one thing in a record that is otherwise good, and the load must end with null
// pixels. The intact record is loaded last through the same image object, which shows both that
// the base data was valid and that a failed load does not spoil the id for later ones.
TEST_F(ImageRecord, BadRecordsFailWithoutTouchingMemory)
{
    const std::vector<uint8_t> px = gradient(4, 4);
    const std::string good = packer::compress_pixels(px.data(), px.size());
    // The 64 bytes of a 4 x 4 picture fit in one chunk, so dropping the leading four-byte length
    // leaves just the compressed block, ready to be put behind a false length.
    std::string block = good.substr(4);
    auto chunk = [](int32_t len, const std::string &body) {
        std::string s;
        put_u32(s, uint32_t(len));
        return s + body;
    };
    // The pixel count cases keep the data and change the header: the chunk decodes to 64 bytes,
    // while 5 x 4 needs 80 and 4 x 3 only 48. Both must fail, so the decoded size has to match
    // exactly. The hand-written blocks pass their length to std::string, because a zero byte
    // inside the literal would otherwise end it early.
    struct Case {
        const char *name;
        std::string rec;
    } cases[] = {
        {"truncated chunk", record(4, 4, 0, good.substr(0, good.size() - 3))},
        {"chunk length negative", record(4, 4, 0, chunk(-5, block))},
        {"chunk length above 64 KiB", record(4, 4, 0, chunk(70000, block))},
        {"chunk length past the data",
         record(4, 4, 0, chunk(int32_t(block.size() + 9), block))},
        {"data size past the file", record(4, 4, 0, good, good.size() + 1000)},
        {"too few pixels", record(5, 4, 0, good)},
        {"too many pixels", record(4, 3, 0, good)},
        {"match before start",
         record(4, 4, 0, chunk(6, std::string("\x1f\x41\x05\x00\x00\x00", 6)))},
        {"literal run past the block",
         record(4, 4, 0, chunk(3, std::string("\xf0\xff\x41", 3)))},
        {"length overflow",
         record(4, 4, 0, chunk(8, std::string("\x1f\x41\x01\x00\xff\xff\xff\xff", 8)))},
        {"negative width", record(-4, 4, 0, good)},
        {"header cut short", record(4, 4, 0, good).substr(0, 9)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set_asset_counts(ONE_IMAGE);
        dir.write("Assets.dat", one_image_file(c.rec));
        // Comes after the rewrite and before the load, so that the load reads this case's file and
        // not anything held from the previous one. The image is also unloaded before the log
        // capture starts, which leaves only the load's own output to compare.
        reset_image_file();
        Image *img = get_internal_image_direct(0);
        img->unload();
        LogCapture log;
        img->load();
        EXPECT_EQ(img->pixels, nullptr);
        // The record cut to nine bytes does not hold a full 17-byte header, so for that case only
        // the null pixels are checked and not the log text.
        if (c.rec.size() >= 17) {
            EXPECT_EQ(log.text(), "Could not load image 0\n");
        }
        reset_assets();
    }
    // The same record intact decodes.
    set_asset_counts(ONE_IMAGE);
    dir.write("Assets.dat", one_image_file(record(4, 4, 0, good)));
    reset_image_file();
    Image *img = get_internal_image_direct(0);
    img->load();
    ASSERT_NE(img->pixels, nullptr);
    EXPECT_EQ(memcmp(img->pixels, px.data(), px.size()), 0);
}

// A header may claim up to 32,767 x 32,767 pixels, 4 GB, over a few bytes of
// data: the claim is checked against what the chunks can decode to before
// anything is allocated. The load runs in a child whose address space is
// capped below the claim (not under ASan, which needs its shadow mappings),
// so an allocation of it would fail and say so.
TEST_F(ImageRecord, AClaimTheDataCannotFillIsRefusedBeforeAllocating)
{
    const std::vector<uint8_t> px = gradient(64, 64);
    const std::string good = packer::compress_pixels(px.data(), px.size());
    // One colour compresses as far as LZ4 goes: the check must still let it in.
    const std::vector<uint8_t> flat(size_t(256) * 256 * 4, 7);
    const std::string runs = packer::compress_pixels(flat.data(), flat.size());
    // Makes sure the sample is an extreme one: 256 x 256 x 4 is 262,144 bytes, so the compressed
    // form must stay under 1,311. If the packer compressed less well, the last case would no
    // longer test the upper end of the plausibility check.
    ASSERT_LT(runs.size() * 200, flat.size());
    // An empty log means that the image must load. The 64 x 65 case needs 16,640 bytes where the
    // data decodes to 16,384; its sides are within the texture limit, so it gets the plain message
    // without a reason.
    struct Case {
        const char *name;
        std::string rec;
        const char *log;
    } cases[] = {
        {"4 GB over 16 KB", record(32767, 32767, 0, good),
         "Could not load image \"0\": 32767x32767 is larger than the largest texture "
         "(16384)\n"},
        {"single colour, 4 GB", record(32767, 32767, 1, good),
         "Could not load image \"0\": 32767x32767 is larger than the largest texture "
         "(16384)\n"},
        {"one row too many", record(64, 65, 0, good), "Could not load image 0\n"},
        {"the data's own size", record(64, 64, 0, good), ""},
        {"one colour, 256 x 256", record(256, 256, 1, runs), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set_asset_counts(ONE_IMAGE);
        dir.write("Assets.dat", one_image_file(c.rec));
        reset_image_file();
        // Empties the stdio buffers before the fork. Text still waiting in them would be copied
        // into the child and could be printed twice.
        fflush(nullptr);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
#ifndef __SANITIZE_ADDRESS__
            // 1 GiB as both the soft and the hard limit. It is set in the child only, since the
            // parent could not raise the hard limit again without privileges.
            const rlimit cap = {rlim_t(1) << 30, rlim_t(1) << 30};
            setrlimit(RLIMIT_AS, &cap);
#endif
            Image *img = get_internal_image_direct(0);
            img->unload();
            LogCapture log;
            img->load();
            const bool loaded = img->pixels != nullptr;
            // The two halves have to agree: pixels must exist exactly when no message was
            // expected.
            const bool expected = log.text() == c.log && loaded == (*c.log == '\0');
            // _exit skips destructors and exit handlers, so the child neither removes the scratch
            // directory that the parent still uses nor runs the rest of the test program.
            _exit(expected ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal fails here as well, so a crash in the loader counts against
        // the case without ending the whole test run.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        reset_assets();
    }
}

// External images.
class ExternalImage : public ::testing::Test
{
protected:
    // The pixel words are handed to the PNG writer as raw bytes, so the integers that fn returns
    // must lie in memory as red, green, blue, alpha. Rows are packed, w * 4 bytes apart.
    std::string png(const std::string &name, int w, int h,
                    std::function<uint32_t(int, int)> fn)
    {
        std::vector<uint32_t> px(size_t(w) * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                px[size_t(y) * w + x] = fn(x, y);
        std::string path = dir.file(name);
        EXPECT_TRUE(stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4));
        return path;
    }
    // Copies the four bytes out with memcpy because pixels is a byte buffer, which gives no
    // promise of alignment for a 32-bit read. The result compares directly with rgba(), as png()
    // stored its words in the same way.
    static uint32_t pixel(Image *img, int x, int y)
    {
        uint32_t v;
        memcpy(&v, img->pixels + (size_t(y) * img->width + x) * 4, 4);
        return v;
    }
    ScratchDir dir;
};

uint32_t rgba(int r, int g, int b, int a = 255)
{
    return BaseColor(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)).get_int();
}

// The key's alpha selects the mode. At 255 the given colour becomes transparent; at 254 the key is
// taken from the top-left pixel, here (10, 20, 30), and the colour passed in is ignored; at 0
// nothing is keyed even though the colour matches. Mode 254 also clears the half-transparent pixel
// at (0, 1), so it compares colour without alpha. A keyed pixel loses only its alpha and keeps its
// colour.
TEST_F(ExternalImage, KeyColourModes)
{
    // Top-left (10, 20, 30); a magenta pixel at (1, 0); the key colour at
    // half alpha at (0, 1).
    auto fill = [](int x, int y) {
        if (x == 0 && y == 0)
            return rgba(10, 20, 30);
        if (x == 1 && y == 0)
            return rgba(255, 0, 255);
        if (x == 0 && y == 1)
            return rgba(10, 20, 30, 128);
        return rgba(1, 2, 3);
    };
    std::string path = png("key.png", 3, 2, fill);
    struct Case {
        BaseColor key;
        uint32_t want[3]; // pixels (0, 0), (1, 0), (0, 1)
    } cases[] = {
        {BaseColor(255, 0, 255, 255),
         {rgba(10, 20, 30), rgba(255, 0, 255, 0), rgba(10, 20, 30, 128)}},
        {BaseColor(0, 0, 0, 254),
         {rgba(10, 20, 30, 0), rgba(255, 0, 255), rgba(10, 20, 30, 0)}},
        {BaseColor(10, 20, 30, 0),
         {rgba(10, 20, 30), rgba(255, 0, 255), rgba(10, 20, 30, 128)}},
        {BaseColor(77, 77, 77, 255),
         {rgba(10, 20, 30), rgba(255, 0, 255), rgba(10, 20, 30, 128)}},
    };
    for (const Case &c : cases) {
        // Built directly and not through the cache, which would hand back the first case's picture
        // for the same path whatever the key.
        FileImage img(path, 0, 0, 0, 0, c.key);
        img.load();
        ASSERT_NE(img.pixels, nullptr);
        EXPECT_EQ(img.width, 3);
        EXPECT_EQ(img.height, 2);
        EXPECT_EQ(pixel(&img, 0, 0), c.want[0]) << int(c.key.a);
        EXPECT_EQ(pixel(&img, 1, 0), c.want[1]) << int(c.key.a);
        EXPECT_EQ(pixel(&img, 0, 1), c.want[2]) << int(c.key.a);
        if (c.key.a == 254) {
            EXPECT_EQ(img.transparent_color, BaseColor(10, 20, 30, 255));
        }
    }
}

TEST_F(ExternalImage, CacheHitFailureUnloadAndReload)
{
    std::string path = png("a.png", 2, 2, [](int, int) { return rgba(255, 0, 255); });
    LogCapture log;
    Image *first = get_image_cache(path, 5, 6, 7, 8, BaseColor(255, 0, 255, 255));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->flags, Image::FILE_IMAGE | Image::USED | Image::SHARED);
    EXPECT_EQ(first->hotspot_x, 0) << "points are ignored";
    EXPECT_EQ(pixel(first, 0, 0), rgba(255, 0, 255, 0));
    // Another key colour does not reload or change the entry.
    EXPECT_EQ(get_image_cache(path, 0, 0, 0, 0, BaseColor(0, 0, 0, 0)), first);
    EXPECT_EQ(pixel(first, 0, 0), rgba(255, 0, 255, 0));
    // The same file by another spelling of its path is not found, so callers have to pass an
    // identical string to get a hit.
    EXPECT_FALSE(has_image_cache(dir.file("./a.png")))
        << "paths are keys exactly as given";
    EXPECT_EQ(log.text(), "");

    // Rewritten on disk: unchanged until unloaded, then read again into the
    // same object with its key colour.
    png("a.png", 3, 1,
        [](int x, int) { return x == 2 ? rgba(255, 0, 255) : rgba(0, 9, 0); });
    EXPECT_EQ(first->width, 2);
    unload_image_cache(path);
    // The log was still empty before the unload, so both lines come from that one call.
    EXPECT_EQ(log.text(),
              "Found image in cache: " + path + "\nUnloaded image: " + path + "\n");
    // Unloading drops the pixels but keeps the entry and its object, so pointers handed out
    // earlier remain usable and the next request fills the same object.
    EXPECT_EQ(first->pixels, nullptr);
    EXPECT_TRUE(has_image_cache(path));
    EXPECT_EQ(get_image_cache(path, 0, 0, 0, 0, BaseColor()), first);
    EXPECT_EQ(first->width, 3);
    EXPECT_EQ(pixel(first, 0, 0), rgba(0, 9, 0));
    // The reload was asked for with a default BaseColor, yet magenta is transparent: the key
    // colour of the first request stays with the entry.
    EXPECT_EQ(pixel(first, 2, 0), rgba(255, 0, 255, 0));

    // A failed load is remembered as none and not retried until unloaded.
    log.clear();
    std::string missing = dir.file("missing.png");
    EXPECT_EQ(get_image_cache(missing, 0, 0, 0, 0, BaseColor()), nullptr);
    EXPECT_EQ(log.text(), "Could not load image " + missing + "\n");
    EXPECT_TRUE(has_image_cache(missing));
    // The file now exists, but the remembered failure still answers. Unloading a failed name
    // removes it altogether, unlike a loaded picture, and only then is the disk tried again.
    png("missing.png", 1, 1, [](int, int) { return rgba(1, 1, 1); });
    EXPECT_EQ(get_image_cache(missing, 0, 0, 0, 0, BaseColor()), nullptr);
    unload_image_cache(missing);
    EXPECT_FALSE(has_image_cache(missing));
    EXPECT_NE(get_image_cache(missing, 0, 0, 0, 0, BaseColor()), nullptr);

    // Not decodable; and unloading a path never requested does nothing.
    std::string junk = dir.write("junk.png", "not a picture");
    log.clear();
    EXPECT_EQ(get_image_cache(junk, 0, 0, 0, 0, BaseColor()), nullptr);
    EXPECT_EQ(log.text(), "Could not load image " + junk + "\n");
    log.clear();
    unload_image_cache(dir.file("never.png"));
    EXPECT_EQ(log.text(), "");
}

TEST_F(ExternalImage, WindowEndForgetsFailuresAndAFileGoneSinceIsOne)
{
    std::string path = png("b.png", 1, 1, [](int, int) { return rgba(1, 2, 3); });
    std::string missing = dir.file("later.png");
    Image *b = get_image_cache(path, 0, 0, 0, 0, BaseColor());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(get_image_cache(missing, 0, 0, 0, 0, BaseColor()), nullptr);

    // What a window's end does: pictures unloaded, failed names forgotten.
    unload_cached_images();
    EXPECT_TRUE(has_image_cache(path));
    EXPECT_FALSE(has_image_cache(missing));
    png("later.png", 1, 1, [](int, int) { return rgba(4, 5, 6); });
    EXPECT_NE(get_image_cache(missing, 0, 0, 0, 0, BaseColor()), nullptr);

    // The file read before is gone: logged once, then a failed name.
    unload_cached_images();
    ASSERT_EQ(std::remove(path.c_str()), 0);
    // Starts after the earlier failure of later.png, so the log covers just the two requests for
    // the removed file. The first logs, and the second is answered by the remembered failure.
    LogCapture log;
    EXPECT_EQ(get_image_cache(path, 0, 0, 0, 0, BaseColor()), nullptr);
    EXPECT_EQ(get_image_cache(path, 0, 0, 0, 0, BaseColor()), nullptr);
    EXPECT_EQ(log.text(), "Could not load image " + path + "\n");
}

// The process's peak address-space size in KiB; a child's starts at its
// size when forked.
long vm_peak_kib()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    // The line reads like "VmPeak:   1234 kB". The prefix is seven characters long, and stol skips
    // the blanks before the number and stops at the unit. A result of -1 means that no such line
    // was found, which the caller treats as a failure for refused files.
    while (std::getline(in, line))
        if (line.compare(0, 7, "VmPeak:") == 0)
            return std::stol(line.substr(7));
    return -1;
}

// Without a window there is no context to ask, so the largest side is the
// fixed 16,384; a picture has at most 2048 x 2048 pixels. A header past
// either is refused before the decoder allocates for the claim (up to a GiB
// of zeroes for the row data, and as much again as RGBA); the name then
// fails as a missing image does. Some files really hold what they claim,
// in a few hundred KB. The load runs in a child, where the peak
// address-space size shows whether the claim was allocated.
TEST_F(ExternalImage, AHeaderClaimingMoreThanAPictureMayHaveIsRefusedBeforeDecoding)
{
    auto side = [](const char *size) {
        return std::string(size) + " is larger than the largest texture (16384)";
    };
    auto pixels = [](const char *size) {
        return std::string(size) + " is more than the 4194304 pixels a picture may have";
    };
    auto inflated = [](const char *rows, const char *size) {
        return std::string("its image data inflates past the ") + rows + " bytes of its " +
               size + " rows";
    };
    // The side is checked before the pixel count: 30000 x 8000 breaks both limits and reports the
    // side. 16384 x 256 is 4,194,304 pixels, exactly the limit, and loads, while 2049 x 2048 is
    // 4,196,352 and does not. A 24 pixel row at one bit takes three bytes and a filter byte, so 24
    // rows make 96 and the 97th byte is one too many.
    struct Case {
        const char *name;
        std::string file;
        std::string refusal; // empty: loads
    } cases[] = {
        {"30000 x 8000 RGBA, 960 MB of rows", pngfiles::png_claiming(30000, 8000, 6),
         side("30000x8000")},
        {"8000 x 30000 RGB, 720 MB of rows", pngfiles::png_claiming(8000, 30000, 2),
         side("8000x30000")},
        {"16385 x 1, one past the side", pngfiles::png_claiming(16385, 1, 6), side("16385x1")},
        {"2^31 x 1, past what the decoder reads", pngfiles::png_claiming(1u << 31, 1, 6),
         side("2147483648x1")},
        {"16384 x 16384 claimed, 1 GiB as RGBA", pngfiles::png_claiming(16384, 16384, 6),
         pixels("16384x16384")},
        {"16384 x 16384 real, 1 GiB as RGBA", pngfiles::black_png(16384, 16384),
         pixels("16384x16384")},
        {"8192 x 8192 real, 256 MiB as RGBA", pngfiles::black_png(8192, 8192),
         pixels("8192x8192")},
        {"4096 x 4096 real, 64 MiB as RGBA", pngfiles::black_png(4096, 4096),
         pixels("4096x4096")},
        {"2049 x 2048 real, one column past the pixels", pngfiles::black_png(2049, 2048),
         pixels("2049x2048")},
        {"2048 x 2048 real, at the pixels", pngfiles::black_png(2048, 2048), ""},
        {"16384 x 256 real, at the pixels and the side", pngfiles::black_png(16384, 256), ""},
        {"24 x 24 real", pngfiles::black_png(24, 24), ""},
        // Rows of one filter byte and one of grey.
        {"1 x 1 with 128 MiB of image data",
         pngfiles::png(1, 1, 8, 0, pngfiles::zlib_zeros(128 << 20)), inflated("2", "1x1")},
        {"24 x 24 with a byte past its rows",
         pngfiles::png(24, 24, 1, 0, pngfiles::zlib_zeros(24 * 4 + 1)),
         inflated("96", "24x24")},
        // The seven passes take 6, 6, 6, 12, 18, 36 and 48 bytes.
        {"24 x 24 interlaced, its 132 bytes",
         pngfiles::png(24, 24, 1, 0, pngfiles::zlib_zeros(132), true), ""},
        {"24 x 24 interlaced, a byte past",
         pngfiles::png(24, 24, 1, 0, pngfiles::zlib_zeros(133), true),
         inflated("132", "24x24")},
    };
    // The expected messages quote 16384 as text, so this has to hold before they mean anything.
    ASSERT_EQ(Render::largest_texture_size(), 16384);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the file itself small, so that reading it cannot account for growth near the 32
        // MiB allowed below.
        ASSERT_LT(c.file.size(), 1u << 20);
        const std::string path = dir.write("claim.png", c.file);
        const bool refused = !c.refusal.empty();
        // A refusal logs two lines, first the reason with the path in quotes and then the same
        // general line that a missing file gets.
        const std::string want = refused ? "Could not load image \"" + path + "\": " +
                                               c.refusal + "\nCould not load image " + path +
                                               "\n"
                                         : "";
        fflush(nullptr);
        // The child works on its own copy of the cache, which vanishes with it. That lets each
        // case use the name claim.png again without meeting the picture or failure of the one
        // before.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Taken before the load, because the peak never falls and already includes what the
            // child inherited; only the difference says something about this load.
            const long before = vm_peak_kib();
            LogCapture log;
            Image *img = get_image_cache(path, 0, 0, 0, 0, BaseColor());
            const long grown = vm_peak_kib() - before;
            int fails = 0;
            // Catches both mistakes at once: an image returned for a refused file, and none for a
            // file that should load.
            if ((img != nullptr) == refused)
                fails |= 1;
            if (log.text() != want)
                fails |= 2;
            // The limit is 32 * 1024 KiB, or 32 MiB. Decoding the 4096 x 4096 file would need 64
            // MiB for its RGBA pixels alone. Files that should load are not measured, since they
            // allocate for good reason.
            if (refused && (before < 0 || grown > 32 * 1024))
                fails |= 4;
            if (img != nullptr && (img->pixels == nullptr || img->pixels[0] != 0 ||
                                   img->pixels[3] != 255))
                fails |= 8;
            // The exit status carries the failures as added bits, so 5 means that a file was
            // wrongly accepted and its claim allocated.
            _exit(fails);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: refused or loaded wrongly, 2: the log "
                                             "differs, 4: the claim was allocated, 8: "
                                             "the pixels are not black";
        unload_image_cache(path);
    }
}

} // namespace
