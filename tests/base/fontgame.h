// The game started under Xvfb over an asset file holding the repository's
// shader sources and the given fonts, with read-back of the presented
// picture. Fonts are freed before the GL context goes.
#ifndef WUVOLO_FONTGAME_H
#define WUVOLO_FONTGAME_H

#include "fonttest.h"
#include "gametest.h"

#include "font.h"
#include "fonts.h"
#include "generated/frame1_1.h"
#include "platform_display.h"
#include "render.h"
#include "run.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

class FontGame : public ::testing::Test
{
protected:
    GameFolder folder;
    RecordingFrameData rec;
    Frames &frame = static_frames;

    // Packs the fonts in slot order, then starts the game on a frame of
    // three layers over a black background.
    void start(const std::vector<packer::FontItem> &items)
    {
        packer::AssetSet set;
        std::string error;
        ASSERT_TRUE(packer::read_manifest(std::string(WUVOLO_SOURCE_DIR) +
                                              "/tools/sample/shaders.manifest",
                                          set, error))
            << error;
        for (size_t i = 0; i < items.size(); i++)
            set.fonts[unsigned(i)] = items[i];
        const AssetCounts counts = counts_with_fonts(uint32_t(items.size()));
        std::string data;
        ASSERT_TRUE(packer::build_asset_file(set, counts, data, error)) << error;
        folder.scratch.write("Assets.dat", data);
        set_asset_counts(counts);
        reset_fonts();

        ASSERT_TRUE(start_three_layer_frame(&rec, BaseColor(0, 0, 0, 255)));
        platform_before_swap = present_hook;
        started = true;
    }
    void TearDown() override
    {
        on_present = nullptr;
        platform_before_swap = nullptr;
        if (started) {
            frame.reset();
            reset_fonts();
            FTTextureFont::color = 0xFFFFFFFFu;
            GameManager::exit_sequence();
        }
        reset_assets();
    }
    // Draws the frame, then fn, and reads the given view pixels (y from the
    // top) from the presented picture.
    std::vector<uint32_t> draw_and_read(std::function<void()> fn,
                                        const std::vector<std::pair<int, int>> &at)
    {
        return draw_frame_and_read(3, fn, at);
    }
    // Ink of white glyphs over the black background.
    static bool ink(uint32_t c) { return (c & 0xFF) > 200; }
    static bool blank(uint32_t c) { return (c & 0xFF) < 40; }

private:
    bool started = false;
};

#endif
