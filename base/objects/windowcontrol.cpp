/*
 * Forwards window questions and requests to the platform layer and to GameManager, keeping no
 * state of its own. Focus and sizes are asked of the platform afresh on each call, the mouse
 * position is read from GameManager, and the frame setters act on the current frame. Position,
 * mouse speed and the maximized state have fixed answers, so setting them changes nothing that is
 * read back.
 */
#include "windowcontrol.h"

#include "frame.h"
#include "platform_display.h"
#include "quillog.h"
#include "run.h"

ObjectPool<sizeof(FrameObject), alignof(std::max_align_t)> WindowControl::pool;

WindowControl::WindowControl(int x, int y, int type_id) : FrameObject(x, y, type_id) {}

WindowControl::~WindowControl() {}

// The object sits in a pool slot, so its destructor is called by hand and the slot then goes back
// to the pool; the object must not be touched afterwards.
void WindowControl::dealloc()
{
    static_assert(sizeof(WindowControl) <= sizeof(FrameObject), "WindowControl fits its pool slot");
    this->~WindowControl();
    pool.release(this);
}

bool WindowControl::has_focus()
{
    return platform_has_focus();
}

bool WindowControl::is_maximized()
{
    return false;
}

void WindowControl::set_focus(bool on)
{
    platform_set_focus(on);
}

int WindowControl::get_x()
{
    return 0;
}

int WindowControl::get_y()
{
    return 0;
}

// The window is placed by the window manager; these hide the base object's
// position setters so the control object itself stays put too.
void WindowControl::set_x(int) {}
void WindowControl::set_y(int) {}
void WindowControl::set_position(int, int) {}

// The requested width itself is not kept: 1708 gives scale 2, 1707 gives 1, and 0 to 853 give 0,
// which is passed on as it is.
void WindowControl::set_width(int w)
{
    // The width picks a whole multiple of the game width; the quotient is
    // taken in single precision and truncated.
    GameManager::set_window_scale(int(float(w) / 854.0f));
    quillog_line("Set window width: ", w);
}

void WindowControl::set_height(int h)
{
    quillog_line("Set window height: ", h);
}

void WindowControl::maximize()
{
    quillog_line("Maximize window");
}

void WindowControl::restore()
{
    quillog_line("Restore window");
}

void WindowControl::minimize()
{
    quillog_line("Minimize window");
}

void WindowControl::set_visible(bool v)
{
    quillog_line("Set window visible: ", int(v));
}

void WindowControl::set_placement(int p)
{
    quillog_line("Set window placement: ", p);
}

void WindowControl::set_title(const std::string &title)
{
    quillog_line("Set window title: ", title);
}

int WindowControl::get_width()
{
    int w, h;
    platform_get_size(&w, &h);
    return w;
}

int WindowControl::get_height()
{
    int w, h;
    platform_get_size(&w, &h);
    return h;
}

int WindowControl::get_screen_width()
{
    int w, h;
    platform_get_screen_size(&w, &h);
    return w;
}

int WindowControl::get_screen_height()
{
    int w, h;
    platform_get_screen_size(&w, &h);
    return h;
}

// GameManager::frame is dereferenced directly, so a frame must be current.
void WindowControl::set_frame_width(int w, bool adjust)
{
    GameManager::frame->set_width(w, adjust);
}

void WindowControl::set_frame_height(int h, bool adjust)
{
    GameManager::frame->set_height(h, adjust);
}

int WindowControl::get_mouse_x()
{
    return GameManager::mouse_x;
}

int WindowControl::get_mouse_y()
{
    return GameManager::mouse_y;
}

void WindowControl::set_mouse_x(int) {}
void WindowControl::set_mouse_y(int) {}

int WindowControl::get_mouse_speed()
{
    return 0;
}

void WindowControl::set_mouse_speed(int) {}
