// Reader of the packed asset file "./Assets.dat": six offset tables (one per
// asset type), six section sizes, then the items. The file carries no counts;
// they are constants of the program.
//
// The header is read once per process by whichever of set_item, get_offset
// or get_size comes first. A missing or damaged file logs a line and reads
// as empty: a short header leaves every table zeroed, an item past the end
// leaves the handle at the end of the file, so record reads get no bytes.
#ifndef QUILLRUN_ASSETFILE_H
#define QUILLRUN_ASSETFILE_H

#include "platform.h"

#include <cstdint>
#include <string>

class AssetFile : public BaseFile
{
public:
    enum AssetType {
        IMAGE_DATA = 0,
        SOUND_DATA = 1,
        FONT_DATA = 2,
        SHADER_DATA = 3,
        FILE_DATA = 4,
        PLATFORM_DATA = 5,
        TYPE_COUNT = 6
    };

    AssetFile() {}
    // Keep the handle's own open(path, mode) and get_size() visible beside
    // the asset-file forms of the same names.
    using BaseFile::get_size;
    using BaseFile::open;
    // Opens "./Assets.dat" read-only; logs when it cannot.
    void open();
    // Reads the header on first use, then seeks to the item.
    void set_item(unsigned int id, AssetType type);
    static uint32_t get_offset(unsigned int id, AssetType type);
    static uint32_t get_size(AssetType type);
};

// Number of items of each type, in type order.
struct AssetCounts {
    uint32_t items[AssetFile::TYPE_COUNT];
};

// The game's own counts, fixed by its asset list.
constexpr AssetCounts GAME_ASSET_COUNTS = {{3185, 244, 0, 117, 0, 0}};

// Offset tables plus the six section sizes.
constexpr uint32_t asset_header_size(const AssetCounts &counts)
{
    uint32_t n = 0;
    for (uint32_t c : counts.items)
        n += c;
    return (n + AssetFile::TYPE_COUNT) * 4;
}

static_assert(asset_header_size(GAME_ASSET_COUNTS) == 14208, "game header size");

// Reads the header through `file` (once per process; see set_item).
void init_assets(BaseFile &file);

// For tests and tools only; the game keeps GAME_ASSET_COUNTS. Sets the counts
// the next header read uses and forgets any header read so far.
void set_asset_counts(const AssetCounts &counts);
// Back to the game's counts, header unread.
void reset_assets();
const AssetCounts &get_asset_counts();

// An embedded file item of the asset file.
class TempPath
{
public:
    explicit TempPath(unsigned int id = 0) : id(id) {}
    // The item's bytes; empty when the item is missing or damaged.
    void read(std::string &data);

    unsigned int id;
};

// Lookups of embedded files by name; this game has none, so both answer -1.
int get_file_id(const std::string &name);
int create_temp_file(const std::string &name);

#endif
