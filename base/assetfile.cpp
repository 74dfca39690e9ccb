// Minimal reader of the packed asset file's header and item positions.
#include "assetfile.h"

namespace {
const unsigned int counts[AssetFile::TYPE_COUNT] = {3185, 244, 0, 117, 0, 0};
bool header_read = false;
uint32_t image_offsets[3185];
uint32_t sound_offsets[244];
uint32_t shader_offsets[117];
uint32_t *const offsets[AssetFile::TYPE_COUNT] = {image_offsets, sound_offsets, nullptr,
                                                 shader_offsets, nullptr, nullptr};
uint32_t sizes[AssetFile::TYPE_COUNT];

void init_assets(BaseFile &file)
{
    header_read = true;
    file.seek(0);
    for (int t = 0; t < AssetFile::TYPE_COUNT; t++)
        if (counts[t] > 0)
            file.read(offsets[t], counts[t] * 4);
    file.read(sizes, sizeof(sizes));
}

void ensure_header()
{
    if (header_read)
        return;
    AssetFile file;
    file.open();
    init_assets(file);
}
} // namespace

void AssetFile::open()
{
    BaseFile::open("./Assets.dat", "r");
}

void AssetFile::set_item(unsigned int id, AssetType type)
{
    if (!header_read)
        init_assets(*this);
    seek(int(get_offset(id, type)));
}

uint32_t AssetFile::get_offset(unsigned int id, AssetType type)
{
    ensure_header();
    if (type < 0 || type >= TYPE_COUNT || id >= counts[type])
        return 0;
    return offsets[type][id];
}

uint32_t AssetFile::get_size(AssetType type)
{
    ensure_header();
    return sizes[type];
}
