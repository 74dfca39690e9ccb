#include "picturecache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
// Below this many quads a kept picture, a whole-target draw, costs about as
// much as the quads it stands for.
constexpr uint64_t MIN_KEPT_QUADS = 1000;
// A picture is kept once its layers drew the same this many frames in a
// row; each time no kept picture fits, the wait doubles, up to this, so
// layers that change every few frames cost few copies.
constexpr int MAX_WAIT = 64;
// The most objects that may change between a kept picture and the draw for
// the picture to be mended where they stand rather than drawn anew, and
// the most boxes mended one by one (more are joined into one).
constexpr size_t MAX_MENDED = 256;
constexpr size_t MAX_BOXES = 16;
constexpr int SCISSOR_SLACK = 4;

using Box = std::array<int, 4>; // x1, y1, x2, y2 in the frame's pixels

// A layer as a picture shows it: visible, its overlay and shift, what its
// objects were drawn with and, for a kept picture, each one's box.
struct ShownLayer {
    bool visible = false;
    uint32_t overlay = 0;
    int shift_x = 0, shift_y = 0;
    DrawRecord record;
    std::vector<Box> boxes;
};

struct Kept {
    size_t layers = 0; // 0 = the slot holds nothing
    Render::Fingerprint print;
    uint64_t used = 0; // the draw that last used it
    std::vector<ShownLayer> shown;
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
    // Draws left before kept pictures are looked at again.
    int skip = 0;
    uint64_t frames = 0;
    uint64_t draws = 0;
    uint64_t mended = 0;
    // This draw's layers from the back as printed, the first `recorded`.
    std::vector<ShownLayer> now_shown;
    size_t recorded = 0;
    std::vector<std::pair<size_t, size_t>> changed, best;
    std::vector<Box> boxes;
    std::vector<FrameObject *> meeting;
};

Cache &cache()
{
    static Cache *c = new Cache;
    return *c;
}

// Continues print over the layer's draw (or its fingerprinting alone),
// noting in shown what it drew and how; true when every draw in it was
// printed.
bool draw_layer(Layer &layer, int off_x, int off_y, bool drawn, Render::Fingerprint &print,
                ShownLayer *shown = nullptr)
{
    print.mix(layer.visible ? 1 : 0);
    if (shown != nullptr) {
        shown->visible = layer.visible;
        shown->overlay = layer.overlay.get_int();
        shown->shift_x = int(std::floor(off_x * layer.coeff_x - layer.base_x));
        shown->shift_y = int(std::floor(off_y * layer.coeff_y - layer.base_y));
        shown->record.objects.clear();
    }
    if (!layer.visible)
        return true;
    Render::quad_print() = print;
    const bool known =
        layer.draw(off_x, off_y, drawn, shown != nullptr ? &shown->record : nullptr);
    print = Render::quad_print();
    print.mix(layer.overlay.get_int());
    return known;
}

// What an object's quad covers in the frame's pixels, as its layer was
// shifted.
Box frame_box(FrameObject *obj, const ShownLayer &layer)
{
    int b[4];
    obj->get_drawn_box(b);
    return Box{b[0] - layer.shift_x, b[1] - layer.shift_y, b[2] - layer.shift_x,
               b[3] - layer.shift_y};
}

Box joined(const Box &a, const Box &b)
{
    return Box{std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[2], b[2]),
               std::max(a[3], b[3])};
}

// Adds a box, joined with every box it meets until it meets none.
void add_box(std::vector<Box> &boxes, Box b)
{
    for (size_t i = 0; i < boxes.size();) {
        const Box &o = boxes[i];
        if (b[0] <= o[2] && o[0] <= b[2] && b[1] <= o[3] && o[1] <= b[3]) {
            b = joined(b, o);
            boxes.erase(boxes.begin() + ptrdiff_t(i));
            i = 0;
            continue;
        }
        i++;
    }
    boxes.push_back(b);
}

// The objects whose print differs between the kept picture's layers and
// the ones printed now, into changed; false when the layers differ in any
// other way (their views, their objects or their order) or more than
// MAX_MENDED objects changed.
bool differences(const Kept &k, const std::vector<ShownLayer> &now,
                 std::vector<std::pair<size_t, size_t>> &changed)
{
    changed.clear();
    for (size_t i = 0; i < k.layers; i++) {
        const ShownLayer &was = k.shown[i], &is = now[i];
        if (is.visible != was.visible || is.overlay != was.overlay ||
            is.shift_x != was.shift_x || is.shift_y != was.shift_y ||
            (is.visible && is.record.head != was.record.head))
            return false;
        const std::vector<DrawnObject> &a = was.record.objects, &b = is.record.objects;
        if (a.size() != b.size())
            return false;
        for (size_t j = 0; j < a.size(); j++) {
            if (a[j].obj != b[j].obj)
                return false;
            if (a[j].print != b[j].print) {
                if (changed.size() == MAX_MENDED)
                    return false;
                changed.emplace_back(i, j);
            }
        }
    }
    return true;
}

// Prints the first layers without drawing, as far as a kept picture with
// records reaches, and draws the kept picture that differs from them least,
// with the boxes where its objects changed drawn anew (everything in them,
// in order, over the cleared target), and keeps it so. The number of
// layers it stands for, 0 when none fits (nothing is drawn). On a picture
// drawn, print is the print the layers gave.
size_t draw_nearest(Cache &c, LayerList &layers, int off_x, int off_y, int width, int height,
                    BaseColor clear, Render::Fingerprint &print)
{
    size_t most = 0;
    for (const Kept &k : c.kept)
        if (k.shown.size() == k.layers)
            most = std::max(most, k.layers);
    most = std::min(most, layers.size());
    if (most == 0)
        return 0;
    c.now_shown.resize(layers.size());
    Render::Fingerprint p = c.now[0];
    size_t walked = 0;
    for (; walked < most; walked++) {
        if (!draw_layer(layers[walked], off_x, off_y, false, p, &c.now_shown[walked]))
            break;
        c.now[walked + 1] = p;
        c.now_known[walked + 1] = 1;
    }
    c.recorded = walked;
    int found = -1;
    for (int s = 0; s < Render::KEPT_PICTURES; s++) {
        const Kept &k = c.kept[s];
        if (k.layers == 0 || k.layers > walked || k.shown.size() != k.layers)
            continue;
        if (!differences(k, c.now_shown, c.changed))
            continue;
        // The fewest changes; of as few, the most layers.
        if (found < 0 || c.changed.size() < c.best.size() ||
            (c.changed.size() == c.best.size() && k.layers > c.kept[found].layers)) {
            found = s;
            std::swap(c.best, c.changed);
        }
    }
    if (found < 0)
        return 0;
    Kept &k = c.kept[found];
    if (!Render::draw_kept_picture(found, width, height)) {
        k.layers = 0;
        return 0;
    }
    k.used = c.frames;
    print = c.now[k.layers];
    if (c.best.empty())
        return k.layers;
    std::vector<Box> &boxes = c.boxes;
    boxes.clear();
    for (const auto &[i, j] : c.best) {
        ShownLayer &was = k.shown[i];
        add_box(boxes, was.boxes[j]);
        was.boxes[j] = frame_box(was.record.objects[j].obj, was);
        add_box(boxes, was.boxes[j]);
        was.record.objects[j].print = c.now_shown[i].record.objects[j].print;
    }
    if (boxes.size() > MAX_BOXES) {
        Box all = boxes[0];
        for (const Box &b : boxes)
            all = joined(all, b);
        boxes.assign(1, all);
    }
    for (const Box &b : boxes) {
        Render::set_scissor_box(b[0], b[1], b[2], b[3]);
        Render::clear_color(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f,
                            clear.a / 255.0f);
        // Every object whose quad meets the scissor, a target pixel wider
        // than the box each way (a few of the frame's at the smallest
        // renderer scales), in the order drawn.
        for (size_t i = 0; i < k.layers; i++) {
            const ShownLayer &l = k.shown[i];
            if (!l.visible)
                continue;
            c.meeting.clear();
            for (size_t j = 0; j < l.boxes.size(); j++) {
                const Box &o = l.boxes[j];
                if (o[0] <= b[2] + SCISSOR_SLACK && b[0] - SCISSOR_SLACK <= o[2] &&
                    o[1] <= b[3] + SCISSOR_SLACK && b[1] - SCISSOR_SLACK <= o[3])
                    c.meeting.push_back(l.record.objects[j].obj);
            }
            layers[i].draw_objects(off_x, off_y, c.meeting);
        }
        Render::disable_scissor();
    }
    Render::keep_picture(found, width, height);
    k.print = print;
    c.mended++;
    return k.layers;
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

// Slot s keeps the target as the first n layers drew it, with their records
// and each object's box.
void keep(Cache &c, int s, size_t n, const Render::Fingerprint &print, int width, int height)
{
    Kept &k = c.kept[s];
    Render::keep_picture(s, width, height);
    k.layers = n;
    k.print = print;
    k.used = c.frames;
    k.shown.resize(n);
    for (size_t i = 0; i < n; i++) {
        ShownLayer &l = k.shown[i];
        const ShownLayer &now = c.now_shown[i];
        l.visible = now.visible;
        l.overlay = now.overlay;
        l.shift_x = now.shift_x;
        l.shift_y = now.shift_y;
        l.record.head = now.record.head;
        l.record.objects.assign(now.record.objects.begin(), now.record.objects.end());
        l.boxes.resize(l.record.objects.size());
        for (size_t j = 0; j < l.boxes.size(); j++)
            l.boxes[j] = frame_box(l.record.objects[j].obj, l);
    }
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
    c.now_shown.resize(n);
    c.frames++;

    Render::Fingerprint print;
    print.mix(uint64_t(uint32_t(width)) | (uint64_t(uint32_t(height)) << 32));
    print.mix(clear.get_int());
    c.now[0] = print;
    c.now_known[0] = 1;

    size_t first = 0;
    c.recorded = 0;
    // Kept pictures were looked at and none fitted: the layers are kept as
    // this draw leaves them, unchanged since the last or not.
    bool missed = false;
    if (c.enabled && c.skip > 0) {
        c.skip--;
    } else if (c.enabled) {
        first = draw_nearest(c, layers, off_x, off_y, width, height, clear, print);
        if (first > 0) {
            c.wait = 1;
            c.draws++;
        } else if (c.recorded > 0) {
            // Looked at and none fitted: look again later, later each time.
            c.skip = c.wait;
            c.wait = std::min(c.wait * 2, MAX_WAIT);
            missed = true;
        }
    }
    // Layers under the picture drawn are recorded as printed; the ones
    // drawn now go on from there, drawn layers' records being kept only
    // while they follow on.
    if (c.recorded < first)
        c.recorded = 0;
    else
        c.recorded = first;

    bool known = true;
    uint64_t drawn = 0; // quads drawn since the picture was last kept
    for (size_t i = first; i < n; i++) {
        const uint64_t before = Render::quad_count();
        const bool recording = c.enabled && c.recorded == i;
        known = draw_layer(layers[i], off_x, off_y, true, print,
                           recording ? &c.now_shown[i] : nullptr) &&
                known;
        if (recording && known)
            c.recorded = i + 1;
        drawn += Render::quad_count() - before;
        c.now[i + 1] = print;
        c.now_known[i + 1] = known;
        const bool same = known && c.last_known[i + 1] && c.last[i + 1] == print;
        c.stable[i + 1] = same ? c.stable[i + 1] + 1 : 0;
        if (c.enabled && known && (missed || (same && c.stable[i + 1] >= c.wait)) &&
            drawn >= MIN_KEPT_QUADS && c.recorded == i + 1) {
            keep(c, free_slot(c), i + 1, print, width, height);
            drawn = 0;
            // A picture to look at from the next draw on.
            c.skip = 0;
        }
    }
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

uint64_t mended_picture_draws()
{
    return cache().mended;
}
