// One plane of the frame: its offset, the depth-ordered ring of its objects,
// its background objects, its broadphase grid and its activity and kill
// rectangles. The ring runs through a sentinel inside the layer, so a layer
// never moves in memory once made.
#ifndef QUILLRUN_LAYER_H
#define QUILLRUN_LAYER_H

#include "broadphase.h"
#include "frameobject.h"
#include "render.h"

#include <cstdint>
#include <memory>
#include <vector>

class Background;

// The text input's part in a layer's draw: while its dialog is open only the
// dialog's own object (type 252) draws, and the others are handed to
// skip_draw (the extension objects empty their text queue there). The text
// input (objects/tuvo/tuvo_textinput.cpp) and the extension
// (objects/tuvo/tuvo.cpp) set them at start-up; the layer knows neither.
//
// While shows is set (a capture's own draw), only the objects it says yes to
// draw; the others are left out of the picture and its fingerprint.
struct LayerDrawHooks {
    bool (*text_input_open)() = nullptr;
    void (*skip_draw)(FrameObject *obj) = nullptr;
    bool (*shows)(const FrameObject *obj) = nullptr;
};
extern LayerDrawHooks layer_draw_hooks;

// The layer's depth ring: the node after the sentinel is the back (drawn
// first), the node before it the front.
struct LayerInstances {
    struct Sentinel : public FrameObject {
        Sentinel() : FrameObject(SentinelTag()) {}
    };
    Sentinel sentinel;

    LayerInstances() { sentinel.prev = sentinel.next = &sentinel; }
    FrameObject *back() { return sentinel.next; }
    FrameObject *front() { return sentinel.prev; }
    FrameObject *end() { return &sentinel; }
    bool empty() const { return sentinel.next == &sentinel; }
};

// What one draw of a layer printed, object by object in drawing order: the
// object and its own print, so that two draws tell which objects changed
// (picturecache). head prints the place-to-clip mapping the layer set.
struct DrawnObject {
    FrameObject *obj;
    Render::Fingerprint print;
};
struct DrawRecord {
    Render::Fingerprint head;
    std::vector<DrawnObject> objects;
};

class Layer
{
public:
    static constexpr uint32_t FIRST_KEY = 0x7FFFFFFF;
    static constexpr uint32_t KEY_STEP = 100000;
    static constexpr uint32_t FRONT_LIMIT = 0xFFFE7960;

    int x = 0, y = 0;
    int scroll_x = 0, scroll_y = 0;
    LayerInstances instances;
    int count = 0;
    std::vector<FrameObject *> background_objects;
    bool visible = false;
    double coeff_x = 1.0, coeff_y = 1.0;
    Background *pasted = nullptr;
    int index = 0;
    bool scrolls = false;
    int base_x = 0, base_y = 0;
    UniformGrid grid;
    bool wrap_x = false, wrap_y = false;
    BaseColor overlay;
    int inactive_box[4] = {0, 0, 0, 0};
    int kill_box[4] = {0, 0, 0, 0};

    Layer();
    Layer(int index, double coeff_x, double coeff_y, bool visible, bool wrap_x,
          bool wrap_y);
    Layer(const Layer &) = delete;
    Layer &operator=(const Layer &) = delete;
    ~Layer();

    void init(int index, double coeff_x, double coeff_y, bool visible, bool wrap_x,
              bool wrap_y);
    void scroll(int new_x, int new_y, int dx, int dy);
    // Draws the layer; with draw_quads false it only fingerprints its
    // sprites (Render::quad_print) and draws nothing. True when every draw
    // of the layer went through the fingerprinted quads; a fingerprinting
    // draw stops at the first that does not. The layer's print is the print
    // of each object's own print in order, which record, if given, keeps.
    bool draw(int off_x, int off_y, bool draw_quads = true, DrawRecord *record = nullptr);
    // Draws these of its objects, which a draw of the whole layer printed,
    // in this order, then the layer's overlay: under a scissor that holds
    // only their pixels among the layer's, the layer's picture there.
    void draw_objects(int off_x, int off_y, const std::vector<FrameObject *> &objects);

    // Depth ring operations; the object's depth key is set by the caller
    // or by the renumbering.
    void link_before(FrameObject *obj, FrameObject *at);
    void unlink(FrameObject *obj);
    // Appends at the front with the front rule's key (renumbering if needed).
    void add_front(FrameObject *obj);
    void add_back(FrameObject *obj);
    // Keys from the back, laid out by key_layout.
    void renumber();
    // The first key and the step of a renumbering of n objects: from
    // 0x7FFFFFFF by 100000 while they fill at most a quarter of the keys,
    // else centred in the key range by 100000 or less, so the keys never
    // wrap and leave room at both ends.
    static void key_layout(size_t n, uint64_t *first, uint64_t *step);
    // Renumberings of every layer so far, for the benchmarks.
    static uint64_t renumber_count;
    // Stamped anew from one clock shared by every layer at each link and
    // unlink of its ring, and when the layer is made: a layer whose stamp
    // is as it was holds its objects in the same order, and no other layer,
    // made since in its place, has that stamp.
    uint64_t ring_stamp = ++ring_clock;
    void set_rectangles();

    static Layer default_layer;

private:
    static uint64_t ring_clock;
    // The draw keys of the last draw in the grid query's order, and the
    // order the sort gave that query (indices into it).
    std::vector<uint64_t> sorted_keys;
    std::vector<uint32_t> draw_order;
    void sort_draw_list(const std::vector<uint64_t> &keys);
    void draw_overlay();

    struct DefaultTag {
    };
    explicit Layer(DefaultTag);
};

// The frame's layers in index order. Layers are made in place and never
// move, because each holds its own ring sentinel.
class LayerList
{
public:
    size_t size() const { return layers.size(); }
    bool empty() const { return layers.empty(); }
    Layer &operator[](size_t i) { return *layers[i]; }
    Layer &back() { return *layers.back(); }
    // Appends default layers until there are n (shrinking is not offered).
    void resize(size_t n)
    {
        while (layers.size() < n)
            layers.emplace_back(new Layer());
    }
    // Destroys the layers beyond the first n.
    void truncate(size_t n)
    {
        if (layers.size() > n)
            layers.resize(n);
    }
    void clear() { layers.clear(); }

private:
    std::vector<std::unique_ptr<Layer>> layers;
};

#endif
