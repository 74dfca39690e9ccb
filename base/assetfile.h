// Reader of the packed asset file "./Assets.dat": six offset tables (one per
// asset type), six section sizes, then the items. The file carries no counts;
// they are constants of the program.
#ifndef QUILLRUN_ASSETFILE_H
#define QUILLRUN_ASSETFILE_H

#include "platform.h"

#include <cstdint>

class AssetFile : public BaseFile
{
public:
    enum AssetType
    {
        IMAGE_DATA = 0,
        SOUND_DATA = 1,
        FONT_DATA = 2,
        SHADER_DATA = 3,
        FILE_DATA = 4,
        PLATFORM_DATA = 5,
        TYPE_COUNT = 6
    };

    AssetFile() {}
    // Opens "./Assets.dat" read-only.
    void open();
    // Reads the header on first use, then seeks to the item.
    void set_item(unsigned int id, AssetType type);
    static uint32_t get_offset(unsigned int id, AssetType type);
    static uint32_t get_size(AssetType type);
};

#endif
