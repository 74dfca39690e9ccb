/*
 * Draws and measures one paragraph of a text object. Choosing a paragraph or setting a string
 * replaces the Windows-1252 text and marks the UTF-8 copy stale; update_draw_text rebuilds that
 * copy when drawing or a laid-out measurement next needs it. A layout comes into being when a
 * width is set or the converted text holds a line feed, and from then on drawing and measuring go
 * through it instead of the plain font.
 */
#include "text.h"

#include "collision.h"
#include "font.h"
#include "fonts.h"
#include "glslshader.h"
#include "layer.h"
#include "quillog.h"
#include "render.h"
#include "textencoding.h"

#include <algorithm>

ObjectPool<512, alignof(std::max_align_t)> Text::pool;

namespace
{

// Text objects keep their box on the heap; the layer grid takes it when the
// object is added.
InstanceBox *text_box(Text *t)
{
    // The cast relies on the constructor, which puts an InstanceBox here.
    return static_cast<InstanceBox *>(t->collision);
}

// Gives get_paragraph something to return by reference when the list is empty.
const std::string empty_paragraph;

} // namespace

Text::Text(int x, int y, int type_id) : FrameObject(x, y, type_id)
{
    collision = new InstanceBox(this);
}

Text::~Text()
{
    // The box's own destructor leaves the layer grid.
    delete text_box(this);
    // Cleared because the base class destructor still runs after this one.
    collision = nullptr;
    delete layout;
}

void Text::dealloc()
{
    static_assert(sizeof(Text) <= 512, "Text fits its pool slot");
    // The slot belongs to the pool, so the destructor is called by hand and the memory handed
    // back, not deleted.
    this->~Text();
    pool.release(this);
}

void Text::add_line(const std::string &s)
{
    // Only the address is kept, so the string must outlive this object.
    paragraphs.push_back(&s);
    if (has_text)
        return;
    has_text = true;
    set_string(s);
}

void Text::set_string(const std::string &s)
{
    // An equal string keeps the converted copy valid and saves a conversion.
    if (s == text)
        return;
    text = s;
    draw_text_valid = false;
}

void Text::set_paragraph(unsigned int i)
{
    // The index is stored unclamped: with 3 paragraphs, asking for 7 shows the last one while
    // get_index answers 7.
    index = int(i);
    // Without paragraphs there is nothing to show instead.
    if (paragraphs.empty())
        return;
    set_string(*paragraphs[std::min<size_t>(i, paragraphs.size() - 1)]);
}

void Text::next_paragraph()
{
    set_paragraph(unsigned(index + 1));
}

const std::string &Text::get_paragraph(int i)
{
    if (paragraphs.empty())
        return empty_paragraph;
    // Clamped at both ends: with 3 paragraphs, -1 gives the first and 9 the last.
    i = std::max(0, std::min(i, int(paragraphs.size()) - 1));
    return *paragraphs[size_t(i)];
}

int Text::get_index()
{
    return index;
}

int Text::get_count()
{
    return int(paragraphs.size());
}

bool Text::get_bold()
{
    return bold;
}

bool Text::get_italic()
{
    return italic;
}

void Text::set_bold(bool value)
{
    bold = value;
}

void Text::set_italic(bool value)
{
    quillog_line("Text::set_italic: ", int(value));
}

void Text::make_layout()
{
    layout = new FTSimpleLayout;
    layout->SetFont(font);
    layout->SetLineLength(float(width));
}

void Text::set_width(int w)
{
    // Stored first, because make_layout reads the width.
    width = w;
    if (layout == nullptr)
        make_layout();
    layout->SetLineLength(float(w));
}

void Text::set_scale(float s)
{
    scale = s;
}

int Text::get_width()
{
    if (layout == nullptr)
        return width;
    update_draw_text();
    FTBBox box = layout->BBoxL(draw_text.c_str());
    return int(box.upper.x - box.lower.x);
}

int Text::get_height()
{
    if (layout == nullptr)
        return height;
    update_draw_text();
    FTBBox box = layout->BBoxL(draw_text.c_str());
    return int(box.upper.y - box.lower.y);
}

const std::string &Text::get_font_name()
{
    return face_name;
}

int Text::get_font_size()
{
    _quillog::log("Text::get_font_size not implemented\n");
    return 12;
}

void Text::set_font_size(int size, bool)
{
    quillog_line("Text::set_font_size: ", size);
}

void Text::set_font_name(const std::string &name)
{
    quillog_line("Text::set_font_name: ", name);
}

void Text::update_draw_text()
{
    if (draw_text_valid)
        return;
    draw_text_valid = true;
    convert_windows1252_to_utf8(text, draw_text);
    // The layout stays until the object is destroyed, so later text without a line feed is laid
    // out too.
    if (layout == nullptr && draw_text.find('\n') != std::string::npos)
        make_layout();
}

void Text::draw()
{
    if (!init_font()) {
        set_visible(false);
        return;
    }
    // Must precede the layout test below, since it may create the layout.
    update_draw_text();
    if (font == nullptr)
        return;

    // The pixel outline becomes the font outline, begun here with the
    // atlas's size, so the font must not select its own program.
    const bool outline = effect == 3;
    if (outline) {
        render_data.effect = 4;
        shader_set_effect(4, this, font->atlas_width, font->atlas_height);
        FTTextureFont::custom_shader = true;
    }

    // y is the top of the text; the ascender moves down to the baseline.
    double py = double(float(y) + font->ascender);
    FTTextureFont::color = blend_color.get_int();
    if (layout != nullptr) {
        int lines = layout->get_lines(draw_text.c_str());
        // Only vertical flags count here. With height 100 and 3 lines of 20, centring moves the
        // text down by (100 - 60) / 2 = 20.
        float total = font->line_height * float(lines);
        if (alignment & TEXT_CENTER_Y)
            py += (double(height) - double(total)) * 0.5;
        else if (alignment & TEXT_BELOW)
            py += double(total);
        layout->Render(draw_text.c_str(), -1, FTPoint(double(x), double(int(py))));
    } else {
        if (alignment & TEXT_CENTER_Y)
            py += double(height) * 0.5 - double(font->line_height) * 0.5;
        else if (alignment & TEXT_BELOW)
            py += double(font->line_height);
        FTBBox box = font->BBox(draw_text.c_str());
        double w = box.upper.x - box.lower.x;
        double px = double(x);
        // With width 200 and a text 80 wide, centring adds 60 and right alignment 120.
        if (alignment & TEXT_CENTER_X)
            px += (double(width) - w) * 0.5;
        else if (alignment & TEXT_RIGHT)
            px += double(width) - w;
        font->Render(draw_text.c_str(), -1, FTPoint(double(int(px)), double(int(py))));
    }

    // Both settings are shared with other drawing, so they are put back before returning.
    if (outline) {
        render_data.effect = 0;
        FTTextureFont::custom_shader = false;
    }
}

int FontInfo::get_width(FrameObject *obj)
{
    // The cast is unchecked: obj must be a Text, here and in the three functions below.
    return static_cast<Text *>(obj)->get_width();
}

int FontInfo::get_height(FrameObject *obj)
{
    return static_cast<Text *>(obj)->get_height();
}

void FontInfo::set_width(FrameObject *obj, int width)
{
    static_cast<Text *>(obj)->set_width(width);
}

void FontInfo::set_scale(FrameObject *obj, float scale)
{
    static_cast<Text *>(obj)->set_scale(scale);
}

DefaultText::DefaultText() : Text(0, 0, 0)
{
    setup_default_instance();
}

void DefaultText::setup_default_instance()
{
    layer = &Layer::default_layer;
    width = height = 0;
    int *box = collision->aabb;
    box[0] = box[1] = box[2] = box[3] = 0;
    create_alterables();
}

DefaultText default_text;
