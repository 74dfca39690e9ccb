// Written by hand: what the walks over a map's level icons share.
#ifndef WUVOLO_SHEET_MAPLEVELS_H
#define WUVOLO_SHEET_MAPLEVELS_H

#include <utility>
#include <vector>

class Frames;
class Active;

namespace sheet
{

// The number markers of the level icons, by the handle of their icon
// (value A), for one walk "levelnumbers2" over the icons: each icon finds
// its markers at once instead of walking them all, so a map of many levels
// costs in proportion to its levels. The walk makes and destroys no marker,
// so the index holds while it lives; without one each icon walks them all.
class LevelMarkerIndex
{
public:
    explicit LevelMarkerIndex(Frames *f);
    ~LevelMarkerIndex();
    LevelMarkerIndex(const LevelMarkerIndex &) = delete;
    LevelMarkerIndex &operator=(const LevelMarkerIndex &) = delete;

    // The markers of an icon, in the order the type's selection gives them.
    void find(double icon, std::vector<Active *> &out) const;
    // The index of the walk running now, or null.
    static const LevelMarkerIndex *current();

private:
    std::vector<std::pair<double, Active *>> markers;
    const LevelMarkerIndex *outer;
};

} // namespace sheet

#endif
