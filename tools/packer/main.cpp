// wuvolo_pack: packs images, sounds and shader sources into "Assets.dat".
//
//   wuvolo_pack [options] <manifest>...
//     -o, --output <file>     the packed file (default Assets.dat)
//     --images <n>, --sounds <n>, --fonts <n>, --shaders <n>, --files <n>,
//     --platform <n>          item counts (default the game's: 3185, 244, 0,
//                             117, 0, 0); the reader must use the same ones
//     --depfile <file>        also write a make-style dependency file
//
// Manifest format: one item per line; a word starting with '#' begins a
// comment that runs to the end of the line; file paths are relative to the
// manifest's folder and contain no blanks.
//
//   image <id> <file.png> [hotspot_x hotspot_y action_x action_y]
//   sound <id> <file.wav|file.ogg>
//   shader <id> <vertex.glsl> <fragment.glsl>
//
// Points default to 0. An id may appear once across all manifests. Slots
// without an entry are packed empty: an image record flagged empty with no
// pixel data, a sound of audio type 0, a shader with two empty sources, a
// font without glyphs.
#include "packer.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{

void usage()
{
    std::fprintf(stderr,
                 "usage: wuvolo_pack [-o file] [--images n] [--sounds n] [--fonts n]\n"
                 "       [--shaders n] [--files n] [--platform n] [--depfile file]\n"
                 "       manifest...\n");
}

bool write_file(const std::string &path, const std::string &data)
{
    // Written beside the target and renamed, so a failed run leaves no
    // half-written file for the build to take as up to date.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(data.data(), std::streamsize(data.size()));
        if (!out)
            return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// Make escapes blanks with a backslash.
std::string escape(const std::string &path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    static const option options[] = {
        {"output", required_argument, nullptr, 'o'},
        {"images", required_argument, nullptr, 0},
        {"sounds", required_argument, nullptr, 1},
        {"fonts", required_argument, nullptr, 2},
        {"shaders", required_argument, nullptr, 3},
        {"files", required_argument, nullptr, 4},
        {"platform", required_argument, nullptr, 5},
        {"depfile", required_argument, nullptr, 'd'},
        {nullptr, 0, nullptr, 0},
    };
    AssetCounts counts = GAME_ASSET_COUNTS;
    std::string output = "Assets.dat";
    std::string depfile;
    int opt;
    while ((opt = getopt_long(argc, argv, "o:", options, nullptr)) != -1) {
        if (opt == 'o') {
            output = optarg;
        } else if (opt == 'd') {
            depfile = optarg;
        } else if (opt >= 0 && opt < AssetFile::TYPE_COUNT) {
            char *end = nullptr;
            unsigned long n = std::strtoul(optarg, &end, 10);
            if (*optarg == '\0' || *end != '\0' || *optarg == '-' || n > 1000000) {
                std::fprintf(stderr, "wuvolo_pack: bad count %s\n", optarg);
                return 2;
            }
            counts.items[opt] = uint32_t(n);
        } else {
            usage();
            return 2;
        }
    }

    packer::AssetSet set;
    std::string error;
    for (int i = optind; i < argc; i++) {
        set.inputs.push_back(argv[i]);
        if (!packer::read_manifest(argv[i], set, error)) {
            std::fprintf(stderr, "wuvolo_pack: %s\n", error.c_str());
            return 1;
        }
    }
    std::string data;
    if (!packer::build_asset_file(set, counts, data, error)) {
        std::fprintf(stderr, "wuvolo_pack: %s\n", error.c_str());
        return 1;
    }
    if (!write_file(output, data)) {
        std::fprintf(stderr, "wuvolo_pack: cannot write %s\n", output.c_str());
        return 1;
    }
    if (!depfile.empty()) {
        std::string deps = escape(output) + ":";
        for (const std::string &input : set.inputs)
            deps += " \\\n  " + escape(input);
        deps += "\n";
        if (!write_file(depfile, deps)) {
            std::fprintf(stderr, "wuvolo_pack: cannot write %s\n", depfile.c_str());
            return 1;
        }
    }
    std::printf("wuvolo_pack: %s: %zu images, %zu sounds, %zu shaders, %zu bytes\n",
                output.c_str(), set.images.size(), set.sounds.size(), set.shaders.size(),
                data.size());
    return 0;
}
