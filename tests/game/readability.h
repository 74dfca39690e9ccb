// Whether a text in a screenshot can be read, the way a player reads it: the
// box where the text must stand lies wholly inside the picture, the text's
// pixels reach a contrast ratio of at least 4.5:1 against what is behind
// them (relative luminance contrast, as accessibility guidelines define
// it) and no part of the word falls below 3:1 (the guidelines' least for
// large text), and the word there is the expected word: the OCR reader
// (tesseract, run as a program) reads it back, or where it misreads, the
// play-throughs' reader (below) reads it or finds the sample's own pixel
// letters of the word laid over the ink. The play-throughs' tests/playthrough/readability.py
// does the same for their screenshots.
//
// Text and background are told apart by colour alone, whatever the game
// draws: the box's pixels fall into two clusters (two-means on RGB, started
// from the darkest and the lightest pixel) and the text is the smaller one.
// The antialiased band where they meet belongs to neither: the text's colour
// is the median luminance of its pixels whose four neighbours are text too,
// and what stands behind the letters is the ring of background two pixels
// from them (a floor, a wall, a blob, a passing particle, or the letters'
// own outline). The word reads at 4.5:1 against the ring's median (its
// ground) and at 3:1 against the tenth of the ring nearest the text's
// luminance: a wall or a unit crossing a letter or two may bring that part
// down to the large-text least, a ground that leaves letters unreadable
// anywhere fails. A ground of the text's own
// colour joins the text's cluster; letters are strokes, so a cluster that
// holds a solid square of a third of the box's height is that ground, and
// the text does not read. OCR reads the same split, less the pixels of the
// text's cluster not near the letters' own luminance, black on white, four
// times as large, as one line (where that reads another text, the whole
// cluster once more: small letters keep their strokes only in it); letters and digits are compared, case and
// accents aside, and a closing "!" read as a stroke letter does not count.
#ifndef WUVOLO_READABILITY_H
#define WUVOLO_READABILITY_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace readability
{

constexpr double CONTRAST = 4.5;
constexpr double LEAST_CONTRAST = 3.0;
// A word covers at least this share of its box: less is a stray pixel.
constexpr double LEAST_TEXT = 0.01;
constexpr int OCR_SCALE = 4;
// OCR sees the text's pixels this close to the letters' luminance: the light
// parts of a wall behind the word share its cluster, not its strokes.
constexpr double OCR_LIKE = 1.5;

// A picture of RGBA bytes, top row first.
struct Picture {
    int width = 0, height = 0;
    const unsigned char *rgba = nullptr;
};

struct Box {
    int x0, y0, x1, y1; // x1 and y1 outside
};

inline double linear(int v)
{
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double luminance(int r, int g, int b)
{
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

inline double contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The box's pixels split into text (true) and background, row by row.
struct Split {
    int w = 0, h = 0;
    std::vector<bool> text;
    std::vector<double> lum;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && text[y * w + x]; }
};

inline bool split(const Picture &p, Box b, Split &out)
{
    out.w = b.x1 - b.x0;
    out.h = b.y1 - b.y0;
    std::vector<uint32_t> px;
    std::map<uint32_t, int> counts;
    for (int y = b.y0; y < b.y1; y++)
        for (int x = b.x0; x < b.x1; x++) {
            const unsigned char *c = p.rgba + (size_t(y) * p.width + x) * 4;
            const uint32_t v = c[0] | (c[1] << 8) | (uint32_t(c[2]) << 16);
            px.push_back(v);
            counts[v]++;
        }
    if (counts.size() < 2)
        return false;
    auto ch = [](uint32_t v, int k) { return double((v >> (8 * k)) & 0xFF); };
    auto lum_of = [&](uint32_t v) { return luminance(int(ch(v, 0)), int(ch(v, 1)), int(ch(v, 2))); };
    uint32_t dark = counts.begin()->first, light = dark;
    for (auto &e : counts) {
        if (lum_of(e.first) < lum_of(dark))
            dark = e.first;
        if (lum_of(e.first) > lum_of(light))
            light = e.first;
    }
    double centre[2][3];
    for (int k = 0; k < 3; k++) {
        centre[0][k] = ch(dark, k);
        centre[1][k] = ch(light, k);
    }
    std::map<uint32_t, int> side;
    for (int round = 0; round < 20; round++) {
        double sum[2][3] = {}, n[2] = {};
        for (auto &e : counts) {
            double d[2] = {0, 0};
            for (int s = 0; s < 2; s++)
                for (int k = 0; k < 3; k++)
                    d[s] += (ch(e.first, k) - centre[s][k]) * (ch(e.first, k) - centre[s][k]);
            const int s = d[0] <= d[1] ? 0 : 1;
            side[e.first] = s;
            n[s] += e.second;
            for (int k = 0; k < 3; k++)
                sum[s][k] += ch(e.first, k) * e.second;
        }
        bool moved = false;
        for (int s = 0; s < 2; s++)
            for (int k = 0; k < 3 && n[s] > 0; k++) {
                const double m = sum[s][k] / n[s];
                moved = moved || m != centre[s][k];
                centre[s][k] = m;
            }
        if (!moved)
            break;
    }
    size_t on = 0;
    for (uint32_t v : px)
        on += side[v] == 0;
    const int text_side = on <= px.size() - on ? 0 : 1;
    out.text.clear();
    out.lum.clear();
    for (uint32_t v : px) {
        out.text.push_back(side[v] == text_side);
        out.lum.push_back(lum_of(v));
    }
    return true;
}

// The side of the largest square of text pixels.
inline int largest_square(const Split &s)
{
    int best = 0;
    std::vector<int> prev(s.w + 1, 0), cur(s.w + 1, 0);
    for (int y = 0; y < s.h; y++) {
        std::fill(cur.begin(), cur.end(), 0);
        for (int x = 0; x < s.w; x++)
            if (s.at(x, y)) {
                cur[x + 1] = 1 + std::min({prev[x], prev[x + 1], cur[x]});
                best = std::max(best, cur[x + 1]);
            }
        std::swap(prev, cur);
    }
    return best;
}

// Whether a text pixel lies within reach (a square of 2 reach + 1) of (x, y).
inline bool near_text(const Split &s, int x, int y, int reach)
{
    for (int dy = -reach; dy <= reach; dy++)
        for (int dx = -reach; dx <= reach; dx++)
            if (s.at(x + dx, y + dy))
                return true;
    return false;
}

// The text's share of the box and its contrast against the ring behind it:
// its median, and its tenth nearest the text.
inline void measure(const Split &s, double &share, double &letter, double &ratio,
                    double &least)
{
    std::vector<double> letters, core, back;
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++) {
            const double l = s.lum[y * s.w + x];
            if (s.at(x, y)) {
                letters.push_back(l);
                if (s.at(x - 1, y) || x == 0)
                    if (s.at(x + 1, y) || x == s.w - 1)
                        if (s.at(x, y - 1) || y == 0)
                            if (s.at(x, y + 1) || y == s.h - 1)
                                core.push_back(l);
            } else if (!near_text(s, x, y, 1) && near_text(s, x, y, 2)) {
                back.push_back(l);
            }
        }
    share = double(letters.size()) / (double(s.w) * s.h);
    if (core.size() < 8)
        core = letters;
    if (back.empty())
        for (size_t i = 0; i < s.text.size(); i++)
            if (!s.text[i])
                back.push_back(s.lum[i]);
    std::sort(core.begin(), core.end());
    letter = core[core.size() / 2];
    std::sort(back.begin(), back.end(),
              [&](double a, double b) { return std::fabs(a - letter) < std::fabs(b - letter); });
    ratio = contrast(letter, back[back.size() / 2]);
    least = contrast(letter, back[back.size() / 10]);
}

// Letters and digits, lower case, accents of Latin-1 letters taken off;
// other bytes of UTF-8 are dropped.
inline std::string plain_words(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        const unsigned char c = s[i];
        if (std::isalnum(c)) {
            out += char(std::tolower(c));
        } else if (c == 0xC3 && i + 1 < s.size()) {
            // U+00C0 to U+00FF: the base letter of the common accented ones.
            static const char base[] = "aaaaaaaceeeeiiiidnooooo/ouuuuyts"
                                       "aaaaaaaceeeeiiiidnooooo/ouuuuyty";
            const unsigned char n = s[++i];
            if (n >= 0x80 && n <= 0xBF && std::isalpha(static_cast<unsigned char>(base[n - 0x80])))
                out += base[n - 0x80];
        }
    }
    return out;
}

inline bool same_words(const std::string &read, const std::string &text)
{
    const std::string got = plain_words(read), want = plain_words(text);
    if (got == want)
        return true;
    const size_t end = text.find_last_not_of(" \n");
    return end != std::string::npos && text[end] == '!' && got.size() == want.size() + 1 &&
           got.compare(0, want.size(), want) == 0 &&
           std::string("l1i").find(got.back()) != std::string::npos;
}

// What tesseract reads in the split, one line, black on white; false when
// it could not be run.
inline bool ocr(const Split &s, std::string &read)
{
    const int pad = 8 * OCR_SCALE;
    const int W = s.w * OCR_SCALE + 2 * pad, H = s.h * OCR_SCALE + 2 * pad;
    std::string body(size_t(W) * H, char(0xFF));
    for (int y = 0; y < s.h * OCR_SCALE; y++)
        for (int x = 0; x < s.w * OCR_SCALE; x++)
            if (s.at(x / OCR_SCALE, y / OCR_SCALE))
                body[size_t(y + pad) * W + x + pad] = 0;
    std::string path =
        (std::filesystem::temp_directory_path() / "wuvolo-ocr-XXXXXX").string();
    const int fd = mkstemp(&path[0]);
    if (fd < 0)
        return false;
    close(fd);
    {
        std::ofstream out(path, std::ios::binary);
        out << "P5\n" << W << " " << H << "\n255\n" << body;
    }
    // One thread: tesseract's own threads crawl on a busy machine.
    const std::string command = "OMP_THREAD_LIMIT=1 tesseract '" + path + "' stdout --psm 7 -l eng 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    read.clear();
    if (pipe != nullptr) {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), pipe)) > 0)
            read.append(buf, n);
    }
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    std::remove(path.c_str());
    while (!read.empty() && std::isspace(static_cast<unsigned char>(read.back())))
        read.pop_back();
    return status == 0;
}

// What tests/playthrough/readability.py says of the text in the box (""
// when it reads), run as a program on the box's pixels.
inline std::string full_reader(const Picture &p, Box b, const std::string &text)
{
    const std::string dir =
        (std::filesystem::temp_directory_path() / "wuvolo-read-XXXXXX").string();
    std::string made = dir;
    if (mkdtemp(&made[0]) == nullptr)
        return "no folder for the reader";
    const std::filesystem::path folder(made);
    {
        std::ofstream px(folder / "box.rgb", std::ios::binary);
        for (int y = b.y0; y < b.y1; y++)
            for (int x = b.x0; x < b.x1; x++)
                px.write(reinterpret_cast<const char *>(p.rgba + (size_t(y) * p.width + x) * 4), 3);
        std::ofstream(folder / "text.txt", std::ios::binary) << text;
    }
    const std::string command =
        "OMP_THREAD_LIMIT=1 python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); "
        "import readability as r; t = open(sys.argv[2] + \"/text.txt\", encoding=\"utf-8\").read(); "
        "w, h = int(sys.argv[3]), int(sys.argv[4]); "
        "why = r.readable(open(sys.argv[2] + \"/box.rgb\", \"rb\").read(), w, h, (0, 0, w, h), t); "
        "print(\"READS\" if why is None else why)' '" WUVOLO_SOURCE_DIR "/tests/playthrough' '" +
        made + "' " + std::to_string(b.x1 - b.x0) + " " + std::to_string(b.y1 - b.y0) + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    std::string said;
    if (pipe != nullptr) {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), pipe)) > 0)
            said.append(buf, n);
        pclose(pipe);
    }
    std::filesystem::remove_all(folder);
    while (!said.empty() && std::isspace(static_cast<unsigned char>(said.back())))
        said.pop_back();
    if (said == "READS")
        return "";
    return said.empty() ? "the play-throughs' reader could not be run" : said;
}

// The box's split and its letters' luminance; "" when the text stands out
// there, else what keeps it from it.
inline std::string measured(const Picture &p, Box b, Split &s, double &letter)
{
    char why[160];
    if (!(0 <= b.x0 && b.x0 < b.x1 && b.x1 <= p.width && 0 <= b.y0 && b.y0 < b.y1 &&
          b.y1 <= p.height)) {
        snprintf(why, sizeof(why), "the box (%d,%d)-(%d,%d) is not wholly inside the %d x %d picture",
                 b.x0, b.y0, b.x1, b.y1, p.width, p.height);
        return why;
    }
    if (!split(p, b, s))
        return "nothing drawn in the box: one colour";
    double share = 0, ratio = 0, least = 0;
    measure(s, share, letter, ratio, least);
    if (share < LEAST_TEXT) {
        snprintf(why, sizeof(why), "no text in the box (%.3f of it apart)", share);
        return why;
    }
    const int solid = largest_square(s);
    if (solid * 3 > s.h) {
        snprintf(why, sizeof(why),
                 "the text's colour fills a square of %d pixels: it stands on a ground of its "
                 "own colour",
                 solid);
        return why;
    }
    if (ratio < CONTRAST) {
        snprintf(why, sizeof(why), "the text's contrast is %.2f:1, wanted %.1f:1", ratio, CONTRAST);
        return why;
    }
    if (least < LEAST_CONTRAST) {
        snprintf(why, sizeof(why), "a tenth of what stands behind the text gives %.2f:1, wanted %.1f:1",
                 least, LEAST_CONTRAST);
        return why;
    }
    return "";
}

// "" when the text reads in the box, else what keeps it from it.
inline std::string check(const Picture &p, Box b, const std::string &text)
{
    Split s;
    double letter = 0;
    const std::string apart = measured(p, b, s, letter);
    if (!apart.empty())
        return apart;
    // The word itself: tesseract on the split first; what it misreads goes
    // to the play-throughs' reader, which binarises by the measured
    // colours, scales to its height and lays the sample's pixel letters
    // over the ink, so both kinds of test read words one way.
    std::string read;
    Split strokes = s;
    for (size_t i = 0; i < strokes.text.size(); i++)
        strokes.text[i] = s.text[i] && contrast(s.lum[i], letter) <= OCR_LIKE;
    if (!ocr(strokes, read))
        return "the OCR reader (tesseract) could not be run";
    std::string again;
    if (same_words(read, text) || (ocr(s, again) && same_words(again, text)))
        return "";
    const std::string full = full_reader(p, b, text);
    if (full.empty())
        return "";
    return "OCR reads \"" + read + "\", not \"" + text + "\"; " + full;
}

} // namespace readability

#endif
