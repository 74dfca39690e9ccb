#include "texturegen.h"

#include <cstddef>
#include <vector>

namespace Render
{
namespace
{
// Generations by texture name. GL hands out small names; the rare larger
// one shares the last slot, which then changes for any of them.
constexpr uint32_t GENERATION_SLOTS = 1u << 16;

std::vector<uint32_t> &generations()
{
    static std::vector<uint32_t> *g = new std::vector<uint32_t>;
    return *g;
}

uint32_t generation_slot(uint32_t tex)
{
    return tex < GENERATION_SLOTS - 1 ? tex : GENERATION_SLOTS - 1;
}
} // namespace

uint32_t texture_generation(uint32_t tex)
{
    const std::vector<uint32_t> &g = generations();
    const uint32_t slot = generation_slot(tex);
    return slot < g.size() ? g[slot] : 0;
}

void texture_changed(uint32_t tex)
{
    std::vector<uint32_t> &g = generations();
    const uint32_t slot = generation_slot(tex);
    if (slot >= g.size())
        g.resize(size_t(slot) + 1, 0);
    g[slot]++;
}
} // namespace Render
