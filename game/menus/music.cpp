// Written by hand: which music plays and how the two music channels fade.
// Channel 0 carries the main track, channel 1 the second layer. A change of
// track in the menus or the editor runs the fade counter: 1 to 50 fading
// both channels out by 3 a tick, the new track started at 50, then -50 to
// -1 fading channel 0 back in. Every step up stops at the player's music
// volume; every track loops and starts at its channel's stored volume.
#include "generated/frame1_1.h"
#include "generated/intern2.h"

#include "generated/objects.h"
#include "game/spine/access.h"
#include "media.h"
#include "run.h"

#include <algorithm>
#include <string>

using namespace sheet;

namespace
{

// The trigger-once words of the music events.
constexpr int MENU_MUSIC_WORD = 2;
constexpr int INTRO_TRACK_WORD = 3;
constexpr int LEVEL_TRACK_WORD = 4;
constexpr int DEFAULT_TRACK_WORD = 5;
constexpr int MAP_TRACK_WORD = 6;
constexpr int POST_CREDITS_WORD = 7;
// The once-a-second timer of the editor song's position.
constexpr int SONG_TIMER = 1;

// At 3 a tick the 49 steps from 1 to 50 can take 147 off a channel, so one at 100 is silent by the
// 34th step. The track events test for exactly 50, which holds because fades start at 1 and move
// in whole steps.
constexpr int FADE_END = 50;
constexpr int NOISE_SAMPLE = 36;
// A name only, never part of a path: event_func_2571 turns it into editorsong.ogg, and
// event_func_2570 leaves it alone.
const char EDITOR_SONG[] = "editor_hardcoded";

FrameObject *general(Frames *f) { return last(f, TYPE_DATAGENERAL_1); }
FrameObject *general2(Frames *f) { return last(f, TYPE_DATAGENERAL2_153); }
FrameObject *general3(Frames *f) { return last(f, TYPE_DATAGENERAL3_225); }
FrameObject *general4(Frames *f) { return last(f, TYPE_DATAGENERAL4_259); }
FrameObject *general5(Frames *f) { return last(f, TYPE_DATAGENERAL5_348); }
FrameObject *ending(Frames *f) { return last(f, TYPE_DATAENDING_253); }

// 5 goes with the editor's fades here, and 4 is what event_func_2527 in pause.cpp sets on the way
// to the main menu.
double screen_mode(Frames *f) { return value(general(f), C); }
// 0 means no fade runs. The events that begin a fade test for it, so a running fade is not started
// over.
double fade(Frames *f) { return value(general5(f), N); }
void set_fade(Frames *f, double v) { set_value(general5(f), N, v); }
double music_type(Frames *f) { return value(general5(f), M); }
double music_volume(Frames *f) { return value(general3(f), E); }
double phase(Frames *f) { return value(general3(f), S); }
bool special(Frames *f) { return value(general4(f), C) != 0.0; }
// 0 makes event_func_2586 bring up channel 0, and 1 makes event_func_2587 bring up channel 1. Any
// other value matches neither.
double layer(Frames *f) { return value(general2(f), N); }
double win_countdown(Frames *f) { return value(general(f), U); }
double post_credits(Frames *f) { return value(general4(f), O); }

// E is the name asked for, F the one a level track is played from, G the one last taken up. H is
// put directly before the name, so it has to end in a separator.
const std::string &requested(Frames *f) { return string(general2(f), E); }
const std::string &level_music(Frames *f) { return string(general2(f), F); }
const std::string &current_music(Frames *f) { return string(general2(f), G); }
const std::string &folder(Frames *f) { return string(general2(f), H); }

// With E and G equal, event_func_2580 sees no new level track to start; with F filled,
// event_func_2577 does not start the menu track. During a fade the names are already the new ones
// while the old track still sounds.
void name_music(Frames *f, const std::string &name)
{
    for (Letter l : {E, F, G})
        set_string(general2(f), l, name);
}

bool map_shown(Frames *f) { return !f->instances[TYPE_LEVEL_85].empty(); }

// Stops at 0: a channel at 2 lowered by 3 ends at 0, not -1.
void down(int channel, double k)
{
    media.set_channel_volume(channel, std::max(media.get_channel_volume(channel) - k, 0.0));
}

// The cap also pulls down a channel that is too loud: at 80 with the setting at 50, min(83, 50)
// gives 50 at once. A lowered setting thus takes hold on the next step up.
void up(Frames *f, int channel, double k)
{
    media.set_channel_volume(channel,
                             std::min(media.get_channel_volume(channel) + k, music_volume(f)));
}

// The track starts at whatever volume channel 0 has, so a caller that wants it to rise from
// silence sets the volume to 0 first, as event_func_2578 does.
void play_track(const std::string &path) { media.play(path, 0, -1); }

// The editor wants another track and no fade runs.
bool editor_wants(Frames *f, double type)
{
    return screen_mode(f) == 5.0 && music_type(f) == type;
}

bool in_menu(Frames *f, const char *menu)
{
    return string(f, TYPE_DATAEDITOR_194, C) == menu;
}

void start_fade_to(Frames *f, const std::string &name)
{
    set_fade(f, 1.0);
    name_music(f, name);
}

// Gate for the two layer events. Their steps up would work against the other fades, such as the
// win countdown's or the one after the credits, so those states shut them out.
bool steady(Frames *f)
{
    const double r = value(general2(f), R);
    return win_countdown(f) == 0.0 && phase(f) != 1.0 && !special(f) && r != 6.0 &&
           r != 5.0 && r != 2.0;
}

bool known_music_type(Frames *f) { return music_type(f) >= 0.0 && music_type(f) <= 1.0; }

bool level_track_may_start(Frames *f)
{
    return phase(f) != 1.0 && value(f, TYPE_DATALOG_230, B) == 0.0 && screen_mode(f) == 0.0;
}

void post_credits_fade(Frames *f, double mode)
{
    if (phase(f) == 1.0 || !special(f) || post_credits(f) != 1.0 || screen_mode(f) != mode)
        return;
    up(f, 1, 1);
    down(0, 3);
}

} // namespace

void Frames::event_func_2562()
{
    if (!editor_wants(this, 0.0) || requested(this) == EDITOR_SONG || fade(this) != 0.0)
        return;
    name_music(this, EDITOR_SONG);
    set_fade(this, 1.0);
}

void Frames::event_func_2563()
{
    if (editor_wants(this, 1.0) && requested(this) == EDITOR_SONG && fade(this) == 0.0)
        start_fade_to(this, "menu");
}

void Frames::event_func_2564()
{
    if (!editor_wants(this, 1.0))
        return;
    // A reference into the editor's data holder. The call below passes a copy, so the name stays
    // fixed while the music names are written.
    const std::string &own = string(this, TYPE_DATAEDITOR2_241, G);
    bool wanted = false;
    for (const char *menu : {"editor", "upload_do", "editorsettingsmenu"})
        wanted = wanted || (in_menu(this, menu) && requested(this) != own && fade(this) == 0.0);
    if (wanted)
        start_fade_to(this, std::string(own));
}

void Frames::event_func_2565()
{
    if (editor_wants(this, 1.0) && in_menu(this, "level") && requested(this) != "menu" &&
        fade(this) == 0.0)
        start_fade_to(this, "menu");
}

void Frames::event_func_2566()
{
    if (editor_wants(this, 1.0) && in_menu(this, "editor_start") && requested(this) != "menu" &&
        fade(this) == 0.0)
        start_fade_to(this, "menu");
}

// Takes the editor song even when the post-credits value is set, a case event_func_2568 turns
// away. Once this has begun a fade, the nonzero counter keeps that event out.
void Frames::event_func_2567()
{
    if (screen_mode(this) == 4.0 && requested(this) == EDITOR_SONG && fade(this) == 0.0)
        start_fade_to(this, "menu");
}

void Frames::event_func_2568()
{
    if (screen_mode(this) != 4.0 || requested(this) == "menu" || post_credits(this) != 0.0 ||
        fade(this) != 0.0)
        return;
    name_music(this, "menu");
    set_fade(this, 1.0);
}

void Frames::event_func_2569()
{
    if (!(fade(this) > 0.0))
        return;
    set_fade(this, fade(this) + 1.0);
    down(0, 3);
    down(1, 3);
}

void Frames::event_func_2570()
{
    // With the folder "Data\Music\" and the name "menu" the path is "./Data\Music\menu.ogg". For a
    // music type outside 0 to 1 no track starts, though the counter still turns round.
    if (fade(this) == FADE_END && requested(this) != EDITOR_SONG && known_music_type(this))
        play_track("./" + folder(this) + requested(this) + ".ogg");
}

void Frames::event_func_2571()
{
    if (fade(this) != FADE_END || requested(this) != EDITOR_SONG || !known_music_type(this))
        return;
    play_track("./Data\\Music\\editorsong.ogg");
    // Takes the song up where event_func_2575 last stored it. This follows the start, as the
    // position is meant for the new track.
    media.set_channel_position(0, value(this, TYPE_DATA3D_366, C));
}

// Has to come after the two track events: they look for 50 and would miss it if the counter had
// already become -50.
void Frames::event_func_2572()
{
    if (fade(this) == FADE_END)
        set_fade(this, -FADE_END);
}

void Frames::event_func_2573()
{
    if (!(fade(this) < 0.0))
        return;
    set_fade(this, fade(this) + 1.0);
    up(this, 0, 3);
}

void Frames::event_func_2574()
{
    const double mode = screen_mode(this);
    if (mode == 4.0 || mode == 5.0 || fade(this) == 0.0)
        return;
    // Outside modes 4 and 5 a fade in is always cut short, but a fade out may finish while the
    // play context is nonzero. At 20 with context 1 the counter stays; with context 0 it is
    // cleared.
    if (fade(this) > 0.0 && value(this, TYPE_DATAEDITOR_194, O) != 0.0)
        return;
    set_fade(this, 0.0);
}

void Frames::event_func_2575()
{
    const float sum = event_timers[SONG_TIMER] + GameManager::dt;
    const bool due = sum >= 1.0f;
    // The remainder is kept so the seconds do not drift: 0.99 plus 0.02 is due and leaves about
    // 0.01. The timer runs on whatever plays; only the store below has conditions.
    event_timers[SONG_TIMER] = due ? sum - 1.0f : sum;
    // During a fade the song's name is already set while channel 0 may still hold the old track,
    // whose position must not be stored.
    if (!due || !editor_wants(this, 0.0) || fade(this) != 0.0 || requested(this) != EDITOR_SONG)
        return;
    set_value(last(this, TYPE_DATA3D_366), C, media.get_channel_position(0));
}

void Frames::event_func_2576()
{
    if (layer(this) >= 0.0 && value(this, TYPE_DATAEDITOR2_241, J) == 1.0 && !special(this))
        set_value(general2(this), N, 0.0);
}

void Frames::event_func_2577()
{
    // Needs an empty F, which the leaves in pause.cpp provide. Naming the track below fills F, so
    // the condition ends itself. acts_once comes last, so it is reached only when all else holds.
    if (map_shown(this) || screen_mode(this) == 0.0 || !level_music(this).empty() ||
        special(this) || !acts_once(this, MENU_MUSIC_WORD))
        return;
    play_track("./Data\\Music\\menu.ogg");
    name_music(this, "menu");
}

void Frames::event_func_2578()
{
    if (value(ending(this), F) != 1.0 || !acts_once(this, INTRO_TRACK_WORD))
        return;
    media.set_channel_volume(0, 0);
    play_track("./" + folder(this) + "tuvo.ogg");
}

void Frames::event_func_2579()
{
    if (value(ending(this), F) != 1.0 || screen_mode(this) != -1.0)
        return;
    up(this, 1, 3);
    down(0, 3);
}

void Frames::event_func_2580()
{
    // E is compared with G, but the file and the stored name come from F. When F equals E, storing
    // it in G ends the condition.
    if (!level_track_may_start(this) || requested(this).empty() ||
        requested(this) == current_music(this) || special(this) ||
        !acts_once(this, LEVEL_TRACK_WORD))
        return;
    play_track("./" + folder(this) + level_music(this) + ".ogg");
    set_string(general2(this), G, level_music(this));
}

void Frames::event_func_2581()
{
    if (map_shown(this) || !level_track_may_start(this) || !requested(this).empty() ||
        current_music(this) == "tuvo" || special(this) || !acts_once(this, DEFAULT_TRACK_WORD))
        return;
    play_track(std::string("./Data\\Music\\") + "tuvo.ogg");
    set_string(general2(this), G, "tuvo");
    // F and G are filled but E stays empty, so event_func_2580 still waits for a level to ask for
    // a track.
    set_string(general2(this), F, "tuvo");
}

void Frames::event_func_2582()
{
    if (!map_shown(this) || value(this, TYPE_DATACOLOURS_74, E) != 0.0 ||
        screen_mode(this) != 0.0 || !requested(this).empty() || current_music(this) == "map" ||
        value(general(this), L) != 2.0 || special(this) || !acts_once(this, MAP_TRACK_WORD))
        return;
    play_track("./Data\\Music\\map.ogg");
    set_string(general2(this), F, "map");
    set_string(general2(this), G, "map");
}

void Frames::event_func_2583()
{
    // T is the transition purpose, and 3 is the restart in pause.cpp: restarting a level does not
    // lower its music here.
    if (phase(this) != 1.0 || value(general(this), T) == 3.0 || value(general3(this), T) != 1.0)
        return;
    down(0, 3);
    down(1, 3);
}

void Frames::event_func_2584()
{
    if (!(win_countdown(this) > 40.0))
        return;
    down(0, 1);
    down(1, 1);
}

void Frames::event_func_2585()
{
    const double step = value(ending(this), A);
    if (!(step > 0.0 && step < 3.0))
        return;
    down(0, 3);
    down(1, 3);
}

// With the setting at 100, a full change of layer takes 34 ticks: 33 steps of 3 make 99 and the
// last is clamped. A running fade counter shuts this out, as +3 would cancel its -3.
void Frames::event_func_2586()
{
    if (!steady(this) || layer(this) != 0.0 || fade(this) != 0.0)
        return;
    up(this, 0, 3);
    down(1, 3);
}

void Frames::event_func_2587()
{
    if (!steady(this) || layer(this) != 1.0 || fade(this) != 0.0)
        return;
    up(this, 1, 3);
    down(0, 3);
}

void Frames::event_func_2588()
{
    const double e = value(ending(this), E);
    if (win_countdown(this) != 0.0 || phase(this) == 1.0 || !(e >= 0.0 && e < 3.0) ||
        value(ending(this), F) != 1.0)
        return;
    media.set_channel_volume(0, 0);
    up(this, 1, 1);
}

void Frames::event_func_2589()
{
    if (screen_mode(this) == 5.0 && value(this, TYPE_DATAEDITOR_194, O) > 0.0 &&
        layer(this) == 1.0)
        set_value(general2(this), N, 0.0);
}

// Clears the value that event_func_2582 waits for, so it has to run after that event or the map
// track would not start.
void Frames::event_func_2590()
{
    if (value(general(this), L) == 2.0)
        set_value(general(this), L, 0.0);
}

void Frames::event_func_2591()
{
    if (!media.is_channel_playing(0) && music_volume(this) == 0.0 && !special(this))
        play_track(str_data_music_tuvo_ogg_1260);
}

void Frames::event_func_2592()
{
    if (!media.is_channel_playing(1) && music_volume(this) == 0.0)
        media.play_id(NOISE_SAMPLE, 1, -1);
}

void Frames::event_func_2593()
{
    if (post_credits(this) != 1.0 || screen_mode(this) != 4.0 ||
        !acts_once(this, POST_CREDITS_WORD))
        return;
    // From here steady() fails, so the layer events leave both channels to the post-credits fades.
    set_value(general4(this), C, 1.0);
    media.set_channel_volume(0, 0);
}

void Frames::event_func_2594() { post_credits_fade(this, 4.0); }
void Frames::event_func_2595() { post_credits_fade(this, 1.0); }

void Frames::event_func_2596()
{
    if (screen_mode(this) != 2.0 || value(ending(this), G) != 0.0 || post_credits(this) != 1.0)
        return;
    up(this, 1, 1);
    down(0, 3);
}
