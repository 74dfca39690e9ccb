// Input events pushed into SDL's queue; the next tick's poll takes them the
// way it takes the window's own events.
#ifndef WUVOLO_SDLEVENTS_H
#define WUVOLO_SDLEVENTS_H

#include <SDL.h>

inline void push_key(int sym, bool down, Uint16 mod = 0, Uint8 repeat = 0)
{
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

inline void push_text(const char *text)
{
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
    SDL_PushEvent(&e);
}

inline void push_wheel(int x, int y, bool flipped)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = x;
    e.wheel.y = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
}

// x, y: where the pointer was at the event, in window pixels, as the
// window's own events carry it.
inline void push_button_at(int button, bool down, int x, int y)
{
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = Uint8(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// At the pointer's place now.
inline void push_button(int button, bool down)
{
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    push_button_at(button, down, x, y);
}

// Warps the pointer and waits until SDL has seen it arrive.
inline bool warp(int x, int y)
{
    SDL_Window *win = SDL_GL_GetCurrentWindow();
    SDL_WarpMouseInWindow(win, x, y);
    for (int i = 0; i < 25; i++) {
        SDL_PumpEvents();
        int mx, my;
        SDL_GetMouseState(&mx, &my);
        if (mx == x && my == y)
            return true;
        SDL_Delay(10);
    }
    return false;
}

#endif
