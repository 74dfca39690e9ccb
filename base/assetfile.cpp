/*
 * Finds items in the packed file by way of a header held in process-wide tables. init_assets fills
 * the tables through a handle its caller has opened, and whichever query comes first triggers that
 * read while header_read is false. set_item checks an offset against the file before it moves its
 * handle there, while the static get_offset and get_size answer from the tables alone.
 * TempPath::read goes through set_item and then takes one record from where the handle stands.
 */
#include "assetfile.h"

#include "datastream.h"
#include "quillog.h"

#include <climits>
#include <vector>

namespace
{

const char *const ASSET_PATH = "./Assets.dat";

// The process-wide header copy: written once by init_assets, then only read.
AssetCounts counts = GAME_ASSET_COUNTS;
// Set even when the read fails, so a missing file is tried once and not again for each item;
// set_asset_counts puts it back to false.
bool header_read = false;
// False when the header could not be read whole; every item then reads empty.
bool header_ok = false;
long file_size = 0;
std::vector<uint32_t> offsets[AssetFile::TYPE_COUNT];
uint32_t section_sizes[AssetFile::TYPE_COUNT];

// Joins the bytes lowest first by shifting, so the host's byte order does not matter: 80 37 00 00
// gives 0x3780, which is 14208.
uint32_t read_u32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
           uint32_t(p[3]) << 24;
}

// Sizes each table from counts, so counts must hold its new value before this runs. A zero offset
// lies inside the header and so can never pass for an item.
void clear_header()
{
    for (int t = 0; t < AssetFile::TYPE_COUNT; t++) {
        offsets[t].assign(counts.items[t], 0);
        section_sizes[t] = 0;
    }
    header_ok = false;
}

bool valid_type(AssetFile::AssetType type)
{
    int t = int(type);
    return t >= 0 && t < AssetFile::TYPE_COUNT;
}

void ensure_header()
{
    if (header_read)
        return;
    // The static queries have no handle of their own, so this one serves the header read and then
    // goes out of scope.
    AssetFile file;
    file.open();
    init_assets(file);
}

// Section sizes that run past the end of the file are cut to it, so a reader
// of a whole section never asks for more bytes than exist.
void check_bounds()
{
    uint32_t header = asset_header_size(counts);
    unsigned int outside = 0;
    for (int t = 0; t < AssetFile::TYPE_COUNT; t++) {
        // Bad offsets are only counted here and stay in the table; set_item refuses them one by
        // one.
        for (uint32_t off : offsets[t]) {
            if (off < header || long(off) >= file_size)
                outside++;
        }
        // A section is taken to start at its first item. With file_size 20000 and a first offset
        // of 15000, 5000 bytes remain, so a claimed 6000 becomes 5000. A type without items is
        // measured from the end of the header.
        uint32_t start = counts.items[t] > 0 ? offsets[t][0] : header;
        uint32_t limit = long(start) < file_size ? uint32_t(file_size - start) : 0;
        if (section_sizes[t] > limit) {
            quillog_line("Asset file: section ", t, " claims ", section_sizes[t],
                         " bytes but only ", limit, " remain; using ", limit);
            section_sizes[t] = limit;
        }
    }
    if (outside > 0)
        quillog_line("Asset file: ", outside, " item offsets lie outside the file (size ",
                     file_size, ")");
}

} // namespace

void init_assets(BaseFile &file)
{
    header_read = true;
    clear_header();
    file_size = 0;
    if (!file.is_open()) {
        quillog_line("Could not read the asset file header: ", ASSET_PATH,
                     " is not open");
        return;
    }
    file_size = file.get_size();
    file.seek(0, SEEK_SET);

    uint32_t want = asset_header_size(counts);
    uint32_t got = 0;
    std::vector<unsigned char> buf;
    // Kept apart from section_sizes until every read has succeeded. The offsets go straight into
    // their tables, which is why the short-header path clears them again.
    uint32_t raw_sizes[AssetFile::TYPE_COUNT];
    bool ok = true;
    for (int t = 0; t < AssetFile::TYPE_COUNT; t++) {
        size_t bytes = size_t(counts.items[t]) * 4;
        buf.resize(bytes);
        // A type without items reads nothing, and 0 then equals bytes, so it counts as a success.
        size_t n = bytes > 0 ? file.read(buf.data(), bytes) : 0;
        got += uint32_t(n);
        if (n != bytes) {
            ok = false;
            break;
        }
        for (uint32_t i = 0; i < counts.items[t]; i++)
            offsets[t][i] = read_u32(&buf[i * 4]);
    }
    if (ok) {
        unsigned char sizes[AssetFile::TYPE_COUNT * 4];
        size_t n = file.read(sizes, sizeof(sizes));
        got += uint32_t(n);
        ok = n == sizeof(sizes);
        for (int t = 0; ok && t < AssetFile::TYPE_COUNT; t++)
            raw_sizes[t] = read_u32(&sizes[t * 4]);
    }
    if (!ok) {
        quillog_line("Asset file header is short: read ", got, " of ", want,
                     " bytes; no asset will load");
        clear_header();
        return;
    }
    for (int t = 0; t < AssetFile::TYPE_COUNT; t++)
        section_sizes[t] = raw_sizes[t];
    header_ok = true;
    check_bounds();
}

void set_asset_counts(const AssetCounts &c)
{
    counts = c;
    header_read = false;
    clear_header();
    file_size = 0;
}

void reset_assets()
{
    set_asset_counts(GAME_ASSET_COUNTS);
}

const AssetCounts &get_asset_counts()
{
    return counts;
}

void AssetFile::open()
{
    if (!BaseFile::open(ASSET_PATH, "r"))
        quillog_line("Could not open asset file ", ASSET_PATH);
}

void AssetFile::set_item(unsigned int id, AssetType type)
{
    if (!header_read)
        init_assets(*this);
    if (!is_open())
        return;
    // The failed header was logged when it was read, so items go to the end without a line each.
    if (!header_ok) {
        seek(0, SEEK_END);
        return;
    }
    if (!valid_type(type) || id >= counts.items[type]) {
        quillog_line("Asset item out of range: type ", int(type), ", id ", id);
        seek(0, SEEK_END);
        return;
    }
    uint32_t off = offsets[type][id];
    long size = get_size();
    // The offset must clear the header, lie before the end of the file and fit the int that seek
    // takes.
    if (off < asset_header_size(counts) || long(off) >= size || off > uint32_t(INT_MAX)) {
        quillog_line("Asset item ", id, " of type ", int(type), " has offset ", off,
                     " outside the asset file (size ", size, ")");
        seek(0, SEEK_END);
        return;
    }
    seek(int(off), SEEK_SET);
}

// A valid id gets its offset as the header gave it, without set_item's check against the file;
// after a failed header that is 0.
uint32_t AssetFile::get_offset(unsigned int id, AssetType type)
{
    ensure_header();
    if (!valid_type(type) || id >= counts.items[type]) {
        quillog_line("Asset item out of range: type ", int(type), ", id ", id);
        // The end of the file: whatever is read from there is empty.
        return uint32_t(file_size);
    }
    return offsets[type][id];
}

uint32_t AssetFile::get_size(AssetType type)
{
    ensure_header();
    if (!valid_type(type))
        return 0;
    return section_sizes[type];
}

void TempPath::read(std::string &data)
{
    data.clear();
    AssetFile file;
    file.open();
    if (!file.is_open())
        return;
    // A bad item leaves the handle at the end (and has logged), so the
    // length read below gets nothing.
    file.set_item(id, AssetFile::FILE_DATA);
    FileStream in(file);
    uint64_t left = in.bytes_left();
    if (left == 0)
        return;
    // Whatever part of a record read_record may have stored is dropped, so the caller gets the
    // whole item or nothing.
    if (left < 4 || !in.read_record(data)) {
        quillog_line("Embedded file ", id, " runs past the end of the asset file");
        data.clear();
    }
}

int get_file_id(const std::string &name)
{
    return -1;
}

int create_temp_file(const std::string &name)
{
    return -1;
}
