// Written by hand: what a walk over many objects keeps from one tick to the
// next, so that lists whose objects did not change are not walked again.
#ifndef WUVOLO_SHEET_LEVELWALK_H
#define WUVOLO_SHEET_LEVELWALK_H

#include "generated/frame1_1.h"
#include "game/spine/access.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace sheet
{

// What a walk over the lists of a group last saw: each type's watched
// changes (values A, C, D, E and I, the flags, instances made and
// destroyed, and for a walk that asks, its looks) and the walk's own
// inputs from elsewhere. A list whose
// objects and inputs are as when it was last walked would give what it
// gave then. Inputs are compared bit for bit, so a NaN is the same NaN.
class LevelWalk
{
public:
    LevelWalk() = default;
    // A walk that also reads what its objects show (place, scale,
    // smoothing): those changes count against it too.
    explicit LevelWalk(bool reads_looks) : looks(reads_looks) {}

    // Begins a walk; new inputs make every list new to it.
    void start(Frames *f, double a, double b, double c, const FrameObject *o)
    {
        const double now[] = {a, b, c};
        start(f, now, o);
    }
    template <size_t N> void start(Frames *f, const double (&now)[N], const FrameObject *o)
    {
        static_assert(N <= MAX_INPUTS, "a walk's inputs are compared whole");
        watched_changes.values |= 1u << A | 1u << C | 1u << D | 1u << E | 1u << I;
        if (epoch == 0 || frame != f || other != o || count != N ||
            std::memcmp(inputs, now, sizeof now) != 0)
            epoch++;
        frame = f;
        other = o;
        count = N;
        std::memcpy(inputs, now, sizeof now);
    }
    // Whether the type's list is as when it was last walked under these
    // inputs; either way it counts as walked now. Ask before walking it,
    // so the walk's own changes count against the next walk.
    bool unchanged(int type)
    {
        // Both counts only rise, so their sum moves with either.
        const uint64_t now =
            watched_changes.counts[type] + (looks ? watched_changes.looks[type] : 0);
        const bool same = seen_epoch[type] == epoch && seen_count[type] == now;
        seen_epoch[type] = epoch;
        seen_count[type] = now;
        return same;
    }

private:
    static constexpr size_t MAX_INPUTS = 8;

    bool looks = false;
    Frames *frame = nullptr;
    const FrameObject *other = nullptr;
    size_t count = 0;
    double inputs[MAX_INPUTS] = {};
    uint64_t epoch = 0;
    uint64_t seen_epoch[MAX_OBJECT_ID] = {}, seen_count[MAX_OBJECT_ID] = {};
};

// each_alive_of_plainly for an act on the objects that pass test, where
// test reads only what the watched changes count and act changes no other
// object of the group: a list as it was has the same objects pass, kept
// from the walk that found them, and is only selected whole.
template <class Test, class Act>
void each_passing_of_plainly(Frames *f, int qualifier, LevelWalk &walk,
                             std::vector<FrameObject *> (&passed)[MAX_OBJECT_ID], Test test,
                             Act act)
{
    walk.start(f, 0.0, 0.0, 0.0, nullptr);
    const QualifierList &group = f->qualifiers[qualifier];
    for (int n = 0; n < group.count; n++) {
        ObjectList &list = *group.lists[n];
        const size_t type = size_t(&list - f->instances);
        std::vector<FrameObject *> &mine = passed[type];
        if (walk.unchanged(int(type))) {
            select_whole_by_place(list);
            for (FrameObject *o : mine)
                if (alive(o) && test(o))
                    act(o);
            continue;
        }
        mine.clear();
        each_alive_plainly(list, [&](FrameObject *o) {
            if (test(o)) {
                mine.push_back(o);
                act(o);
            }
        });
    }
}

} // namespace sheet

#endif
