// A sprite loaded into one frame of a generated type replaces that frame for
// the type's later instances, and for no other type.
#include "base/gametest.h"

#include "generated/frame1_1.h"
#include "generated/objects.h"
#include "image.h"
#include "imagecache.h"
#include "run.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <sys/stat.h>
#include <vector>

namespace
{

TEST(GeneratedTypeLoad, ALoadedFrameShowsInInstancesMadeLater)
{
    GameFolder folder;
    RecordingFrameData rec;
    ASSERT_TRUE(start_three_layer_frame(&rec, BaseColor(0, 0, 0, 255)));
    mkdir("Data", 0755);
    std::vector<uint32_t> px(4 * 4, 0xFFFF0000u);
    ASSERT_TRUE(stbi_write_png("Data/sprite.png", 4, 4, 4, px.data(), 16));

    Active *first =
        static_cast<Active *>(static_frames.add_object(create_object010_12(0, 0), 1));
    Image *bank = get_internal_image_direct(350);
    ASSERT_EQ(first->image, bank);
    first->load("Data/sprite.png", 0, 0, 0, 0, 0, 0, 0);
    Image *loaded = first->image;
    ASSERT_NE(loaded, bank);
    ASSERT_NE(loaded, nullptr);
    first->destroy();
    static_frames.clean_instances();

    Active *later =
        static_cast<Active *>(static_frames.add_object(create_object010_12(8, 8), 1));
    EXPECT_EQ(later->image, loaded) << "the fill is not run again";
    Active *other =
        static_cast<Active *>(static_frames.add_object(create_object000_3(8, 8), 1));
    EXPECT_EQ(other->image, bank) << "another level-object type keeps its start images";
    later->set_direction(1, true);
    EXPECT_EQ(later->image, bank) << "only direction 0's frame was replaced";

    static_frames.reset();
    reset_image_cache();
    // Give the type its bank image back for the rest of the process.
    anim_object010_12.items[0]->dirs[0]->frames[0] = bank;
    GameManager::exit_sequence();
}

} // namespace
