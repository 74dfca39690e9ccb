// What the editor tests' fixtures share, on the editor's own frame
// (editorframe.h) or on the loop harness (loopharness.h), both of which
// drive the one generated frame: the editor's data holders by the names the
// tests give them, and counting in the texts the tests read back.
#ifndef WUVOLO_EDITORSHARED_H
#define WUVOLO_EDITORSHARED_H

#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "game/spine/access.h"
#include "objects/ini.h"
#include "objects/tilemap.h"

#include <string>

namespace editorframe
{

class EditorShared
{
protected:
    template <class T = FrameObject> static T *holder_of(int type)
    {
        return sheet::last<T>(&static_frames, type);
    }
    static FrameObject *ed() { return holder_of(TYPE_DATAEDITOR_194); }
    static FrameObject *ed2() { return holder_of(TYPE_DATAEDITOR2_241); }
    static FrameObject *ed3() { return holder_of(TYPE_DATAEDITOR3_323); }
    static FrameObject *ed4() { return holder_of(TYPE_DATAEDITOR4_352); }
    static FrameObject *gen() { return holder_of(TYPE_DATAGENERAL_1); }
    static FrameObject *vars() { return holder_of(TYPE_DATAVARS_55); }
    static FrameObject *brush() { return holder_of(TYPE_EDITORLEVELPLACER_84); }
    static TileMap *map() { return holder_of<TileMap>(TYPE_TILEMAP_0); }
    static INI *world() { return holder_of<INI>(TYPE_INIMAP_86); }
    static INI *levels() { return holder_of<INI>(TYPE_INILEVELS_159); }
    static INI *settings() { return holder_of<INI>(TYPE_INISETTINGS_122); }
    // How often what stands in text.
    static int count_of(const std::string &text, const std::string &what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, at + 1))
            n++;
        return n;
    }
};

} // namespace editorframe

#endif
