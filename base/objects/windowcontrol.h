// The scene object through which the events ask about and change the game
// window. Operations with nothing to do on this platform only log.
#ifndef QUILLRUN_WINDOWCONTROL_H
#define QUILLRUN_WINDOWCONTROL_H

#include "frameobject.h"

#include <string>

class WindowControl : public FrameObject
{
public:
    WindowControl(int x, int y, int type_id);
    ~WindowControl() override;
    void dealloc() override;

    static ObjectPool<sizeof(FrameObject), alignof(std::max_align_t)> pool;

    bool has_focus();
    bool is_maximized();
    void set_focus(bool on);
    int get_x();
    int get_y();
    void set_x(int x);
    void set_y(int y);
    void set_position(int x, int y);
    void set_width(int w);
    void set_height(int h);
    void maximize();
    void restore();
    void minimize();
    void set_visible(bool v);
    void set_placement(int p);
    void set_title(const std::string &title);
    int get_width();
    int get_height();
    int get_screen_width();
    int get_screen_height();
    void set_frame_width(int w, bool adjust);
    void set_frame_height(int h, bool adjust);
    int get_mouse_x();
    int get_mouse_y();
    void set_mouse_x(int x);
    void set_mouse_y(int y);
    int get_mouse_speed();
    void set_mouse_speed(int speed);
};

#endif
