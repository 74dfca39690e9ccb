// The single-line edit box: a click inside focuses it, typed and pasted text
// is appended while focused, Backspace removes the last byte and Return
// leaves. Input keeps working while the box is hidden, which it is from its
// first draw when no font exists.
#ifndef QUILLRUN_EDITEXT_H
#define QUILLRUN_EDITEXT_H

#include "collision.h"
#include "frameobject.h"
#include "objectpool.h"

#include <cstdint>
#include <string>

class FTTextureFont;

class EditObject : public FrameObject
{
public:
    enum EditFlags : uint32_t {
        PASSWORD = 0x1, // drawn as asterisks
        FOCUS = 0x2
    };

    uint32_t edit_flags = 0;
    InstanceBox edit_col;
    // UTF-8, bytes as typed.
    std::string text;
    FTTextureFont *font;
    // Typing stops appending once the text has this many bytes; -1 none.
    int limit = -1;

    static ObjectPool<512, alignof(std::max_align_t)> pool;

    EditObject(int x, int y, int type_id);
    ~EditObject() override;
    void dealloc() override;
    void draw() override;

    // The per-tick input handling.
    void update();
    void set_text(const std::string &s);
    const std::string &get_text();
    bool get_focus();
    void enable_focus();
    void disable_focus();
    void set_limit(int n);
    void disable();
    void scroll_to_end();
};

#endif
