// The shader tables under tools/ as the tests read them, straight from the
// files (never through the generated code): the classes in the order of
// their static objects, each with its uniforms in binder order, its texture
// parameters and the effect ids that select its binder.
#ifndef WUVOLO_SHADERTABLES_H
#define WUVOLO_SHADERTABLES_H

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace shadertables
{

// The rows of a table under tools/, split at tabs, without comments and
// the column header.
inline std::vector<std::vector<std::string>> tsv_rows(const std::string &name)
{
    std::ifstream tsv(std::string(WUVOLO_SOURCE_DIR) + "/tools/" + name);
    std::vector<std::vector<std::string>> out;
    std::string line;
    bool header = true;
    while (std::getline(tsv, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> col;
        std::istringstream in(line);
        std::string c;
        while (std::getline(in, c, '\t'))
            col.push_back(c);
        out.push_back(col);
    }
    return out;
}

inline std::vector<std::string> split(const std::string &s, char sep)
{
    std::vector<std::string> out;
    if (s == "-")
        return out;
    std::istringstream in(s);
    std::string w;
    while (std::getline(in, w, sep))
        out.push_back(w);
    return out;
}

struct Uniform {
    std::string parameter, glsl, kind; // kind "1f", "1i" or "4f"
};
struct Texture {
    std::string name, mode; // mode direct, linear, wrap or linearwrap
};
struct ShaderClass {
    int index; // in all_shaders
    std::string name, group;
    std::vector<Uniform> uniforms;
    std::vector<Texture> textures;
    std::vector<int> effects;
};

inline std::vector<ShaderClass> shader_classes()
{
    std::vector<ShaderClass> out;
    for (const auto &col : tsv_rows("shaders.tsv")) {
        ShaderClass c;
        c.index = int(out.size());
        c.name = col.at(0);
        c.group = col.at(5);
        for (const std::string &t : split(col.at(4), ','))
            c.textures.push_back({t.substr(0, t.find(':')), t.substr(t.find(':') + 1)});
        for (const std::string &e : split(col.at(6), ','))
            c.effects.push_back(std::stoi(e));
        out.push_back(c);
    }
    for (const auto &col : tsv_rows("shader_uniforms.tsv"))
        for (ShaderClass &c : out)
            if (c.name == col.at(0))
                c.uniforms.push_back({col.at(1), col.at(2), col.at(3)});
    return out;
}

} // namespace shadertables

#endif
