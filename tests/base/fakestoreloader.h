// Loads the stand-in store library through the platform's own loader, as
// the store backend does (CTest puts the stand-in first on the search path),
// and resets it to its default answers.
#ifndef WUVOLO_FAKESTORELOADER_H
#define WUVOLO_FAKESTORELOADER_H

#include "fake_steam_api.h"
#include "platform_library.h"

#include <gtest/gtest.h>

// The stand-in's state after the reset; null, with a test failure, when the
// library or one of its entry points is not found.
inline FakeStore *load_fake_store()
{
    void *lib = platform_load_library("libsteam_api.so");
    EXPECT_NE(lib, nullptr) << "LD_LIBRARY_PATH must lead to the stand-in library";
    if (lib == nullptr)
        return nullptr;
    auto state =
        reinterpret_cast<FakeStore *(*)()>(platform_get_function(lib, "fake_store_state"));
    auto reset = reinterpret_cast<void (*)()>(platform_get_function(lib, "fake_store_reset"));
    EXPECT_NE(state, nullptr);
    EXPECT_NE(reset, nullptr);
    if (state == nullptr || reset == nullptr)
        return nullptr;
    reset();
    return state();
}

#endif
