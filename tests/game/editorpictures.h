// What the palette and world-map editor tests share: pictures written by the
// test, a look into the marker type's custom icon slots, and the editor
// frame counted one tick per tick (the frame's update counts it already) so
// that once-per-run events see consecutive ticks, with the comma parser's
// delimiter as the start events give it.
#ifndef WUVOLO_EDITORPICTURES_H
#define WUVOLO_EDITORPICTURES_H

#include "game/editorframe.h"

#include "imagecache.h"
#include "platform.h"
#include "support/levelfiles.h"

#include <filesystem>

namespace editorframe
{

// An 8 by 8 picture of one colour (0xAABBGGRR), its folders made first.
inline void write_picture(const std::string &path, uint32_t colour)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(levelfiles::write_palette(path, 8, 8, [=](int, int) { return colour; }));
}

// Whether slot i of the marker type's custom icons (direction 31) holds
// the picture read from path.
inline bool slot_holds(FrameObject *marker, int i, const std::string &path)
{
    Active *a = static_cast<Active *>(marker);
    Direction *d = a->animations->items[0]->dirs[31];
    return d != nullptr && i < d->frame_count &&
           d->frames[i] == get_image_cache(convert_path(path), 100000, 100000, 100000, 100000,
                                           BaseColor(0, 0, 0, 255));
}

class CountedEditorFrame : public EditorFrame
{
protected:
    CountedEditorFrame()
    {
        commas = true;
        frame_counts_ticks = true;
    }
};

} // namespace editorframe

#endif
