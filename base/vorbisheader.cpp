/*
 * Checks the comment and setup packets of a Vorbis stream and returns the reason for the first
 * thing found wrong, or an empty string when they pass. The setup check is a single pass over a
 * bit reader in the order the packet is laid out: codebooks, floors, residues, mappings, modes.
 * Each step must consume exactly the bits of its section, even fields it has no use for, or all
 * later fields would be misread. Setup carries the reader together with the codebooks and counts
 * found so far, against which later sections check the numbers they refer to.
 */
#include "vorbisheader.h"

#include "datastream.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace QuillrunAudio
{

namespace
{

// The bits needed for x: 0 for 0, 1 for 1, 2 for 2 and 3, ...
int ilog(uint32_t x)
{
    int n = 0;
    while (x != 0) {
        n++;
        x >>= 1;
    }
    return n;
}

// Whether base^exponent <= limit, without overflow.
bool power_at_most(uint64_t base, uint32_t exponent, uint64_t limit)
{
    uint64_t v = 1;
    for (uint32_t i = 0; i < exponent; i++) {
        // v is at most limit before this step, and the callers keep both factors at 24 bits or
        // fewer, so the product fits 64 bits.
        v *= base;
        if (v > limit)
            return false;
        // Further factors of 0 or 1 change nothing, so a large exponent need not be run through.
        if (base <= 1)
            break;
    }
    return v <= limit;
}

// The greatest r with r^dimensions <= entries (dimensions at least 1).
uint64_t lookup1_values(uint32_t entries, uint32_t dimensions)
{
    // Binary search in which lo always satisfies the condition. mid is rounded up so that lo = mid
    // makes progress. For 100 entries and 3 dimensions the result is 4, as 64 fits and 125 does
    // not.
    uint64_t lo = 0, hi = entries;
    while (lo < hi) {
        uint64_t mid = lo + (hi - lo + 1) / 2;
        if (power_at_most(mid, dimensions, entries))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// A decoder expands a vector codebook to entries x dimensions values; more
// than this is no sound but a request for gigabytes.
constexpr uint64_t MAX_CODEBOOK_VALUES = uint64_t(1) << 24;

// What later sections need to know of a codebook. A lookup of 0 means that it has no vector
// values.
struct Codebook {
    uint32_t dimensions = 0;
    uint32_t entries = 0;
    uint32_t lookup = 0;
};

struct Setup {
    BitReader in;
    unsigned channels;
    std::vector<Codebook> books;
    // Each count is set before its section is checked and later bounds the indices that mappings
    // and modes use.
    uint32_t floors = 0, residues = 0, mappings = 0;

    Setup(const unsigned char *p, size_t n, unsigned channels) : in(p, n), channels(channels) {}
    // Loops test this so that a large count in a short packet does not keep them running after the
    // data has ended.
    bool ended() const { return in.overrun; }
};

// The Huffman code lengths must build a tree with no code left over and
// none missing, except for a book of one used entry.
std::string check_lengths(Setup &s, Codebook &book)
{
    BitReader &in = s.in;
    const uint64_t whole = uint64_t(1) << 32;
    // A code of length n takes 2^(32 - n) of the 2^32 leaves of a full tree. Lengths 1, 2 and 2
    // add up to exactly 2^32, which is complete.
    uint64_t filled = 0; // sum of 2^(32 - length)
    uint64_t used = 0;
    auto add = [&](uint32_t length, uint64_t count) {
        used += count;
        // count < 2^24 and the step at most 2^31: no overflow below 2^55.
        filled += count * (whole >> length);
        return filled <= whole;
    };
    if (in.read(1) == 0) {
        const bool sparse = in.read(1) != 0;
        // Every entry takes at least one bit.
        if (book.entries > in.bits_left())
            return "codebook lengths run past the header";
        for (uint32_t e = 0; e < book.entries; e++) {
            // An unused entry of a sparse book has only its flag bit, with no length after it.
            if (sparse && in.read(1) == 0)
                continue;
            if (!add(in.read(5) + 1, 1))
                return "codebook lengths overfill the Huffman tree";
        }
    } else {
        // The ordered form stores how many entries have each successive length. The width of that
        // number shrinks with the entries left: with 8 left it takes 4 bits, and after 3 are
        // assigned the 5 remaining need 3 bits.
        uint32_t current = 0;
        uint32_t length = in.read(5) + 1;
        while (current < book.entries && !s.ended()) {
            if (length > 32)
                return "codebook length above 32";
            const uint32_t number = in.read(ilog(book.entries - current));
            if (number > book.entries - current)
                return "ordered codebook lengths run past its entries";
            if (!add(length, number))
                return "codebook lengths overfill the Huffman tree";
            current += number;
            length++;
        }
    }
    // Tested before the verdicts below, so that a cut-off packet is reported as such and not as a
    // bad tree.
    if (s.ended())
        return "codebook lengths run past the header";
    if (used == 0)
        return "codebook has no used entry";
    if (used > 1 && filled != whole)
        return "codebook lengths leave the Huffman tree incomplete";
    return std::string();
}

std::string check_codebook(Setup &s, Codebook &book)
{
    BitReader &in = s.in;
    if (in.read(24) != 0x564342)
        return "codebook sync pattern missing";
    book.dimensions = in.read(16);
    book.entries = in.read(24);
    if (s.ended())
        return "codebook runs past the header";
    if (book.dimensions == 0)
        return "codebook has no dimensions";
    if (book.entries == 0)
        return "codebook has no entries";
    // Multiplied in 64 bits, since 24 bits times 16 bits can exceed 32. The limit also keeps the
    // bit count of the value table below small.
    if (uint64_t(book.entries) * book.dimensions > MAX_CODEBOOK_VALUES)
        return "codebook too large";
    std::string why = check_lengths(s, book);
    if (!why.empty())
        return why;
    book.lookup = in.read(4);
    if (book.lookup > 2)
        return "codebook lookup type above 2";
    if (book.lookup != 0) {
        // Read only to move the reader forward.
        in.read(32); // minimum value
        in.read(32); // delta value
        const uint32_t value_bits = in.read(4) + 1;
        in.read(1); // sequence flag
        // Type 1 stores one short list that all dimensions share, type 2 a value for each entry
        // and dimension: for 100 entries of 3 dimensions that is 4 against 300.
        const uint64_t values = book.lookup == 1
                                    ? lookup1_values(book.entries, book.dimensions)
                                    : uint64_t(book.entries) * book.dimensions;
        if (values * value_bits > in.bits_left() || !in.skip(values * value_bits))
            return "codebook values run past the header";
    }
    return s.ended() ? "codebook runs past the header" : std::string();
}

// Meaningful only once all codebooks have been read, which is why they are checked before the
// other sections.
bool valid_book(const Setup &s, uint32_t book)
{
    return book < s.books.size();
}

std::string check_floor0(Setup &s)
{
    BitReader &in = s.in;
    const uint32_t order = in.read(8);
    const uint32_t rate = in.read(16);
    const uint32_t bark_map_size = in.read(16);
    in.read(6); // amplitude bits
    in.read(8); // amplitude offset
    const uint32_t books = in.read(4) + 1;
    if (order == 0 || rate == 0 || bark_map_size == 0)
        return "floor 0 with a zero order, rate or bark map size";
    // The list of books must be read through one by one, because the next floor starts right
    // behind it.
    for (uint32_t i = 0; i < books; i++)
        if (!valid_book(s, in.read(8)))
            return "floor 0 names a missing codebook";
    return std::string();
}

std::string check_floor1(Setup &s)
{
    BitReader &in = s.in;
    const uint32_t partitions = in.read(5);
    uint32_t partition_class[32];
    // Stays -1 without partitions, and then no class is read. Otherwise the packet describes every
    // class from 0 to the highest one used, including unused ones between.
    int max_class = -1;
    for (uint32_t i = 0; i < partitions; i++) {
        partition_class[i] = in.read(4);
        if (int(partition_class[i]) > max_class)
            max_class = int(partition_class[i]);
    }
    uint32_t class_dimensions[16];
    for (int c = 0; c <= max_class; c++) {
        class_dimensions[c] = in.read(3) + 1;
        const uint32_t subclasses = in.read(2);
        // The master book is present only when there are subclasses, so the order of this
        // condition also decides whether 8 bits are consumed.
        if (subclasses != 0 && !valid_book(s, in.read(8)))
            return "floor 1 class names a missing master codebook";
        for (uint32_t j = 0; j < (1u << subclasses); j++) {
            const uint32_t book = in.read(8);
            // 0 is no book; the others name book - 1.
            if (book != 0 && !valid_book(s, book - 1))
                return "floor 1 subclass names a missing codebook";
        }
    }
    in.read(2); // multiplier
    const uint32_t range_bits = in.read(4);
    // The two end points are implied and not stored. Stored points have range_bits bits, so they
    // can repeat 0 or each other but never reach the upper end.
    std::vector<uint32_t> xs = {0, 1u << range_bits};
    for (uint32_t i = 0; i < partitions && !s.ended(); i++) {
        for (uint32_t j = 0; j < class_dimensions[partition_class[i]]; j++) {
            // The limit counts the two implied points, and it keeps the pairwise comparison below
            // cheap.
            if (xs.size() >= 65)
                return "floor 1 with more than 65 points";
            xs.push_back(in.read(int(range_bits)));
        }
    }
    for (size_t i = 0; i < xs.size(); i++)
        for (size_t j = i + 1; j < xs.size(); j++)
            if (xs[i] == xs[j])
                return "floor 1 repeats a point";
    return std::string();
}

std::string check_floors(Setup &s)
{
    BitReader &in = s.in;
    const uint32_t times = in.read(6) + 1;
    // These entries carry no settings; each must be 0.
    for (uint32_t i = 0; i < times; i++)
        if (in.read(16) != 0)
            return "time domain transform is not 0";
    s.floors = in.read(6) + 1;
    for (uint32_t i = 0; i < s.floors && !s.ended(); i++) {
        const uint32_t type = in.read(16);
        std::string why = type == 0   ? check_floor0(s)
                          : type == 1 ? check_floor1(s)
                                      : std::string("floor type above 1");
        if (!why.empty())
            return why;
    }
    return std::string();
}

std::string check_residues(Setup &s)
{
    BitReader &in = s.in;
    s.residues = in.read(6) + 1;
    for (uint32_t i = 0; i < s.residues && !s.ended(); i++) {
        if (in.read(16) > 2)
            return "residue type above 2";
        const uint32_t begin = in.read(24);
        const uint32_t end = in.read(24);
        in.read(24); // partition size - 1
        const uint32_t classifications = in.read(6) + 1;
        const uint32_t classbook = in.read(8);
        if (begin > end)
            return "residue ends before it begins";
        if (!valid_book(s, classbook))
            return "residue names a missing classbook";
        // Each classbook entry spells dimensions classifications; an entry
        // beyond them would name a classification that does not exist.
        const Codebook &cb = s.books[classbook];
        // With 3 classifications and 2 dimensions there are 9 combinations: 9 entries pass, since
        // 9 is above 8, and 10 are refused.
        if (power_at_most(classifications, cb.dimensions, uint64_t(cb.entries) - 1))
            return "residue classbook has more entries than classifications";
        // Large enough for the 64 classifications that six bits plus one allow.
        uint32_t cascade[64];
        for (uint32_t c = 0; c < classifications; c++) {
            const uint32_t low = in.read(3);
            const uint32_t high = in.read(1) != 0 ? in.read(5) : 0;
            // A mask with one bit per pass: low 5 and high 1 give 13, so passes 0, 2 and 3 each
            // name a book.
            cascade[c] = high * 8 + low;
        }
        // A second loop is needed because the packet stores all masks before the first book
        // number.
        for (uint32_t c = 0; c < classifications; c++)
            for (int pass = 0; pass < 8; pass++) {
                if ((cascade[c] & (1u << pass)) == 0)
                    continue;
                const uint32_t book = in.read(8);
                if (!valid_book(s, book))
                    return "residue names a missing codebook";
                if (s.books[book].lookup == 0)
                    return "residue codebook has no vector lookup";
            }
    }
    return std::string();
}

std::string check_mappings(Setup &s)
{
    BitReader &in = s.in;
    s.mappings = in.read(6) + 1;
    for (uint32_t i = 0; i < s.mappings && !s.ended(); i++) {
        if (in.read(16) != 0)
            return "mapping type is not 0";
        const uint32_t submaps = in.read(1) != 0 ? in.read(4) + 1 : 1;
        if (in.read(1) != 0) {
            const uint32_t steps = in.read(8) + 1;
            // Just wide enough for the highest channel number. Six channels take 3 bits, which can
            // also hold 6 and 7, so the range is still checked. channels must not be 0 here.
            const int bits = ilog(s.channels - 1);
            for (uint32_t k = 0; k < steps; k++) {
                const uint32_t magnitude = in.read(bits);
                const uint32_t angle = in.read(bits);
                if (magnitude == angle || magnitude >= s.channels || angle >= s.channels)
                    return "mapping couples a channel that does not exist or with itself";
            }
        }
        if (in.read(2) != 0)
            return "mapping reserved field is not 0";
        // With a single submap the packet holds no channel list, so nothing may be read.
        if (submaps > 1)
            for (unsigned c = 0; c < s.channels; c++)
                if (in.read(4) >= submaps)
                    return "mapping sends a channel to a missing submap";
        for (uint32_t k = 0; k < submaps; k++) {
            in.read(8); // unused time configuration
            if (in.read(8) >= s.floors)
                return "mapping names a missing floor";
            if (in.read(8) >= s.residues)
                return "mapping names a missing residue";
        }
    }
    return std::string();
}

std::string check_modes(Setup &s)
{
    BitReader &in = s.in;
    const uint32_t modes = in.read(6) + 1;
    for (uint32_t i = 0; i < modes && !s.ended(); i++) {
        in.read(1); // block flag
        if (in.read(16) != 0 || in.read(16) != 0)
            return "mode window or transform type is not 0";
        if (in.read(8) >= s.mappings)
            return "mode names a missing mapping";
    }
    // The last bit of the setup data must be 1, a sign that the sections above ended where the
    // packet does.
    if (in.read(1) != 1)
        return "setup header framing bit missing";
    return std::string();
}

} // namespace

std::string check_vorbis_comment(const unsigned char *packet, size_t size)
{
    if (size < 7)
        return "comment header too short";
    // The first seven bytes, the packet type and the word "vorbis" common to Vorbis headers, are
    // skipped without being compared.
    ArrayStream in(reinterpret_cast<const char *>(packet) + 7, size - 7);
    std::string text;
    if (!in.read_record(text))
        return "comment header vendor runs past the packet";
    uint32_t stored = 0;
    in.read_length(&stored);
    // The stored count is not trusted: the first comment that cannot be read ends the loop.
    for (uint32_t i = 0; i < stored; i++)
        if (!in.read_record(text))
            return "comment runs past the packet";
    if (in.at_end() || (in.read_uint8() & 1) == 0)
        return "comment header framing bit missing";
    return std::string();
}

std::string check_vorbis_setup(const unsigned char *packet, size_t size, unsigned channels)
{
    // Zero channels are refused here because the mapping check computes channels - 1, which would
    // wrap.
    if (size < 7 || channels == 0)
        return "setup header too short";
    Setup s(packet + 7, size - 7, channels);
    const uint32_t count = s.in.read(8) + 1;
    // Between 1 and 256 books, all created empty and then filled in packet order.
    s.books.resize(count);
    for (Codebook &book : s.books) {
        std::string why = check_codebook(s, book);
        if (!why.empty())
            return why;
    }
    // A section is read only if the one before it passed, as after a failure the reader's position
    // means nothing.
    std::string why = check_floors(s);
    if (why.empty())
        why = check_residues(s);
    if (why.empty())
        why = check_mappings(s);
    if (why.empty())
        why = check_modes(s);
    // The section loops stop quietly when the data runs out, so a result without complaint still
    // has to be checked for an overrun.
    if (why.empty() && s.ended())
        why = "setup header ends early";
    return why;
}

} // namespace QuillrunAudio
