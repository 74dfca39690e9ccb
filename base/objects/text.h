// The text object: one of a list of paragraphs drawn in a glyph-texture
// font, on one line or, once it has a width or a line feed, wrapped over
// several. Without any font it hides itself on its first draw.
#ifndef QUILLRUN_TEXT_H
#define QUILLRUN_TEXT_H

#include "frameobject.h"
#include "objectpool.h"

#include <cstdint>
#include <string>
#include <vector>

class FTTextureFont;
class FTSimpleLayout;

// Alignment flags of a text type; other bits do not change the drawing.
enum TextAlignFlags : uint32_t {
    TEXT_CENTER_X = 0x2,
    TEXT_RIGHT = 0x4,
    TEXT_BELOW = 0x20, // moved down by the text's height
    TEXT_CENTER_Y = 0x40
};

class Text : public FrameObject
{
public:
    // Not owned: the event sheet's interned strings.
    std::vector<const std::string *> paragraphs;
    // Windows-1252.
    std::string text;
    int index = 0;
    bool has_text = false;
    uint32_t alignment = 0;
    bool bold = false, italic = false;
    std::string face_name;
    FTTextureFont *font = nullptr;
    // The text as UTF-8.
    std::string draw_text;
    bool draw_text_valid = false;
    FTSimpleLayout *layout = nullptr;
    float scale = 1.0f;

    static ObjectPool<512, alignof(std::max_align_t)> pool;

    Text(int x, int y, int type_id);
    ~Text() override;
    void dealloc() override;
    void draw() override;

    // The first paragraph ever added also becomes the text.
    void add_line(const std::string &s);
    void set_string(const std::string &s);
    void set_paragraph(unsigned int i);
    void next_paragraph();
    // Empty without paragraphs.
    const std::string &get_paragraph(int i);
    int get_index();
    int get_count();
    bool get_bold();
    bool get_italic();
    void set_bold(bool value);
    void set_italic(bool value);
    void set_width(int w);
    void set_scale(float s);
    // With a layout, the size of the laid-out text.
    int get_width();
    int get_height();
    const std::string &get_font_name();
    int get_font_size();
    void set_font_size(int size, bool resize);
    void set_font_name(const std::string &name);

    void update_draw_text();

private:
    void make_layout();
};

// The text operations for code that holds a text object as a FrameObject.
namespace FontInfo
{
int get_width(FrameObject *obj);
int get_height(FrameObject *obj);
void set_width(FrameObject *obj, int width);
void set_scale(FrameObject *obj, float scale);
} // namespace FontInfo

// The placeholder instance (type id 0).
class DefaultText : public Text
{
public:
    DefaultText();
    void setup_default_instance();
};

extern DefaultText default_text;

#endif
