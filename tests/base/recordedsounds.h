// Named sounds of the sound table as sources that only count how often a
// channel asked for them, on fresh channels: what a test reads to see which
// sounds the game played, where and how loud, without an audio device. The
// audio module's sources and channels are put back afterwards.
#ifndef WUVOLO_RECORDEDSOUNDS_H
#define WUVOLO_RECORDEDSOUNDS_H

#include "media.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

// A sound source that only records what the channels ask of it: how often,
// and each time its name at the end of the shared play order.
class RecordedSource : public SoundData
{
public:
    RecordedSource(unsigned id, const std::string &name, std::vector<std::string> &order)
        : SoundData(id), name(name), order(order)
    {
    }
    void load(QuillrunAudio::SoundBase *&out) override
    {
        loads++;
        order.push_back(name);
        out = nullptr;
    }
    int loads = 0;

private:
    std::string name;
    std::vector<std::string> &order;
};

class RecordedSounds
{
public:
    explicit RecordedSounds(const std::vector<std::string> &names) : names(names)
    {
        std::copy(std::begin(media.channels), std::end(media.channels), saved_channels);
        for (Channel &c : media.channels)
            c = Channel();
        // Names of the sound table only.
        for (const std::string &name : names) {
            const int id = Media::get_sound_id(name);
            ids.push_back(id);
            saved.push_back(media.sounds[id]);
            sources.push_back(new RecordedSource(unsigned(id), name, order));
            media.sounds[id] = sources.back();
        }
    }
    ~RecordedSounds()
    {
        for (size_t n = 0; n < ids.size(); n++) {
            media.sounds[ids[n]] = saved[n];
            delete sources[n];
        }
        std::copy(std::begin(saved_channels), std::end(saved_channels), media.channels);
    }
    // Forgets the plays so far and frees every channel again.
    void reset()
    {
        for (RecordedSource *s : sources)
            s->loads = 0;
        order.clear();
        for (Channel &c : media.channels)
            c = Channel();
    }
    RecordedSounds(const RecordedSounds &) = delete;
    RecordedSounds &operator=(const RecordedSounds &) = delete;

    // How often the named sound (one of those given) was played.
    int plays(const std::string &name) const
    {
        for (size_t n = 0; n < names.size(); n++)
            if (names[n] == name)
                return sources[n]->loads;
        return -1;
    }
    // Every play so far, "name" repeated as often as it played, in the
    // order the names were given, joined by ",".
    std::string played() const
    {
        std::string out;
        for (size_t n = 0; n < names.size(); n++)
            for (int k = 0; k < sources[n]->loads; k++)
                out += (out.empty() ? "" : ",") + names[n];
        return out;
    }

    // Every play so far in the order the channels asked, joined by ",".
    std::string played_in_order() const
    {
        std::string out;
        for (const std::string &name : order)
            out += (out.empty() ? "" : ",") + name;
        return out;
    }

    std::vector<RecordedSource *> sources;

private:
    std::vector<std::string> names;
    std::vector<std::string> order;
    std::vector<int> ids;
    std::vector<SoundData *> saved;
    Channel saved_channels[Media::CHANNEL_COUNT];
};

#endif
