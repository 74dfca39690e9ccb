// Written by hand: the for-each bodies over a map's levels: their number
// markers, their records in the level file, the debug key that completes
// them all, and the menu cursor over the map menu's level buttons.
#include "generated/frame1_1.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "game/map/maplevels.h"
#include "objects/ini.h"
#include "objects/stringparser.h"
#include "stringcommon.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace sheet;

namespace
{

// The number a text reads as; 0 for an empty one.
double number(const std::string &text)
{
    return fast_atof(text.data(), text.data() + text.size());
}

} // namespace

// Makes one marker on an icon, at its place and on its layer, and copies over what the marker
// shows. foreach_levelnumbers2_85_2_0 later keeps it in step with the icon.
void Frames::foreach_levelnumbers_85_2_0()
{
    Active *level = static_cast<Active *>(foreach_instance_levelnumbers);
    Active *marker = static_cast<Active *>(
        add_object(create_editorlevelnum_152(level->x, level->y), level->layer));
    // The icon's handle is the link between the two: LevelMarkerIndex and
    // foreach_levelnumbers2_85_2_0 find a marker by this value, so it must stay unchanged.
    value(marker, A) = handle(level);
    value(marker, B) = value(level, M);
    value(marker, C) = value(level, N);
    marker->set_scale(level->x_scale, scale_quality(this));
    // Set before the parser is asked for, so the icon is flagged even when the function ends early
    // below.
    set_flag(level, 10, true);
    StringParser *comma = comma_parser(this);
    if (comma == nullptr)
        return;
    comma->set(string(level, I));
    value(marker, F) = number(comma->get_element(1));
    value(marker, G) = number(comma->get_element(2));
}

namespace
{
// The innermost index alive, or null. Each index remembers the one before it, so they form a
// stack.
const LevelMarkerIndex *running_index = nullptr;
}

sheet::LevelMarkerIndex::LevelMarkerIndex(Frames *f) : outer(running_index)
{
    // A value equals itself unless it is NaN, so this test drops NaN handles. They could match no
    // icon, and they would break the ordering that the sort and the search rely on.
    each(
        f, TYPE_EDITORLEVELNUM_152, [](FrameObject *o) { return value(o, A) == value(o, A); },
        [&](FrameObject *o) { markers.emplace_back(value(o, A), static_cast<Active *>(o)); });
    // Stable, so the markers of one icon keep their selection order.
    std::stable_sort(markers.begin(), markers.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // Published last, when the markers are sorted, so current() does not hand out a half-built
    // index.
    running_index = this;
}

sheet::LevelMarkerIndex::~LevelMarkerIndex()
{
    // Puts back the index that was current before this one. Indexes must therefore end in the
    // reverse order of their making, as scoped locals do.
    running_index = outer;
}

void sheet::LevelMarkerIndex::find(double icon, std::vector<Active *> &out) const
{
    // Needs the list sorted by handle. With handles 5, 7, 7, 9, icon 7 lands on the first 7 and
    // the loop takes two markers, stopping at 9. Icon 8 lands on 9 and takes none. Results are
    // appended; out is not emptied first.
    auto first = std::lower_bound(markers.begin(), markers.end(), icon,
                                  [](const auto &m, double h) { return m.first < h; });
    for (auto m = first; m != markers.end() && m->first == icon; ++m)
        out.push_back(m->second);
}

const sheet::LevelMarkerIndex *sheet::LevelMarkerIndex::current()
{
    return running_index;
}

void Frames::foreach_levelnumbers2_85_2_0()
{
    Active *level = static_cast<Active *>(foreach_instance_levelnumbers2);
    const double h = handle(level);
    std::vector<Active *> markers;
    // Both branches give the same markers in the same order; the index merely saves a walk over
    // all markers for each icon. The loops below need not know which was used.
    if (const LevelMarkerIndex *index = LevelMarkerIndex::current())
        index->find(h, markers);
    else
        each(
            this, TYPE_EDITORLEVELNUM_152, [&](FrameObject *o) { return value(o, A) == h; },
            [&](FrameObject *o) { markers.push_back(static_cast<Active *>(o)); });
    // All are placed first, then each gets its values.
    for (Active *marker : markers)
        marker->set_global_position(frame_x(level), frame_y(level));
    const int quality = scale_quality(this);
    for (Active *marker : markers) {
        value(marker, B) = value(level, M);
        value(marker, C) = value(level, N);
        value(marker, E) = value(level, L);
        marker->set_scale(level->x_scale, quality);
        value(marker, D) = 0.0;
        // Frame and direction are read back from B and C, so these must have been copied from the
        // icon first.
        marker->force_frame(to_int(value(marker, B)));
        marker->set_direction(to_int(value(marker, C)), true);
    }
}

void Frames::foreach_savelevels_85_2_0()
{
    // The newest level file is written to, and only with the editor group on. Without a file the
    // icon is skipped.
    INI *file = static_cast<INI *>(instances[TYPE_INILEVELS_159].back);
    if (!group_editor || file == nullptr)
        return;
    FrameObject *level = foreach_instance_savelevels;
    // Records are numbered by the walk, the newest level first.
    const std::string i = fast_itoa(foreach_index_savelevels);
    // The same letter means different things in the two tables: D is a string in texts, saved as
    // "file", but a number in numbers, saved as "X".
    static const struct {
        const char *item;
        Letter letter;
    } texts[] = {{"name", E}, {"file", D}, {"colour", J}, {"clearcolour", I}},
      numbers[] = {{"X", D},      {"Y", E},     {"Z", I},  {"state", L},
                   {"number", M}, {"style", N}, {"dir", F}};
    // The index goes before the item name, so the record with index 3 has keys such as "3name" and
    // "3X", all in group "levels".
    for (const auto &t : texts)
        file->set_string("levels", i + t.item, string(level, t.letter));
    for (const auto &n : numbers)
        file->set_value_int("levels", i + n.item, to_int(value(level, n.letter)));
}

// Completes one icon. Icons with L at 0 or below are passed over, so the key does not open entries
// that are still closed.
void Frames::foreach_completeall_85_2_0()
{
    FrameObject *level = foreach_instance_completeall;
    INI *save = static_cast<INI *>(instances[TYPE_INISAVE_72].back);
    FrameObject *general = last(this, TYPE_DATAGENERAL_1);
    if (!group_play || !(value(level, L) > 0.0) || save == nullptr || general == nullptr)
        return;
    // The save is keyed by the world, then by the level's string D. The icon's own value gets the
    // same 3, so the map agrees with the save without a reload.
    save->set_value_int(string(general, B), string(level, D), 3);
    value(level, L) = 3.0;
}

// Runs for each "MultipleLevels" button, but acts just on the one whose element 1 equals the
// cursor's choice. The others return before they change anything.
void Frames::foreach_multiplelevels_206_2_0()
{
    FrameObject *button = foreach_instance_multiplelevels;
    StringParser *comma = comma_parser(this);
    if (!group_play || comma == nullptr)
        return;
    comma->set(string(button, A));
    FrameObject *cursor = last(this, TYPE_INTROSELECTOR_193);
    FrameObject *vars = last(this, TYPE_DATAVARS_55);
    if (!group_play || cursor == nullptr || vars == nullptr ||
        value(cursor, A) != number(comma->get_element(1)))
        return;
    // Stored on every pass while the choice is above 0. enter_chosen relies on it when the level
    // is entered by key and no button is passed.
    value(vars, A) = number(comma->get_element(2));
    const double j = last_value(this, TYPE_DATAGENERAL_1, J);
    // Same place as for the "return" button in event 1834: 0.6 of value J before the button's box
    // edge.
    cursor->set_x(to_int(button->get_box_index(0) + j * -0.6));
    cursor->set_y(frame_y(button));
}
