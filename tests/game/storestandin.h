// The store backend over the stand-in store library, for sheet tests: the
// library is loaded through the backend's own loader (CTest puts the
// stand-in first on the search path), and the backend that does nothing is
// chosen again when the stand-in goes.
#ifndef WUVOLO_STORESTANDIN_H
#define WUVOLO_STORESTANDIN_H

#include "base/fakestoreloader.h"

#include "steamimpl.h"

#include <gtest/gtest.h>

class StoreStandIn
{
public:
    // The stand-in's state, reset; null (with a failure) when the library
    // is not on the search path.
    FakeStore *fake = nullptr;

    // Call from the test's SetUp.
    void start()
    {
        fake = load_fake_store();
        ASSERT_NE(fake, nullptr);
        SteamImpl::init();
        ASSERT_TRUE(SteamImpl::get()->is_enabled());
    }
    // Call from the test's TearDown.
    void stop()
    {
        if (fake == nullptr)
            return;
        fake->init_result = false;
        SteamImpl::init();
        fake = nullptr;
    }
    // The achievements the game asked to unlock since the last forget(), in
    // the order asked, joined by ",".
    std::string unlocks() const
    {
        const std::string ask = "SetAchievement ";
        std::string out;
        for (const std::string &call : fake->calls)
            if (call.compare(0, ask.size(), ask) == 0)
                out += (out.empty() ? "" : ",") + call.substr(ask.size());
        return out;
    }
    void forget() { fake->calls.clear(); }
};

#endif
