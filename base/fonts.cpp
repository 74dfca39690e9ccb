/*
 * Loads the asset file's fonts into one shared list and picks the closest match on request.
 * Requests pass through init_font, which fills the list once and remembers the outcome.
 * reset_fonts forgets both, and pointers handed out earlier dangle after it.
 */
#include "fonts.h"

#include "assetfile.h"
#include "datastream.h"
#include "font.h"

#include <cstdlib>

Font::Font(const char *face, int size, bool bold, bool italic, bool underline)
    : face(face), size(size), bold(bold), italic(italic), underline(underline)
{
}

Font font2_0("Arial", 18, true, false, false);

std::vector<FTTextureFont *> fonts;

namespace
{
bool has_fonts = false;
bool initialized = false;
} // namespace

bool load_fonts(std::vector<FTTextureFont *> &list)
{
    AssetFile file;
    file.open();
    // Without the file every item would read as an empty font.
    if (file.is_open()) {
        const uint32_t count = get_asset_counts().items[AssetFile::FONT_DATA];
        for (uint32_t id = 0; id < count; id++) {
            file.set_item(id, AssetFile::FONT_DATA);
            FileStream stream(file);
            list.push_back(new FTTextureFont(stream));
        }
    }
    file.close();
    return !list.empty();
}

bool init_font()
{
    if (!initialized) {
        has_fonts = load_fonts(fonts);
        // Set after a failed load too, so a missing file is not tried again on each request.
        initialized = true;
    }
    return has_fonts;
}

FTTextureFont *get_font(int size, int style)
{
    if (!init_font())
        return nullptr;
    FTTextureFont *best = nullptr;
    int best_score = 0;
    for (FTTextureFont *font : fonts) {
        // Asked for size 20, style 0, a size 30 font of style 0 scores 10 and beats an exact size
        // in another style at 200.
        int score = std::abs(font->size - size) + (font->style == style ? 0 : 200);
        if (best == nullptr || score < best_score) {
            best = font;
            best_score = score;
        }
    }
    return best;
}

void reset_fonts()
{
    for (FTTextureFont *font : fonts)
        delete font;
    fonts.clear();
    has_fonts = false;
    initialized = false;
}
