// The runtime linked without the game: it runs only the frame a program
// hands it, and says so when it was handed none.
#include "run.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(RunAlone, AStartWithoutARegisteredFrameSaysSoAndStops)
{
    ScratchDir dir;
    const std::string log = dir.file("log.txt");
    GameManager::main_frame = nullptr;
    EXPECT_DEATH(
        {
            if (std::freopen(log.c_str(), "w", stdout) != nullptr)
                GameManager::init();
        },
        "");
    EXPECT_NE(read_whole_file(log).find("No frame to run"), std::string::npos)
        << read_whole_file(log);
}
