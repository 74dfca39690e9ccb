// The font descriptors of the game and the loader of the asset file's
// glyph-texture fonts. Fonts load once, on the first init_font or get_font,
// and live until the window closes.
#ifndef QUILLRUN_FONTS_H
#define QUILLRUN_FONTS_H

#include <string>
#include <vector>

class FTTextureFont;

struct Font {
    std::string face;
    int size;
    bool bold, italic, underline;

    Font(const char *face, int size, bool bold, bool italic, bool underline);
};

// The game's one descriptor; nothing reads it.
extern Font font2_0;

// The loaded fonts, in item order.
extern std::vector<FTTextureFont *> fonts;

// Appends one font per font item of the asset file; whether list holds any.
bool load_fonts(std::vector<FTTextureFont *> &list);
// Loads on the first call; whether any font exists.
bool init_font();
// The font of the nearest size, a different style costing 200; the first of
// equal scores wins. Null without fonts.
FTTextureFont *get_font(int size, int style);

// Frees the loaded fonts (their atlases live in the GL context they were
// made in) so that the next use loads again; before the context goes.
void reset_fonts();

#endif
