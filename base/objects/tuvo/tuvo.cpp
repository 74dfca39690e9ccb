#include "tuvo.h"

void TuvoImpl::sdl_event(void *event) {}
void TuvoImpl::draw_text_input() {}

bool tuvo_has_textinput()
{
    return false;
}
