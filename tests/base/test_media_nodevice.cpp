// Without any audio device the program shows the error and ends with 1.
#include "audio.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace QuillrunAudio;

TEST(MediaDeviceDeath, NoDeviceShowsTheErrorAndExitsWithOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    expect_dialog("--title=Audio error\n--text=Could not open audio device.");
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
            open_audio();
        },
        ::testing::ExitedWithCode(1), "");
}
