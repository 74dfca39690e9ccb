// What a walk over many objects needs to tell that they did not change:
// counts per object type that the setters and the scene raise. Defined
// with the scene (frame.cpp); the object's own setters raise the looks.
#ifndef QUILLRUN_WATCHEDCHANGES_H
#define QUILLRUN_WATCHEDCHANGES_H

#include <cstdint>

constexpr int MAX_OBJECT_ID = 364;

// Counts, per type, the changes to its instances that the game watches:
// an instance joining its list or being destroyed, a write to one of the
// watched alterable values or to its alterable flags, and every list
// emptied. The game's accessors that hand out a writable value count each
// call, since they cannot tell a read from a write. A walk that reads only
// what is counted can tell from a type's unchanged count that its objects
// are as it left them.
//
// Apart, per type, the changes to what its instances show (looks): place,
// layer, scale, smoothing, visibility, flashing and alpha, counted by
// their setters. A walk that reads those as well adds them to the counts.
struct WatchedChanges {
    uint32_t values = 0; // bit n: alterable value n
    uint64_t counts[MAX_OBJECT_ID] = {};
    uint64_t looks[MAX_OBJECT_ID] = {};
    // Raised when a layer's place changes, which moves whatever it holds.
    uint64_t layer_moves = 0;
    // Apart, per type, what can make an object stop facing a direction it
    // faced: every call of FrameObject::set_direction (Active's calls it
    // first) and every movement made for it (get_movement). The only other
    // input of Active::faces, the AUTO_ROTATE flag, is set nowhere.
    uint64_t turns[MAX_OBJECT_ID] = {};

    void note(int type) { counts[type]++; }
    void note_looks(int type)
    {
        if (type >= 0)
            looks[type]++;
    }
    void note_turn(int type)
    {
        if (type >= 0)
            turns[type]++;
    }
    void note_value(int type, int index)
    {
        if ((values >> index) & 1u)
            counts[type]++;
    }
};
extern WatchedChanges watched_changes;

#endif
