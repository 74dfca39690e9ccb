// Runs of consecutive events that the event pass does at once
// (tools/sheet/spans.tsv), each leaving what its events leave one by one:
// the same objects changed the same way, in the same order where the order
// shows (the layers' grids list their moves in the order they come), and
// the same selections. They exist because each of these events walks every
// level object, and on a full canvas nearly every walk changes nothing.
#ifndef WUVOLO_SHEET_RUNS_H
#define WUVOLO_SHEET_RUNS_H

class Frames;

namespace runs
{

// Events 2064 to 2066: carried copies shrink, level objects grow to the
// cell's scale and stand on their cells. One walk when none of those
// changes anything but the smoothing flag; else the three one by one.
void scale_and_place(Frames *f);

// Events 2260 to 2267: level objects and buttons shown, the layer preview,
// level objects made opaque, then those off the current layer faded. One
// walk while no layer is previewed; else the eight one by one.
void layer_looks(Frames *f);

// Events 2289 and 2290: the level objects of the two fixed-direction kinds
// face right. The first walk also notes which lists hold objects of the
// second kind, and only those are walked again.
void fixed_directions(Frames *f);

// Events 2762 to 2765: the animation freeze let go, then the units' frozen
// frames held. A unit the first event let go is frozen no more, so after it
// the hold has nothing to do and is not walked.
void animation_release(Frames *f);

} // namespace runs

#endif
