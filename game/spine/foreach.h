// Written by hand: the one runner behind every for-each loop of the sheet.
#ifndef WUVOLO_SHEET_FOREACH_H
#define WUVOLO_SHEET_FOREACH_H

#include "frame.h"
#include "selection.h"

#include <cstdint>

// Runs body once per instance of the source's current selection, in chain
// order, storing each in slot (and its position in index, after the count
// in count). Each run walks a frozen copy of the selection, so the body may
// reselect, create and destroy freely; destroyed instances stay valid until
// the tick's clean-up and are still visited. An empty selection runs
// nothing and leaves slot as it was.
template <class Source, class Body>
void run_for_each(Source &source, FrameObject *&slot, int32_t *index, int32_t *count,
                  Body body)
{
    SavedSelection saved(source);
    if (saved.count == 0)
        return;
    if (count != nullptr)
        *count = saved.count;
    for (int i = 0; i < saved.count; i++) {
        slot = saved.items[i];
        if (index != nullptr)
            *index = i;
        body();
    }
}

#endif
