#include "picturecache.h"

#include <algorithm>
#include <vector>

namespace
{
// Below this many quads a kept picture, a whole-target draw, costs about as
// much as the quads it stands for.
constexpr uint64_t MIN_KEPT_QUADS = 1000;
// A picture is kept once its layers drew the same this many frames in a
// row; each time a kept picture stops fitting, the wait doubles, up to
// this, so layers that change every few frames cost few copies.
constexpr int MAX_WAIT = 64;

struct Kept {
    size_t layers = 0; // 0 = the slot holds nothing
    Render::Fingerprint print;
    uint64_t used = 0; // the draw that last used it
};

struct Cache {
    bool enabled = true;
    // By number of layers from the back (0 = the cleared target alone):
    // the print of the last frame and of this one, whether every draw in
    // it was printed, and for how many frames in a row it stayed the same.
    std::vector<Render::Fingerprint> last, now;
    std::vector<char> last_known, now_known;
    std::vector<int> stable;
    Kept kept[Render::KEPT_PICTURES];
    int wait = 1;
    // The last frame's layers gave a kept picture's print: worth a look.
    bool look = false;
    uint64_t frames = 0;
    uint64_t draws = 0;
};

Cache &cache()
{
    static Cache *c = new Cache;
    return *c;
}

// Continues print over the layer's draw (or its fingerprinting alone);
// true when every draw in it was printed.
bool draw_layer(Layer &layer, int off_x, int off_y, bool drawn, Render::Fingerprint &print)
{
    print.mix(layer.visible ? 1 : 0);
    if (!layer.visible)
        return true;
    Render::quad_print() = print;
    const bool known = layer.draw(off_x, off_y, drawn);
    print = Render::quad_print();
    print.mix(layer.overlay.get_int());
    return known;
}

// The kept picture of the most layers whose print the layers give now,
// fingerprinting them without drawing; -1 for none.
int find_kept(Cache &c, LayerList &layers, int off_x, int off_y)
{
    size_t most = 0;
    for (const Kept &k : c.kept)
        most = std::max(most, k.layers);
    most = std::min(most, layers.size());
    int found = -1;
    Render::Fingerprint print = c.now[0];
    for (size_t i = 0; i < most; i++) {
        const bool known = draw_layer(layers[i], off_x, off_y, false, print);
        if (!known)
            break;
        c.now[i + 1] = print;
        c.now_known[i + 1] = 1;
        for (int s = 0; s < Render::KEPT_PICTURES; s++)
            if (c.kept[s].layers == i + 1 && c.kept[s].print == print)
                found = s;
    }
    return found;
}

// The slot a new picture goes to: an empty one, else the longest unused.
int free_slot(const Cache &c)
{
    int best = 0;
    for (int s = 0; s < Render::KEPT_PICTURES; s++) {
        if (c.kept[s].layers == 0)
            return s;
        if (c.kept[s].used < c.kept[best].used)
            best = s;
    }
    return best;
}
} // namespace

void draw_layers(LayerList &layers, int off_x, int off_y, int width, int height,
                 BaseColor clear)
{
    Cache &c = cache();
    const size_t n = layers.size();
    c.last.resize(n + 1);
    c.now.resize(n + 1);
    c.last_known.resize(n + 1, 0);
    c.now_known.resize(n + 1, 0);
    c.stable.resize(n + 1, 0);
    c.frames++;

    Render::Fingerprint print;
    print.mix(uint64_t(uint32_t(width)) | (uint64_t(uint32_t(height)) << 32));
    print.mix(clear.get_int());
    c.now[0] = print;
    c.now_known[0] = 1;

    size_t first = 0;
    if (c.enabled && c.look) {
        const int s = find_kept(c, layers, off_x, off_y);
        if (s >= 0 && Render::draw_kept_picture(s, width, height)) {
            first = c.kept[s].layers;
            print = c.kept[s].print;
            c.kept[s].used = c.frames;
            c.wait = 1;
            c.draws++;
        } else {
            if (s >= 0)
                c.kept[s].layers = 0;
            c.wait = std::min(c.wait * 2, MAX_WAIT);
        }
    }

    bool known = true;
    uint64_t drawn = 0; // quads drawn since the picture was last kept
    for (size_t i = first; i < n; i++) {
        const uint64_t before = Render::quad_count();
        known = draw_layer(layers[i], off_x, off_y, true, print) && known;
        drawn += Render::quad_count() - before;
        c.now[i + 1] = print;
        c.now_known[i + 1] = known;
        const bool same = known && c.last_known[i + 1] && c.last[i + 1] == print;
        c.stable[i + 1] = same ? c.stable[i + 1] + 1 : 0;
        if (c.enabled && same && c.stable[i + 1] >= c.wait && drawn >= MIN_KEPT_QUADS) {
            const int s = free_slot(c);
            Render::keep_picture(s, width, height);
            c.kept[s].layers = i + 1;
            c.kept[s].print = print;
            c.kept[s].used = c.frames;
            drawn = 0;
        }
    }
    c.look = false;
    for (const Kept &k : c.kept)
        if (k.layers > 0 && k.layers <= n && c.now_known[k.layers] && c.now[k.layers] == k.print)
            c.look = true;
    std::swap(c.last, c.now);
    std::swap(c.last_known, c.now_known);
}

void set_kept_pictures(bool on)
{
    Cache &c = cache();
    c.enabled = on;
    if (!on)
        for (Kept &k : c.kept)
            k = Kept();
}

bool kept_pictures()
{
    return cache().enabled;
}

uint64_t kept_picture_draws()
{
    return cache().draws;
}
