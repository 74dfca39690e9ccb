// Shader parameter tables: the name hash the binders rely on, stores and
// lookups, the pool.
#include "shaderparams.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(ShaderParameterHash, KnownValues)
{
    struct Case {
        const char *name;
        uint32_t hash;
    } cases[] = {{"radius", 411}, {"scale_factor", 592}, {"color", 145},
                 {"Color", 145},  {"COLOR", 145},        {"x", 11}};
    for (const Case &c : cases)
        EXPECT_EQ(hash_shader_parameter(std::string(c.name)), c.hash) << c.name;
}

TEST(ShaderParameterTable, StoreLookupAndLimits)
{
    ShaderParameters *t = ShaderParameters::create();
    t->set("radius", 2.0);
    t->set("RADIUS", 3.0);
    t->set("", 9.0);
    EXPECT_EQ(t->entries[0].hash, 411u);
    EXPECT_EQ(t->entries[0].value, 3.0) << "a name set again keeps its place";
    EXPECT_EQ(t->entries[1].hash, SHADER_PARAM_EMPTY) << "the empty name stores nothing";
    EXPECT_EQ(t->get(hash_shader_parameter(std::string("missing"))), 0.0);

    // Fill to 32 distinct hashes; the 33rd is dropped.
    for (uint32_t h = 2000; h < 2031; h++)
        t->set(h, double(h));
    t->set(5000u, 1.0);
    EXPECT_EQ(t->get(2030u), 2030.0);
    EXPECT_EQ(t->get(5000u), 0.0);

    // Back in the pool and out again: the old values are unreachable.
    ShaderParameters::destroy(t);
    ShaderParameters::destroy(nullptr);
    ShaderParameters *again = ShaderParameters::create();
    EXPECT_EQ(again, t);
    EXPECT_EQ(again->get(411u), 0.0);
    EXPECT_EQ(again->entries[0].value, 3.0) << "values stay in memory";
    ShaderParameters::destroy(again);
}

TEST(ShaderParameterPool, BlocksDouble)
{
    const size_t before = shaderparams_allocated();
    std::vector<ShaderParameters *> tables;
    // Drain whatever earlier tests left free, then count fresh blocks.
    while (shaderparams_allocated() == before)
        tables.push_back(ShaderParameters::create());
    const size_t block = shaderparams_allocated() - before;
    for (size_t i = 1; i < block; i++)
        tables.push_back(ShaderParameters::create());
    EXPECT_EQ(shaderparams_allocated() - before, block);
    tables.push_back(ShaderParameters::create());
    EXPECT_EQ(shaderparams_allocated() - before, block + 2 * block)
        << "the next block is twice";
    for (ShaderParameters *t : tables)
        ShaderParameters::destroy(t);
    if (before == 0) {
        EXPECT_EQ(block, 32u);
    }
}

} // namespace
