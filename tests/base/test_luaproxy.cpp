// Scripts reaching scene objects and tile maps through proxies: every key
// read and written, the conversions and errors, caching, and proxies kept
// by a script after their object or tile map is gone.
#include "base/scenetest.h"

#include "fixedvalue.h"
#include "image.h"
#include "objects/active.h"
#include "objects/luaext.h"
#include "objects/tilemap.h"
#include "platform.h"
#include "support/testsupport.h"

#include <lauxlib.h>
#include <lua.h>
#include <iterator>
#include <string>

namespace
{

class CollectorStop : public ::testing::Environment
{
public:
    void TearDown() override { stop_gc_thread(); }
};
const auto *collector_stop = ::testing::AddGlobalTestEnvironment(new CollectorStop);

// Lua runs as in a frame update: under the collector lock. Frame updates and
// the clean-up at the end take the lock themselves.
class Proxy : public SceneTest
{
protected:
    lua_State *L = global_state;
    LogCapture log;

    void SetUp() override
    {
        SceneTest::SetUp();
        LuaObject::stop_gc();
    }
    void TearDown() override
    {
        lua_settop(L, 0);
        SceneTest::TearDown();
        LuaObject::start_gc();
    }
    // A tick that removes destroyed objects (the first tick only starts).
    void update()
    {
        LuaObject::start_gc();
        if (frame.update_count == 0)
            frame.update();
        frame.update();
        LuaObject::stop_gc();
    }
    void set_handle(const char *name, FrameObject *obj)
    {
        lua_pushnumber(L, double(FixedValue(obj)));
        lua_setglobal(L, name);
    }
    // Runs a chunk and describes its first result: "i:3", "f:2.5", the
    // text of a string or boolean, "nil", or "error: " and the message.
    std::string run(const std::string &code)
    {
        int top = lua_gettop(L);
        if (luaL_loadstring(L, code.c_str()) != LUA_OK ||
            lua_pcall(L, 0, 1, 0) != LUA_OK) {
            std::string msg = std::string("error: ") + lua_tostring(L, -1);
            lua_settop(L, top);
            return msg;
        }
        std::string out;
        switch (lua_type(L, -1)) {
        case LUA_TNUMBER:
            out = lua_isinteger(L, -1) ? "i:" : "f:";
            out += lua_tostring(L, -1);
            break;
        case LUA_TSTRING:
            out = lua_tostring(L, -1);
            break;
        case LUA_TBOOLEAN:
            out = lua_toboolean(L, -1) ? "true" : "false";
            break;
        default:
            out = luaL_typename(L, -1);
        }
        lua_settop(L, top);
        return out;
    }
    BoxObject *add_box(int x, int y, int layer = 0)
    {
        BoxObject *b = add(x, y, layer);
        b->create_alterables();
        return b;
    }
};

// Checks each chunk's description.
struct Step {
    const char *code;
    const char *want;
};
#define RUN_STEPS(steps)                                                                 \
    for (const Step &s : steps)                                                          \
    EXPECT_EQ(run(s.code), s.want) << s.code

TEST_F(Proxy, NewObjectCachesOneTablePerObject)
{
    BoxObject *box = add_box(5, 6);
    set_handle("h", box);
    const Step steps[] = {
        {"p = kesh.newObject(h); return p == kesh.newObject(h)", "true"},
        {"p.mine = 'kept'; return kesh.newObject(h).mine", "kept"},
        {"p[5] = 1; return tostring(p[5]) .. ' ' .. tostring(p['5'])", "nil 1"},
        {"return rawget(p, 'x') == nil and p.values == p.values", "true"},
        {"return kesh.newObject(0)", "nil"},
        {"return kesh.newObject(-1)", "nil"},
        {"return kesh.newObject('abc')", "nil"},
        {"return kesh.newObject(2.0)", "nil"}, // 62 low bits zero
        {"return kesh.newObject(12345.678)", "nil"},
        // A handle's text names the object only when it reads back as the
        // handle; tostring keeps 14 digits, so that depends on the address.
        {"local t = tostring(h); return (kesh.newObject(t) == nil) == (tonumber(t) ~= h)",
         "true"},
        {"return kesh.newObject(h + 0.0) == p", "true"},
    };
    RUN_STEPS(steps);
}

TEST_F(Proxy, ObjectKeysRead)
{
    frame.layers[1].x = 100;
    frame.layers[1].y = -20;
    BoxObject *box = add_box(5, 6, 1);
    static const std::string name = "Level Block";
    box->name = &name;
    box->set_direction(9, false);
    set_handle("h", box);
    run("p = kesh.newObject(h)");
    const Step steps[] = {
        {"return p.x", "i:105"},
        {"return p.y", "i:-14"},
        {"return p.yTop", "i:-14"},
        {"return p.yBottom", "i:-4"},
        {"return p.direction", "i:9"},
        {"return p.visible", "true"},
        {"return p.fixed == h and math.type(p.fixed)", "float"},
        {"return p.className", "Level Block"},
        {"return p.scaleX", "nil"}, // not an animated object
        {"return p.angle", "nil"},
        {"return p.nothing", "nil"},
        {"return p[true]", "nil"},
        {"return p['x\\0']", "nil"},
    };
    RUN_STEPS(steps);
    box->flags &= ~LAYER_VISIBLE;
    EXPECT_EQ(run("return p.visible"), "false");
    box->name = nullptr;
    EXPECT_EQ(run("return p.className"), "Unspecified");
}

TEST_F(Proxy, ObjectKeysWrite)
{
    frame.layers[1].x = 100;
    BoxObject *box = add_box(0, 0);
    BoxObject *other = add_box(0, 0);
    set_handle("h", box);
    run("p = kesh.newObject(h)");
    struct Case {
        const char *code;
        int x;
    };
    const Case xs[] = {{"p.x = 10.4", 10}, {"p.x = 10.5", 11}, {"p.x = -10.7", -10},
                       {"p.x = '12'", 12}, {"p.x = 'abc'", 0}, {"p.x = {}", 0}};
    for (const Case &c : xs) {
        EXPECT_EQ(run(c.code), "nil");
        EXPECT_EQ(box->x, c.x) << c.code;
    }
    EXPECT_EQ(run("p.y = 7; return p.y"), "i:7");
    EXPECT_EQ(run("p.direction = 7.5; return p.direction"), "i:8");
    EXPECT_EQ(run("p.direction = 33; return p.direction"), "i:1");
    EXPECT_EQ(run("p.visible = false; return p.visible"), "false");
    EXPECT_EQ(run("p.visible = 0; return p.visible"), "true");
    EXPECT_EQ(run("p.visible = nil; return p.visible"), "false");
    EXPECT_EQ(run("p.visible = 1; p.angle = 45; return p.visible"), "true");

    EXPECT_EQ(run("p.x = 50; p.layer = 2; return p.x"), "i:50");
    EXPECT_EQ(box->layer, &frame.layers[1]);
    EXPECT_EQ(box->x, -50);
    EXPECT_EQ(run("p.layer = 1"), "nil");
    EXPECT_EQ(box->layer, &frame.layers[0]);
    EXPECT_EQ(run("p.layer = 9; p.layer = 0"), "nil"); // no such layer
    EXPECT_EQ(box->layer, &frame.layers[0]);

    // Moved back to layer 0, box is in front; put other there, then box.
    set_handle("o", other);
    run("kesh.newObject(o).moveToFront()");
    EXPECT_GT(other->depth, box->depth);
    EXPECT_EQ(run("local f = p.moveToFront; return select('#', f(1, 2))"), "i:0");
    EXPECT_GT(box->depth, other->depth);
    EXPECT_EQ(run("return p.moveToFront == p.moveToFront"), "false");

    const Step errors[] = {
        {"p.direction = 'up'", "number expected, got string"},
        {"p.layer = 1.5", "number has no integer representation"},
        {"p.angle = {}", "number expected, got table"},
        {"p.scale = 'big'", "number expected, got string"},
        {"p.animSet = 'walk'", "number expected, got string"},
    };
    for (const Step &s : errors)
        EXPECT_NE(run(s.code).find(s.want), std::string::npos) << s.code;
    // Animated-object keys on another object are ignored.
    EXPECT_EQ(
        run("p.scale = 2; p.scaleX = 3; p.animSet = 1; p.animFrame = 2; return p.scaleX"),
        "nil");

    // Keys that are only read are stored raw when written.
    EXPECT_EQ(run("p.yTop = 'mine'; return p.yTop"), "mine");
}

// Two looping animations of four frames, every direction alike.
Image frames[4];
Image *frame_list[4] = {&frames[0], &frames[1], &frames[2], &frames[3]};
Direction dirs[2] = {{0, 10, 10, 0, -1, 4, frame_list},
                     {0, 10, 10, 0, -1, 4, frame_list}};
Animation anims[2];
Animation *slots[2] = {&anims[0], &anims[1]};
Animations table{2, slots};

TEST_F(Proxy, AnimatedObjectKeys)
{
    for (Image &img : frames)
        img.width = img.height = 8;
    for (int a = 0; a < 2; a++)
        for (Direction *&slot : anims[a].dirs)
            slot = &dirs[a];
    Active *a = new (Active::pool.alloc()) Active(10, 10, 30);
    a->animations = &table;
    a->initialize_active(false);
    frame.add_object(a, 0);
    set_handle("h", a);
    run("p = kesh.newObject(h)");
    const Step steps[] = {
        {"return p.scaleX", "f:1.0"},
        {"p.scale = 2; return p.scaleX + p.scaleY", "f:4.0"},
        {"p.scaleX = 0.5; return p.scaleX", "f:0.5"},
        {"p.scaleY = '3'; return p.scaleY", "f:3.0"},
        {"p.animSet = 1; p.animFrame = 2", "nil"},
    };
    RUN_STEPS(steps);
    EXPECT_EQ(a->forced_animation, 1);
    EXPECT_EQ(a->get_frame(), 2);
    EXPECT_EQ(run("p.animFrame = 99"), "nil");
    EXPECT_EQ(a->get_frame(), 3);
}

TEST_F(Proxy, AlterableKeys)
{
    BoxObject *box = add_box(0, 0);
    set_handle("h", box);
    run("p = kesh.newObject(h); v = p.values; s = p.strings; f = p.flags");
    const Step steps[] = {
        {"v[3] = 2; return v[3]", "i:2"},
        {"v[3] = 2.25; return v[3]", "f:2.25"},
        {"v[4] = '7'; return v[4]", "i:7"},
        {"v[5] = 3e10; return v[5]", "f:30000000000.0"},
        {"v[27] = 5; return v[27]", "i:0"},
        {"return v[0]", "i:0"},
        {"return '|' .. s[3] .. '|'", "||"},
        {"s[4] = 'x'; s[4] = ''; return '|' .. s[4] .. '|'", "||"},
        {"s[2] = 5; return s[2]", "5"},
        {"s[10] = 'last'; return s[10]", "last"},
        {"s[11] = 'x'; return s[11] .. s[0] .. '|'", "|"},
        {"f[33] = true; return f[1]", "true"},
        {"f[-1] = 1; return f[31]", "true"},
        {"f[1] = nil; return f[33]", "false"},
        {"return p.values == v and p.strings == s and p.flags == f", "true"},
    };
    RUN_STEPS(steps);
    EXPECT_EQ(box->alterables->values[2], 2.25);
    EXPECT_EQ(box->alterables->values[3], 7.0);
    EXPECT_EQ(box->alterables->string(1), "5");
    EXPECT_EQ(box->alterables->flags, 0x80000000u);

    // A script's write of a watched value or of a flag counts as a change
    // of the object's type, so walks that skip unchanged lists see it; a
    // write of a value no walk watches does not.
    const uint32_t watched = watched_changes.values;
    watched_changes.values = 1u << 2;
    const Step counted[] = {
        {"v[3] = 9", "nil"}, {"f[4] = true", "nil"}, {"v[4] = 9", "nil"}};
    const uint64_t raised[] = {1, 1, 0};
    for (size_t n = 0; n < std::size(counted); n++) {
        const uint64_t before = watched_changes.counts[box->type_id];
        EXPECT_EQ(run(counted[n].code), counted[n].want);
        EXPECT_EQ(watched_changes.counts[box->type_id] - before, raised[n]) << counted[n].code;
    }
    watched_changes.values = watched;

    const Step errors[] = {
        {"return v[1.5]", "number has no integer representation"},
        {"return s['x']", "number expected, got string"},
        {"v[1] = {}", "number expected, got table"},
        {"s[1] = true", "string expected, got boolean"},
        {"f[0.5] = true", "number has no integer representation"},
    };
    for (const Step &e : errors)
        EXPECT_NE(run(e.code).find(e.want), std::string::npos) << e.code;

    // An object without a record reads as zero and empty; writes are dropped.
    BoxObject *bare = add(0, 0);
    set_handle("b", bare);
    const Step bare_steps[] = {
        {"q = kesh.newObject(b); q.values[1] = 4; q.strings[1] = 'x'; q.flags[1] = true",
         "nil"},
        {"return q.values[1]", "i:0"},
        {"return q.strings[1]", ""},
        {"return q.flags[1]", "false"},
    };
    RUN_STEPS(bare_steps);
}

TEST_F(Proxy, ProxiesOfADestroyedObjectAreInert)
{
    BoxObject *box = add_box(3, 4);
    set_handle("h", box);
    run("p = kesh.newObject(h); v = p.values; s = p.strings; f = p.flags; "
        "m = p.moveToFront; get = getmetatable(p).__index; p.mine = 1; v[1] = 9");
    // A script that swapped the metatable keeps the original closures alive.
    run("setmetatable(p, {})");
    box->destroy();
    update();
    BoxObject *next = add_box(30, 40); // likely the freed slot
    set_handle("n", next);
    const Step steps[] = {
        {"return get(p, 'x')", "nil"},
        {"return get(p, 'values')", "nil"},
        {"return v[1]", "nil"},
        {"return s[1]", "nil"},
        {"return f[1]", "nil"},
        {"v[1] = 5; s[1] = 'x'; f[1] = true; m(); return p.mine", "i:1"},
        {"local mt = getmetatable(v); mt.__newindex(v, 2, 3); return mt.__index(v, 2)",
         "nil"},
        {"return kesh.newObject(h) == p", "false"},
        {"return kesh.newObject(n).x", "i:30"},
    };
    RUN_STEPS(steps);
    EXPECT_EQ(next->alterables->values[0], 0.0);
    EXPECT_EQ(next->alterables->flags, 0u);
}

// Proxies of one kind share their metatable: each reaches the object it
// was made for, also through the shared functions, and the proxies of an
// object that goes leave the others' objects alone.
TEST_F(Proxy, EachProxyReachesItsOwnObject)
{
    BoxObject *a = add_box(1, 2), *b = add_box(5, 6);
    set_handle("ha", a);
    set_handle("hb", b);
    run("a = kesh.newObject(ha); b = kesh.newObject(hb); va = a.values; vb = b.values");
    const Step steps[] = {
        {"va[1] = 1; vb[1] = 2; return va[1] * 10 + vb[1]", "i:12"},
        {"a.strings[1] = 'a'; b.strings[1] = 'b'; return a.strings[1] .. b.strings[1]",
         "ab"},
        {"a.flags[2] = true; return tostring(a.flags[2]) .. tostring(b.flags[2])",
         "truefalse"},
        {"a.x = 7; return a.x * 100 + b.x", "i:705"},
        {"return getmetatable(va) == getmetatable(vb)", "true"},
        {"return getmetatable(va).__index(vb, 1)", "i:2"},
        {"return getmetatable(a).__index(b, 'y')", "i:6"},
        {"return getmetatable(a).__index({}, 'x')", "nil"},
        {"return getmetatable(va).__index(0, 1)", "nil"},
    };
    RUN_STEPS(steps);
    a->destroy();
    update();
    const Step after[] = {
        {"return va[1]", "nil"},
        {"return a.x", "nil"},
        {"vb[1] = 3; return vb[1] * 100 + b.x", "i:305"},
        {"return b.strings[1] .. tostring(b.flags[2])", "bfalse"},
        {"return kesh.newObject(hb) == b and b.values == vb", "true"},
    };
    RUN_STEPS(after);
    EXPECT_EQ(b->alterables->values[0], 3.0);
}

// A frame switch resets the frame between updates, with the collector
// running: releasing the proxies takes the lock (ThreadSanitizer checks).
TEST_F(Proxy, FrameResetBetweenUpdatesReleasesUnderTheLock)
{
    for (int round = 0; round < 20; round++) {
        frame.layers.resize(3);
        for (int i = 0; i < 3; i++)
            frame.layers[i].init(i, 1.0, 1.0, true, false, false);
        for (int i = 0; i < 100; i++) {
            set_handle("h", add_box(i, 0));
            run("local p = kesh.newObject(h); p.values[1] = 1; local s = p.strings");
        }
        TileMap *map = new (TileMap::pool.alloc()) TileMap(0, 0, 40);
        frame.add_object(map, 0);
        map->add_layer(2, 2);
        set_handle("t", map);
        run("local l = TileMap.new(t)[0]; local g = l.get_x; "
            "for i = 1, 5000 do local t = {i} end");
        LuaObject::start_gc();
        platform_sleep(0.002);
        frame.reset();
        LuaObject::stop_gc();
        EXPECT_EQ(run("return kesh.newObject(h)"), "nil");
    }
}

TEST_F(Proxy, TileMapLayers)
{
    TileMap *map = new (TileMap::pool.alloc()) TileMap(0, 0, 40);
    frame.add_object(map, 0);
    map->add_layer(10, 8);
    map->add_layer(3, 3);
    set_handle("t", map);
    run("m = TileMap.new(t); l = m[0]");
    const Step steps[] = {
        {"return l:get_x(-1, 0)", "i:255"},
        {"return l:get_x(10, 0)", "i:255"},
        {"return l:get_x(2, 3)", "i:255"},
        {"l:set(2, 3, 300, 4); return l:get_x(2, 3) * 1000 + l:get_y(2, 3)", "i:44004"},
        {"return select('#', l:set(0, 0, 1, 1))", "i:0"},
        {"l:set(1.5, 'x', 7, 7); return l:get_x(0, 0)", "i:7"}, // not integers: 0
        {"l:set(1, 1, 2^40 + 3, -1); return l:get_x(1, 1) .. ',' .. l:get_y(1, 1)",
         "3,255"},
        {"l:set(2^32, 0, 9, 9); return l:get_x(0, 0)", "i:7"},
        {"l:unset(2, 3); return l:get_x(2, 3)", "i:255"},
        {"return m[0] == l and l.get_x == l.get_x and TileMap.new(t) ~= m", "true"},
        {"return TileMap.new(t)[0] == l", "true"},
        {"return select('#', m[5].get_x(1, 1))", "i:0"},
        {"return type(m[-1].anything)", "function"},
        {"m[2].x = 1; m.x = 1; return 'ignored'", "ignored"},
    };
    RUN_STEPS(steps);
    EXPECT_EQ(map->get_tile(0, 1, 1), 3000 + 255);
    EXPECT_EQ(map->get_tile(0, 0, 0), 7007);

    const Step errors[] = {
        {"return l.nope", "get: no such attribute nope"},
        {"return l[3]", "get: no such attribute 3"},
        {"return l[true]", "get: no such attribute boolean"},
        {"l.get_x = 1", "set: no such attribute get_x"},
        {"return m[1.5]", "number has no integer representation"},
        {"return m.first", "number expected, got string"},
        {"return TileMap.new('x')", "number expected, got string"},
    };
    for (const Step &e : errors)
        EXPECT_NE(run(e.code).find(e.want), std::string::npos) << e.code;

    // No tile map, or another object: inert layers.
    BoxObject *box = add_box(0, 0);
    set_handle("b", box);
    EXPECT_EQ(run("return select('#', TileMap.new(0)[0].get_x(0, 0))"), "i:0");
    EXPECT_FALSE(log.contains("not a tile map"));
    EXPECT_EQ(run("return select('#', TileMap.new(b)[0].get_x(0, 0))"), "i:0");
    EXPECT_TRUE(log.contains("TileMap.new: not a tile map"));

    // Emptied, the cached layer reads as outside; reloaded, it is layer 0 again.
    map->delete_all_layers();
    EXPECT_EQ(run("l:set(0, 0, 1, 1); return l:get_x(0, 0)"), "i:255");
    EXPECT_EQ(run("return select('#', m[0].get_x(0, 0))"), "i:0");
    map->add_layer(2, 2);
    EXPECT_EQ(run("l:set(1, 1, 5, 6); return l:get_y(1, 1)"), "i:6");
    EXPECT_EQ(map->get_tile(0, 1, 1), 5006);

    // Gone, the map leaves its proxies and closures inert.
    run("g = l.get_x; s = l.set");
    map->destroy();
    update();
    const Step gone[] = {
        {"return l:get_x(1, 1)", "i:255"},
        {"s(l, 1, 1, 2, 2); return g(l, 1, 1)", "i:255"},
        {"return select('#', m[0].get_x(1, 1))", "i:0"},
        {"return l.unset(l, 0, 0)", "nil"},
    };
    RUN_STEPS(gone);
}

// A cell's data byte through the layer proxy: read with get_data, written
// with a fifth argument of set, only where the layer has a data plane, and
// in the map's record of changed cells.
TEST_F(Proxy, TileMapLayerDataBytes)
{
    TileMap *map = new (TileMap::pool.alloc()) TileMap(0, 0, 40);
    frame.add_object(map, 0);
    map->add_layer(10, 8);
    map->add_sublayer();
    map->set_sublayer_int(0, 4, 5, 3);
    map->add_layer(3, 3);
    set_handle("t", map);
    run("m = TileMap.new(t); l = m[0]; n = m[1]");
    const Step steps[] = {
        {"return l:get_data(4, 5)", "i:3"},
        {"return l:get_data(0, 0)", "i:0"},
        {"return l:get_data(10, 0)", "i:0"}, // outside
        {"return n:get_data(1, 1)", "i:0"},  // no data plane
        {"m:mark(); l:set(2, 3, 1, 0, 2); return l:get_data(2, 3) .. ',' .. l:get_x(2, 3)",
         "2,1"},
        {"l:set(2, 3, 1, 0); return l:get_data(2, 3)", "i:2"}, // kept without one
        {"l:set(6, 1, 1, 0, 258); return l:get_data(6, 1)", "i:2"},
        {"l:set(2, 3, 1, 0, -1); return l:get_data(2, 3)", "i:255"},
        {"n:set(1, 1, 2, 0, 3); return n:get_data(1, 1) .. ',' .. n:get_x(1, 1)", "0,2"},
        {"l:set(11, 0, 1, 0, 3); return 'ignored'", "ignored"},
        {"local c, k = m:changes(); return k .. ':' .. table.concat(c, ',', 1, 18)",
         "3:0,2,3,255,255,0,1,0,255,0,6,1,255,255,0,1,0,2"},
    };
    RUN_STEPS(steps);
    EXPECT_EQ(map->get_sublayer_int(0, 0, 2, 3), -1);
}

// The map's record of changed cells through its proxy: the scripts' own
// layer writes are in it, as nine numbers a cell.
TEST_F(Proxy, TileMapChangesSinceAMark)
{
    TileMap *map = new (TileMap::pool.alloc()) TileMap(0, 0, 40);
    frame.add_object(map, 0);
    map->add_layer(10, 8);
    map->set_tile(2, 3, 1, 0);
    set_handle("t", map);
    run("m = TileMap.new(t); l = m[0] "
        "function show(c, n, r) if c == nil then return 'nil ' .. n end "
        "return n .. ':' .. table.concat(c, ',') .. ':' .. tostring(r) end");
    const Step steps[] = {
        {"return show(m:changes())", "nil unmarked"},
        {"m:mark(); return show(m:changes())", "0::false"},
        {"l:set(5, 6, 4, 0); l:unset(2, 3); return show(m:changes())",
         "2:0,5,6,255,255,0,4,0,0,0,2,3,1,0,0,255,255,0:false"},
        {"return show(m:changes(1))", "nil full"},
        {"m:mark(); return show(m:changes())", "0::false"},
        {"l:set(2, 3, 1, 0); l:set(2, 3, 255, 255); return show(m:changes())", "0::false"},
        {"return select('#', m:mark())", "i:0"},
    };
    RUN_STEPS(steps);
    EXPECT_NE(run("return m.nope").find("number expected, got string"), std::string::npos);
    // A map gone: nothing to mark, nothing recorded.
    map->destroy();
    update();
    EXPECT_EQ(run("m:mark(); return show(m:changes())"), "nil unmarked");
}

// The record read a page at a time: after the mark the scripts write
// (5, 6), empty (2, 3), write (7, 1) and take it back, write (0, 0); so the
// record notes four cells, its entry 2 unchanged. A page lists the changed
// cells among the entries asked for and the entry to go on from.
TEST_F(Proxy, TileMapChangesAPageAtATime)
{
    TileMap *map = new (TileMap::pool.alloc()) TileMap(0, 0, 40);
    frame.add_object(map, 0);
    map->add_layer(10, 8);
    map->set_tile(2, 3, 1, 0);
    set_handle("t", map);
    run("m = TileMap.new(t); l = m[0] "
        "function page(c, n, r, next) if c == nil then return 'nil ' .. n end "
        "return n .. ':' .. table.concat(c, ',') .. ':' .. tostring(r) .. ':' .. tostring(next) "
        "end");
// The three cells changed, as the record lists them.
#define CELL_A "0,5,6,255,255,0,4,0,0"
#define CELL_B "0,2,3,1,0,0,255,255,0"
#define CELL_D "0,0,0,255,255,0,3,0,0"
    const Step steps[] = {
        {"return page(m:changes(5, 0))", "nil unmarked"},
        {"m:mark(); return page(m:changes(5, 0))", "0::false:nil"},
        {"l:set(5, 6, 4, 0); l:unset(2, 3); l:set(7, 1, 2, 0); l:set(7, 1, 255, 255); "
         "l:set(0, 0, 3, 0); return page(m:changes(2, 0))",
         "2:" CELL_A "," CELL_B ":false:2"},
        {"return page(m:changes(2, 2))", "1:" CELL_D ":false:nil"},
        {"return page(m:changes(1, 2))", "0::false:3"},       // the entry taken back
        {"return page(m:changes(1, 3))", "1:" CELL_D ":false:nil"},
        {"return page(m:changes(1, 1))", "1:" CELL_B ":false:2"},
        {"return page(m:changes(0, 1))", "0::false:1"},       // no entry looked at
        {"return page(m:changes(10, 4))", "0::false:nil"},    // at the end
        {"return page(m:changes(10, 9))", "0::false:nil"},    // past it
        {"return page(m:changes(10, -3))", "3:" CELL_A "," CELL_B "," CELL_D ":false:nil"},
        {"return page(m:changes(nil, 1))", "2:" CELL_B "," CELL_D ":false:nil"},
        {"return page(m:changes(2))", "nil full"}, // without from, the whole list
        {"m:mark(); return page(m:changes(5, 0))", "0::false:nil"},
    };
    RUN_STEPS(steps);
#undef CELL_A
#undef CELL_B
#undef CELL_D
}

// The area of like tiles through the layer proxy, on a layer of 6 by 5
// cells with walls (1, 0) down column 2 from row 0 to 3 and along row 3
// from column 0: they close a pocket of six empty cells at the top left;
// 18 empty cells lie outside it. The lists are worked out by hand: each
// cell's neighbours right, left, below and above follow it.
TEST_F(Proxy, TileMapLayerAreaOfLikeTiles)
{
    TileMap *map = new (TileMap::pool.alloc()) TileMap(0, 0, 40);
    frame.add_object(map, 0);
    map->add_layer(6, 5);
    map->add_sublayer();
    for (int i = 0; i < 4; i++)
        map->set_tile(2, i, 1, 0);
    map->set_tile(0, 3, 1, 0);
    map->set_tile(1, 3, 1, 0);
    map->set_sublayer_int(0, 4, 4, 3);
    map->set_sublayer_int(0, 2, 1, 2);
    set_handle("t", map);
    run("l = TileMap.new(t)[0] "
        "function area(...) return table.concat(l:area(...), ',') end");
    const Step steps[] = {
        {"return area(0, 0, 0, 0, 5, 4)", "0,0,1,0,0,1,1,1,0,2,1,2"},
        {"return area(2, 0, 0, 0, 5, 4)", "2,0,2,1,2,2,2,3,1,3,0,3"},
        {"return area(2, 1, 0, 0, 5, 4)", "2,1,2,2,2,0,2,3,1,3,0,3"},
        {"return area(2, 0, 0, 0, 5, 2)", "2,0,2,1,2,2"},        // the rectangle stops it
        {"return area(2, 3, 1, 0, 5, 4)", "2,3,1,3,2,2,2,1,2,0"}, // column 0 outside
        {"return #l:area(4, 4, 0, 0, 5, 4) // 2", "i:18"}, // data bytes do not count
        {"return #l:area(4, 4, -9, -9, 99, 99) // 2", "i:18"}, // cut to the layer
        {"return area(0, 0, 1, 0, 5, 4)", ""},               // the start outside
        {"return area(6, 0, 0, 0, 9, 9)", ""},               // outside the layer
        {"return area(3, 0, 3, 0, 3, 0)", "3,0"},
    };
    RUN_STEPS(steps);
}

} // namespace
