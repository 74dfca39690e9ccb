// The sound interface the events use: the asset file's sounds and 32 channels.
#ifndef QUILLRUN_MEDIA_H
#define QUILLRUN_MEDIA_H

class Media
{
public:
    // Opens the audio device and registers the music preloads and sound bank.
    void init();
    // Stops all sound at exit.
    void stop();
    // Stops the sound of every channel; called on every frame selection.
    void stop_samples();
    // Per-tick hook of the main loop; nothing to do on this platform.
    void update();
};

extern Media media;

#endif
