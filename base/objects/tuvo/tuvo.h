// The game extension's hooks into the core: every SDL event, the modal text
// input drawn over each picture, and whether that input is open. Until the
// extension lands the input never opens and the hooks do nothing.
#ifndef QUILLRUN_TUVO_H
#define QUILLRUN_TUVO_H

class TuvoImpl
{
public:
    // Sees every event before the platform handles it; never consumes it.
    static void sdl_event(void *event);
    static void draw_text_input();
};

bool tuvo_has_textinput();

#endif
