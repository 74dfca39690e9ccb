/*
 * Hands out parameter tables from a free list that grows by ever larger blocks, and fills each
 * table from the front, so the first empty entry ends a search. A table that was given back keeps
 * its old entries until create() empties it for its next owner.
 */
#include "shaderparams.h"

namespace
{

struct Pool {
    ShaderParameters *free_list = nullptr;
    size_t next_block = 0;
    size_t allocated = 0;
} pool;

} // namespace

ShaderParameters *ShaderParameters::create()
{
    ShaderParameters *t = pool.free_list;
    if (t != nullptr) {
        pool.free_list = t->next_free;
    } else {
        size_t n = pool.next_block == 0 ? 32 : pool.next_block;
        // Blocks are never freed.
        ShaderParameters *block = new ShaderParameters[n];
        // Entry 0 goes to the caller, so the chain starts at 1: the first block of 32 leaves 31
        // free tables.
        for (size_t i = 1; i + 1 < n; i++)
            block[i].next_free = &block[i + 1];
        block[n - 1].next_free = nullptr;
        pool.free_list = n > 1 ? &block[1] : nullptr;
        pool.next_block = 2 * n;
        pool.allocated += n;
        t = &block[0];
    }
    for (Entry &e : t->entries)
        e.hash = SHADER_PARAM_EMPTY;
    return t;
}

void ShaderParameters::destroy(ShaderParameters *table)
{
    if (table == nullptr)
        return;
    table->next_free = pool.free_list;
    pool.free_list = table;
}

void ShaderParameters::set(uint32_t hash, double value)
{
    // Entries are not removed singly, so a hash cannot sit behind the first empty entry.
    for (Entry &e : entries) {
        if (e.hash == SHADER_PARAM_EMPTY) {
            e.hash = hash;
            e.value = value;
            return;
        }
        if (e.hash == hash) {
            e.value = value;
            return;
        }
    }
}

void ShaderParameters::set(const std::string &name, double value)
{
    if (name.empty())
        return;
    set(hash_shader_parameter(name), value);
}

size_t shaderparams_allocated()
{
    return pool.allocated;
}
