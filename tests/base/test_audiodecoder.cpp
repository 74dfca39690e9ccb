// The WAV and Ogg decoders on synthesised fixtures and on damaged input.
#include "audiodecoder.h"
#include "audiotestsupport.h"
#include "platform.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace QuillrunAudio;

namespace
{
std::unique_ptr<SoundDecoder> from_memory(const std::string &bytes, AudioType type)
{
    return std::unique_ptr<SoundDecoder>(create_decoder(
        reinterpret_cast<const unsigned char *>(bytes.data()), type, bytes.size()));
}

void put16(std::string &s, unsigned v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

void put32(std::string &s, unsigned v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

std::string fmt_chunk(unsigned tag, unsigned channels, unsigned rate, unsigned align,
                      unsigned bits)
{
    std::string s = "fmt ";
    put32(s, 16);
    put16(s, tag);
    put16(s, channels);
    put32(s, rate);
    put32(s, rate * align);
    put16(s, align);
    put16(s, bits);
    return s;
}

std::string data_chunk(unsigned declared, unsigned present)
{
    std::string s = "data";
    put32(s, declared);
    s.append(present, '\x01');
    return s;
}

std::string riff(const std::string &chunks)
{
    std::string s = "RIFF";
    put32(s, unsigned(chunks.size() + 4));
    return s + "WAVE" + chunks;
}
} // namespace

TEST(AudioType, ByExtension)
{
    struct Case {
        const char *path;
        AudioType type;
    } cases[] = {
        {"a.wav", AUDIO_WAV},   {"x/y.Wav", AUDIO_WAV},
        {"m.OGG", AUDIO_OGG},   {"./Data/Music/map.ogg", AUDIO_OGG},
        {"a.wave", AUDIO_NONE}, {"ogg", AUDIO_NONE},
        {".ogg", AUDIO_OGG},    {"aogg", AUDIO_NONE},
        {"", AUDIO_NONE},       {"a.mp3", AUDIO_NONE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(get_audio_type(c.path), c.type) << c.path;
}

TEST(Decoder, FixturesReportTheirFormat)
{
    struct Case {
        const char *file;
        AudioType type;
        uint32_t rate;
        uint8_t channels;
        uint64_t frames;
    } cases[] = {
        {"mono.wav", AUDIO_WAV, 44100, 1, 22050},
        {"stereo.wav", AUDIO_WAV, 44100, 2, 22050},
        {"rate48k.wav", AUDIO_WAV, 48000, 1, 24000},
        {"large.wav", AUDIO_WAV, 44100, 2, 88200},
        {"mono.ogg", AUDIO_OGG, 44100, 1, 44100},
        {"stereo.ogg", AUDIO_OGG, 44100, 2, 44100},
        {"rate48k.ogg", AUDIO_OGG, 48000, 2, 48000},
        // Six channels are read as stereo.
        {"six.ogg", AUDIO_OGG, 44100, 2, 44100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::string bytes = read_bytes(audio_fixture(c.file));
        ASSERT_FALSE(bytes.empty());
        auto dec = from_memory(bytes, c.type);
        ASSERT_TRUE(dec);
        EXPECT_EQ(dec->rate, c.rate);
        EXPECT_EQ(dec->channels, c.channels);
        if (dec->total_samples == 0)
            dec->init_samples();
        EXPECT_EQ(dec->total_samples, c.frames * c.channels);
        std::vector<int16_t> all(size_t(dec->total_samples) + 1000);
        size_t got = dec->read(all.data(), all.size());
        EXPECT_EQ(got, c.frames * c.channels);
        int peak = 0;
        for (size_t i = 0; i < got; i++)
            peak = std::max(peak, std::abs(int(all[i])));
        EXPECT_GT(peak, 8000);
    }
}

TEST(Decoder, OggOverAFileSectionMatchesMemory)
{
    // The stream lies in the middle of a larger file, as in the asset file.
    std::string ogg = read_bytes(audio_fixture("stereo.ogg"));
    ScratchDir dir;
    std::string path = dir.write("packed.bin", std::string(100, 'x') + ogg + "trailing");
    BaseFile file(path.c_str(), "r");
    ASSERT_TRUE(file.is_open());
    file.seek(100);
    std::unique_ptr<SoundDecoder> a(create_decoder(file, AUDIO_OGG, ogg.size()));
    auto b = from_memory(ogg, AUDIO_OGG);
    ASSERT_TRUE(a && b);
    a->init_samples();
    b->init_samples();
    EXPECT_EQ(a->total_samples, b->total_samples);
    std::vector<int16_t> x(4096), y(4096);
    ASSERT_EQ(a->read(x.data(), x.size()), b->read(y.data(), y.size()));
    EXPECT_EQ(x, y);
    a->seek(0.5);
    b->seek(0.5);
    ASSERT_EQ(a->read(x.data(), x.size()), b->read(y.data(), y.size()));
    EXPECT_EQ(x, y);
}

TEST(Decoder, WavFileSectionAndSeeks)
{
    std::string wav = read_bytes(audio_fixture("stereo.wav"));
    ScratchDir dir;
    std::string path = dir.write("packed.bin", "12345678" + wav);
    BaseFile file(path.c_str(), "r");
    file.seek(8);
    std::unique_ptr<SoundDecoder> dec(create_decoder(file, AUDIO_WAV, wav.size()));
    ASSERT_TRUE(dec);
    int16_t buffer[8];
    // Three samples ask for six bytes: one whole stereo block, two samples.
    EXPECT_EQ(dec->read(buffer, 3), 2u);
    dec->seek(10.0);
    EXPECT_EQ(dec->read(buffer, 8), 0u);
    dec->seek_samples(4);
    EXPECT_EQ(dec->read(buffer, 8), 8u);
    dec->seek(-1.0);
    EXPECT_EQ(dec->read(buffer, 2), 2u);
}

TEST(Decoder, DamagedInputIsRejectedWithALogLine)
{
    const std::string good_fmt = fmt_chunk(1, 1, 22050, 2, 16);
    struct Case {
        const char *what;
        std::string bytes;
        AudioType type;
        const char *log; // expected besides "Could not load sound"
        bool valid;
    } cases[] = {
        {"empty", "", AUDIO_WAV, "WAV: Invalid header", false},
        {"short header", "RIFF\x04", AUDIO_WAV, "WAV: Invalid header", false},
        {"not WAVE", "RIFF\x04\x00\x00\x00WAVX", AUDIO_WAV, "WAV: Invalid header", false},
        {"no data chunk", riff(good_fmt), AUDIO_WAV, "", false},
        {"bad type", riff(fmt_chunk(2, 1, 22050, 2, 16) + data_chunk(4, 4)), AUDIO_WAV,
         "WAV: Invalid type", false},
        {"type high byte", riff(fmt_chunk(0x101, 1, 22050, 2, 16) + data_chunk(4, 4)),
         AUDIO_WAV, "WAV: Invalid type", false},
        {"block align 0", riff(fmt_chunk(1, 1, 22050, 0, 16) + data_chunk(4, 4)),
         AUDIO_WAV, "WAV: Invalid blockalign", false},
        {"8-bit", riff(fmt_chunk(1, 1, 22050, 1, 8) + data_chunk(4, 4)), AUDIO_WAV,
         "WAV: Invalid sample size", false},
        {"three channels", riff(fmt_chunk(1, 3, 22050, 6, 16) + data_chunk(6, 6)),
         AUDIO_WAV, "WAV: Invalid channel count", false},
        {"rate 0", riff(fmt_chunk(1, 1, 0, 2, 16) + data_chunk(4, 4)), AUDIO_WAV,
         "WAV: Invalid sample rate", false},
        {"data before fmt", riff(data_chunk(4, 4) + good_fmt), AUDIO_WAV,
         "WAV: Missing format chunk", false},
        {"chunk size past the end", riff(std::string("LIST\xff\xff\xff\x7f", 8)),
         AUDIO_WAV, "", false},
        {"float tag read as 16-bit",
         riff(fmt_chunk(3, 1, 22050, 2, 16) + data_chunk(4, 4)), AUDIO_WAV, "", true},
        {"data size beyond the file", riff(good_fmt + data_chunk(0x7FFFFFF0, 6)),
         AUDIO_WAV, "", true},
        {"not Ogg", "this is not an ogg stream at all", AUDIO_OGG,
         "stb_vorbis_open_memory failed: ", false},
        {"truncated Ogg", read_bytes(audio_fixture("mono.ogg")).substr(0, 60), AUDIO_OGG,
         "stb_vorbis_open_memory failed: ", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        auto dec = from_memory(c.bytes, c.type);
        EXPECT_EQ(bool(dec), c.valid);
        if (!c.valid) {
            EXPECT_TRUE(log.contains("Could not load sound\n")) << log.text();
        }
        if (*c.log) {
            EXPECT_TRUE(log.contains(c.log)) << log.text();
        }
        if (dec) {
            // Whatever the header claims, only the bytes present come out.
            std::vector<int16_t> out(64);
            EXPECT_LE(dec->read(out.data(), out.size()), 3u);
        }
    }
}

TEST(Decoder, OtherTypesMakeNoDecoder)
{
    LogCapture log;
    std::string bytes = read_bytes(audio_fixture("mono.wav"));
    EXPECT_FALSE(from_memory(bytes, AudioType(0)));
    EXPECT_FALSE(from_memory(bytes, AudioType(7)));
    EXPECT_EQ(log.text(), "");
}

TEST(Decoder, CorruptOggBodyDecodesWithoutCrashing)
{
    std::string ogg = read_bytes(audio_fixture("stereo.ogg"));
    for (size_t at = 200; at < ogg.size(); at += 97)
        ogg[at] = char(ogg[at] ^ 0x5A);
    LogCapture log;
    auto dec = from_memory(ogg, AUDIO_OGG);
    if (dec) {
        dec->init_samples();
        std::vector<int16_t> out(1 << 16);
        dec->read(out.data(), out.size());
        dec->seek(0.7);
    }
    SUCCEED();
}
