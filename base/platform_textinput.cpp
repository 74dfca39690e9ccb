// SDL's side of the text input and the clipboard.
#include "platform_textinput.h"

#include <SDL.h>

#include <cstring>

// Receives a pointer to an SDL_Event. While it is null, the two send functions below do nothing.
void (*text_input_events)(void *sdl_event) = nullptr;

// An event's text buffer is not terminated when the text fills it.
static size_t bounded_length(const char *text, size_t size)
{
    const void *nul = std::memchr(text, 0, size);
    // With no terminator found, the whole buffer is text.
    return nul != nullptr ? size_t(static_cast<const char *>(nul) - text) : size;
}

void platform_read_text_event(const void *sdl_event, TextInputEvent &out)
{
    const SDL_Event &e = *static_cast<const SDL_Event *>(sdl_event);
    // Reset first, so a reused out keeps nothing from the previous event and unhandled types come
    // out as OTHER with no text.
    out.kind = TextInputEvent::OTHER;
    out.key = 0;
    out.mod = 0;
    out.text.clear();
    switch (e.type) {
    case SDL_KEYDOWN:
        if (e.key.state != SDL_PRESSED)
            return;
        out.kind = TextInputEvent::KEY_DOWN;
        out.key = e.key.keysym.sym;
        out.mod = e.key.keysym.mod;
        return;
    case SDL_TEXTEDITING:
        out.kind = TextInputEvent::TEXT_EDITING;
        out.text.assign(e.edit.text, bounded_length(e.edit.text, sizeof(e.edit.text)));
        return;
    case SDL_TEXTINPUT:
        out.kind = TextInputEvent::TEXT_INPUT;
        out.text.assign(e.text.text, bounded_length(e.text.text, sizeof(e.text.text)));
        return;
    default:
        return;
    }
}

void platform_start_text_input()
{
    SDL_StartTextInput();
}

void platform_stop_text_input()
{
    SDL_StopTextInput();
}

bool platform_has_clipboard_text()
{
    return SDL_HasClipboardText() == SDL_TRUE;
}

std::string platform_get_clipboard_text()
{
    char *text = SDL_GetClipboardText();
    if (text == nullptr)
        return std::string();
    std::string ret = text;
    // SDL allocated this text, so SDL_free must release it once it is copied.
    SDL_free(text);
    return ret;
}

// Calls the hook directly instead of queueing, so the key is handled before this returns. The
// event lives on the stack, so the hook must not keep its pointer.
void platform_send_text_key(int key)
{
    // Zeroed so that the fields not set here, such as the modifiers, read as none.
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    if (text_input_events != nullptr)
        text_input_events(&e);
}

void platform_send_text(const std::string &text)
{
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    // Copies at most what the event's fixed buffer holds, leaving room for the terminator; longer
    // text is cut.
    SDL_strlcpy(e.text.text, text.c_str(), sizeof(e.text.text));
    if (text_input_events != nullptr)
        text_input_events(&e);
}
