#include "frame.h"

#include "fbo.h"
#include "objects/luaext.h"
#include "run.h"

Frame::Frame()
{
    reset();
}

void Frame::reset()
{
    next_frame = -1;
    update_count = 0;
    frame_time = 0.0;
    off_x = off_y = 0;
    new_off_x = new_off_y = 0;
}

void Frame::set_background_color(const BaseColor &color)
{
    background_color = color;
}

bool Frame::update()
{
    // The collector stays paused for the whole update, on every return path.
    struct CollectorPause
    {
        CollectorPause() { LuaObject::stop_gc(); }
        ~CollectorPause() { LuaObject::start_gc(); }
    } pause;

    frame_time += GameManager::dt;
    timer_mul = timer_base != 0 ? float(timer_base) * (1.0f / 60.0f) : 1.0f;

    if (update_count != 0) {
        data->handle_sys_events(this);
        if (quit)
            return false;
        if (next_frame != -1)
            return true;
    } else {
        data->init(this);
    }
    data->handle_pre_events(this);
    update_objects();
    if (update_count == 0)
        data->on_start(this);
    data->handle_collisions(this);
    data->handle_events(this);

    if (new_off_x != off_x || new_off_y != off_y) {
        off_x = new_off_x;
        off_y = new_off_y;
    }
    if (next_frame != -1)
        data->handle_sys_events(this);

    for (int i = 0; i < 4; i++)
        GameManager::player_died[i] = false;
    last_key = -1;
    update_count++;
    return !quit;
}

void Frame::draw(int mode)
{
    int w = current_fbo ? current_fbo->width : width;
    int h = current_fbo ? current_fbo->height : height;
    Render::set_view(0, 0, w, h);
    Render::clear_color(background_color.r / 255.0f, background_color.g / 255.0f,
                        background_color.b / 255.0f, background_color.a / 255.0f);
}
