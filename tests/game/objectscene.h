// A small level for the script-callable functions that create, find, mark
// and change objects: a few units, an edge piece, two paths, a button, a
// special, two decorations, two blocked markers and a counter with its
// digits, each named in the scripts by a global holding its handle, and a
// describe(...) that writes results with those names.
#ifndef WUVOLO_OBJECTSCENE_H
#define WUVOLO_OBJECTSCENE_H

#include "game/loopharness.h"

#include "generated/createbyname.h"
#include "objects/luaext.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The handle as Lua text that reads back as the same number.
inline std::string lua_number(double v)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%.17g", v);
    return text;
}

// One call of a script-callable function in a table of cases: the group
// flags it runs under, the chunk, what it returns (described), the script
// globals it calls (as the fixture records them) and what it leaves.
class ObjectScene;
struct ScriptRow {
    const char *name;
    bool play;
    const char *code;
    const char *result;
    const char *calls;
    std::function<void(ObjectScene &)> check;
};

inline void PrintTo(const ScriptRow &row, std::ostream *out)
{
    *out << row.name;
}

// Table rows name their parameterised tests.
template <class Row> std::string row_name(const ::testing::TestParamInfo<Row> &info)
{
    return info.param.name;
}

class ObjectScene : public LoopFrame
{
public:
    // For the rows' checks.
    using LoopFrame::data;
    using SceneTest::frame;
    FrameObject *unit1 = nullptr, *unit2 = nullptr, *unit3 = nullptr, *flat = nullptr;
    FrameObject *edge = nullptr, *path1 = nullptr, *path2 = nullptr, *button = nullptr;
    FrameObject *special = nullptr, *decor1 = nullptr, *decor2 = nullptr;
    FrameObject *blocked1 = nullptr, *blocked2 = nullptr;
    LogCapture log;

    void SetUp() override
    {
        LoopFrame::SetUp();
        scripts.run(R"(
obj_names = {}
local function d(v)
    if type(v) == 'table' then
        local parts = {}
        for _, e in ipairs(v) do parts[#parts + 1] = d(e) end
        return '{' .. table.concat(parts, ',') .. '}'
    elseif type(v) == 'number' and obj_names[v] then
        return obj_names[v]
    end
    return tostring(v)
end
function describe(...)
    local parts = {}
    for i = 1, select('#', ...) do parts[#parts + 1] = d((select(i, ...))) end
    return table.concat(parts, ' ')
end
)");
        // Units: level objects of list 1 (and 0).
        unit1 = unit("unit1", 3, 4, "keke", 7);
        unit2 = unit("unit2", 5, 6, "baba", 8);
        unit3 = unit("unit3", 3, 4, "keke", 9);
        sheet::set_flag(unit2, sheet::REMOVAL_MARK, true);
        // A unit whose value A is 4 has no cell to tell.
        flat = unit("flat", 1, 1, "flat", 10);
        sheet::set_value(flat, sheet::A, 4.0);
        edge = named(make(create_edge_75), "edge");
        path1 = path(1, 2, 5);
        path2 = path(1, 3, 6);
        button = named(make(create_editoreditorbutton_206), "button");
        sheet::set_string(button, sheet::B, "play");
        special = named(make(create_customsprite_222), "special");
        sheet::set_string(special, sheet::B, "sign");
        decor1 = decor(2);
        decor2 = decor(3);
        blocked1 = blocked(2);
        blocked2 = blocked(3);
        set_groups(false, true, false);
        ScriptFixture::reset();
    }
    void TearDown() override
    {
        scripts.run("obj_names = nil; describe = nil");
        LoopFrame::TearDown();
    }

    // Makes the object known to the scripts as a global of that name.
    FrameObject *named(FrameObject *obj, const std::string &name)
    {
        const std::string h = lua_number(sheet::handle(obj));
        scripts.run(name + " = " + h + "; obj_names[" + h + "] = '" + name + "'");
        return obj;
    }
    // Strings 2 and 3 are "two" and "three" followed by the id.
    FrameObject *unit(const std::string &global, double column, double row,
                      const std::string &name, double id)
    {
        FrameObject *o = make(create_object000_3);
        sheet::set_value(o, sheet::D, column);
        sheet::set_value(o, sheet::E, row);
        sheet::set_value(o, sheet::U, id);
        sheet::set_value(o, sheet::I, 0.0);
        sheet::set_string(o, sheet::C, "three" + std::to_string(int(id)));
        sheet::set_string(o, sheet::B, "two" + std::to_string(int(id)));
        sheet::set_string(o, sheet::D, name);
        return named(o, global);
    }
    FrameObject *path(double column, double row, double id)
    {
        FrameObject *o = make(create_path_213);
        sheet::set_value(o, sheet::D, column);
        sheet::set_value(o, sheet::E, row);
        sheet::set_value(o, sheet::Q, id);
        return named(o, "path" + std::to_string(int(id) - 4));
    }
    FrameObject *decor(double id)
    {
        FrameObject *o = make(create_leveldecor_328);
        sheet::set_value(o, sheet::A, id);
        sheet::set_value(o, sheet::B, 5.0);
        return named(o, "decor" + std::to_string(int(id) - 1));
    }
    FrameObject *blocked(double id)
    {
        FrameObject *o = make(create_ingameblocked_237);
        sheet::set_value(o, sheet::B, id);
        return o;
    }
    // The grid origin, tile size and zoom of the room.
    void set_grid(int x, int y, double tile, double zoom)
    {
        FrameObject *topleft = data(TYPE_GAMETOPLEFT_239);
        topleft->set_x(x);
        topleft->set_y(y);
        sheet::set_value(data(TYPE_DATAGENERAL_1), sheet::J, tile);
        sheet::set_value(data(TYPE_DATASPRITE_252), sheet::C, zoom);
    }
    // What a chunk returns, described.
    std::string returns(const std::string &code)
    {
        scripts.run(code);
        return LuaObject::get_str_return(1);
    }
    // Destroyed, or playing its disappearing animation first.
    static bool going(const FrameObject *obj)
    {
        return (obj->flags & (DESTROYING | FADEOUT)) != 0;
    }
};

#endif
