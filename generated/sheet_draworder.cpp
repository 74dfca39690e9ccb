// Written by hand: the steps of the draw order (see sheet_draworder.h), the
// event of the chosen objects before the buckets, the closing tile event and
// the overlay order that ends the draw order. No step tests visibility or
// the destroyed state: a dying object keeps its place in the sort.
#include "generated/sheet_draworder.h"

#include "generated/frame1_1.h"
#include "generated/sheet_access.h"

using namespace sheet;
using draworder::each_selected;
using draworder::select;

namespace
{

constexpr int TILES = 10;        // qualifier list of the tile objects
constexpr int CHOSEN_GROUP = 0;  // qualifier list of the chosen objects
constexpr int EFFECTS = 6;       // qualifier list of the effect objects
constexpr int FLAG_FRONT = 16;   // effect objects kept out of the back step
constexpr int FLAG_ROW = 22;     // depth-bucket rows of their own

void move_selected_back(ObjectList &list)
{
    each_selected(list, [](FrameObject *o) { o->move_back(); });
}

void move_selected_front(ObjectList &list)
{
    each_selected(list, [](FrameObject *o) { o->move_front(); });
}

void move_selected_back(QualifierList &group)
{
    each_selected(group, [](FrameObject *o) { o->move_back(); });
}

// Taking part in the layer-value passes (value A above 0 and not 2) with
// this layer value and sublayer. The comparisons have no effects, so the
// rarest match, the layer value, is tested first.
inline bool in_layer(FrameObject *o, double sublayer, double layer_value)
{
    const double *v = o->alterables->values;
    return v[O] == layer_value && v[K] == sublayer && v[A] > 0.0 && v[A] != 2.0;
}

bool depth_mode(Frames *f)
{
    return value(f, TYPE_DATASPRITE_252, Q) == 1.0;
}

template <class Keep> void back_of_type(Frames *f, int type, Keep keep)
{
    if (select(f->instances[type], keep))
        move_selected_back(f->instances[type]);
}

template <class Keep> void back_of_tiles(Frames *f, Keep keep)
{
    if (select(f->qualifiers[TILES], keep))
        move_selected_back(f->qualifiers[TILES]);
}

void all_to_front(Frames *f, int type)
{
    ObjectList &list = f->instances[type];
    select_all(list);
    move_selected_front(list);
}

void all_to_back(Frames *f, int type)
{
    ObjectList &list = f->instances[type];
    select_all(list);
    move_selected_back(list);
}

// A single-instance step: the type's newest instance; none, nothing.
void newest_to_front(Frames *f, int type)
{
    if (FrameObject *o = f->instances[type].back)
        o->move_front();
}

} // namespace

namespace draworder
{

void layer_level(Frames *f, double sublayer, double layer_value)
{
    ObjectList &list = f->instances[TYPE_LEVEL_85];
    if (!select(list, [=](FrameObject *o) { return in_layer(o, sublayer, layer_value); }))
        return;
    // Read only once something matched; a missing holder reads NaN.
    if (value(f, TYPE_DATASPRITE_252, Q) != 0.0)
        return;
    move_selected_back(list);
}

void layer_decor(Frames *f, double sublayer, double layer_value)
{
    back_of_type(f, TYPE_LEVELDECOR_328, [=](FrameObject *o) {
        return val(o, M) == sublayer && val(o, N) == layer_value;
    });
}

void layer_tiles(Frames *f, double sublayer, double layer_value)
{
    back_of_tiles(f, [=](FrameObject *o) { return in_layer(o, sublayer, layer_value); });
}

namespace
{
// The petal passes run back to back, ring 30 down to ring 0, and nothing
// between them makes, takes or renumbers a petal. The first pass notes
// which of those rings have petals at all, so the passes of empty rings
// skip their walk and leave what an empty walk leaves: nothing selected.
// The last pass ends the note; a pass met on its own walks as ever.
constexpr int FIRST_RING = 30;
struct RingNote {
    bool valid = false;
    size_t listed = 0;
    bool has[FIRST_RING + 1] = {};
};
RingNote rings;
} // namespace

void petals_to_front(Frames *f, double petal_layer)
{
    ObjectList &list = f->instances[TYPE_FLOWERPETAL_266];
    if (petal_layer == double(FIRST_RING)) {
        rings = RingNote();
        rings.listed = list.items.size();
        const bool any = select(list, [](FrameObject *o) {
            const double ring = val(o, I);
            if (ring >= 0.0 && ring < double(FIRST_RING) && ring == double(int(ring)))
                rings.has[int(ring)] = true;
            return ring == double(FIRST_RING);
        });
        rings.valid = true;
        if (any)
            move_selected_front(list);
        return;
    }
    const bool noted = rings.valid && rings.listed == list.items.size() &&
                       petal_layer >= 0.0 && petal_layer < double(FIRST_RING) &&
                       petal_layer == double(int(petal_layer));
    if (petal_layer == 0.0)
        rings.valid = false;
    if (noted && !rings.has[int(petal_layer)]) {
        list.items[0].next = 0;
        return;
    }
    if (select(list, [=](FrameObject *o) { return val(o, I) == petal_layer; }))
        move_selected_front(list);
}

namespace
{
struct BucketRow {
    double from, to;
    bool flag22;
    bool operator()(FrameObject *o) const
    {
        return val(o, Y) >= from && val(o, Y) < to && val(o, O) < 21.0 &&
               flag(o, FLAG_ROW) == flag22;
    }
};
} // namespace

void bucket_level(Frames *f, double from, double to, bool flag22)
{
    if (depth_mode(f))
        back_of_type(f, TYPE_LEVEL_85, BucketRow{from, to, flag22});
}

void bucket_tiles(Frames *f, double from, double to, bool flag22)
{
    if (depth_mode(f))
        back_of_tiles(f, BucketRow{from, to, flag22});
}

void bucket_edges(Frames *f, double from, double to, bool flag22)
{
    if (depth_mode(f))
        back_of_type(f, TYPE_EDGE_75, BucketRow{from, to, flag22});
}

void close_level(Frames *f)
{
    if (depth_mode(f))
        back_of_type(f, TYPE_LEVEL_85, [](FrameObject *o) { return val(o, O) <= 10.0; });
}

void close_tiles(Frames *f)
{
    if (depth_mode(f))
        back_of_tiles(f, [](FrameObject *o) { return val(o, O) <= 10.0; });
}

} // namespace draworder

// The chosen objects (U equal to R) to the back, out of the buckets.
void Frames::event_func_3483()
{
    if (!depth_mode(this))
        return;
    const double r = value(this, TYPE_DATASPRITE_252, R);
    QualifierList &group = qualifiers[CHOSEN_GROUP];
    if (!select(group, [=](FrameObject *o) { return val(o, U) == r; }))
        return;
    if (r == 0.0) // a NaN passes
        return;
    for (int n = 0; n < group.count; n++) {
        ObjectList &list = *group.lists[n];
        narrow(list, [](FrameObject *o) { return val(o, O) < 21.0; });
        each_selected(list, [](FrameObject *o) {
            o->move_back();
            val(o, Y) = -1.0;
        });
    }
}

void Frames::event_func_3587()
{
    draworder::close_tiles(this);
}

void Frames::event_func_3595()
{
    newest_to_front(this, TYPE_TITLEPRESSANYKEY_235);
    all_to_front(this, TYPE_INGAMEBLOCKED_237);
    newest_to_front(this, TYPE_TUVOEXTENSION_318);
    all_to_front(this, TYPE_LEVELDECOR_328);
}

void Frames::event_func_3596()
{
    ObjectList &effects = instances[TYPE_BACKGROUNDEFFECT_179];
    select_all(effects);
    each_selected(effects, [](FrameObject *o) {
        o->move_back();
        // The turn is summed in double and stored in single precision.
        o->set_angle(float(double(o->get_angle()) + value(o, F)), 0);
    });
    all_to_back(this, TYPE_LEVELPARTICLE_224);
    newest_to_front(this, TYPE_HUDPRIZECOUNTSLASH_217);
    all_to_front(this, TYPE_HUDPRIZE_211);
    all_to_front(this, TYPE_HUDCLEAR_274);
    all_to_front(this, TYPE_HUDCOUNTER_285);
    all_to_front(this, TYPE_FLOWERCENTER_267);
}

void Frames::event_func_3597()
{
    ObjectList &blobs = instances[TYPE_TRANSITIONBLOB_89];
    select_all(blobs);
    each_selected(blobs, [](FrameObject *o) {
        o->set_angle(o->get_angle() + 1.0f, 0);
        o->move_front();
    });
    all_to_front(this, TYPE_TRANSITIONBIGBLOB_229);
    ObjectList &icons = instances[TYPE_HUDCOMPLETIONICON_342];
    select_all(icons);
    each_selected(icons, [](FrameObject *o) { o->set_direction(to_int(value(o, A)), true); });
    all_to_back(this, TYPE_SIGNPOST_349);
    all_to_front(this, TYPE_EDITORTOOLINDICATOR_355);
    all_to_back(this, TYPE_EDITORSELECTION_356);
    all_to_front(this, TYPE_TUTORIALARROWBASE_361);
    all_to_front(this, TYPE_TUTORIALARROWSIDE_362);
    all_to_front(this, TYPE_EDITORMULTIDIR_360);
    newest_to_front(this, TYPE_EDITORDIRECTION_238);
}

void Frames::event_func_3598()
{
    QualifierList &group = qualifiers[EFFECTS];
    if (select(group, [](FrameObject *o) { return !flag(o, FLAG_FRONT); }))
        move_selected_back(group);
}
