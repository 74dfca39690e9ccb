// A stand-in for the store client library, built by the tests as
// libsteam_api.so. It answers as configured through its state and records
// the calls that change something, one text per call.
#ifndef WUVOLO_FAKE_STEAM_API_H
#define WUVOLO_FAKE_STEAM_API_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FakeStore {
    // Answers.
    bool init_result = true;
    bool hand_out_interfaces = true;
    bool reset_result = true;
    bool request_result = true;
    bool overlay_enabled = true;
    bool language_null = false;
    std::string language = "english";
    uint32_t app_id = 345670;
    uint64_t user_id = 76561190000000001ull;
    // Game id of the statistics notification that RequestCurrentStats queues.
    uint64_t stats_game_id = 345670;

    // What the caller did.
    std::vector<std::string> calls;
    size_t registered_callbacks = 0;
    std::map<std::string, bool> achievements;
    std::map<std::string, float> stats;
};

// Exported by the stand-in: its state, and a reset to the defaults above
// that also drops registered callbacks and queued notifications.
extern "C" FakeStore *fake_store_state();
extern "C" void fake_store_reset();

#endif
