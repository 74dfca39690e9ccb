/*
 * Packs a byte string into a self-describing Huffman form, unpacks it again, and applies the RC4
 * stream cipher in place. Packing counts and sorts the bytes, builds the tree, then writes the
 * header and the code bits. Unpacking refills the same node table from the header and runs the
 * same tree builder, so both sides must break ties alike or the bits decode to other bytes. The
 * functions share no state between calls; each works on its own node table or cipher state.
 */
#include "objects/inicodec.h"

#include "quillog.h"

#include <algorithm>
#include <cstring>

bool frequency_compare(const HuffmanNode &a, const HuffmanNode &b)
{
    return a.frequency > b.frequency;
}

bool char_value_compare(const HuffmanNode &a, const HuffmanNode &b)
{
    return a.value < b.value;
}

// Gives 1 for a child1 and 0 for a child0; the root, having no parent, also gives 0.
static inline uint32_t own_bit(const HuffmanNode *node)
{
    return node->parent != nullptr && node->parent->child1 == node ? 1 : 0;
}

int get_huffman_tree(HuffmanNode *nodes, bool assign_codes)
{
    int count = 0;
    while (count < 256 && nodes[count].frequency != 0)
        count++;
    if (count < 2) {
        if (assign_codes && count == 1) {
            nodes[0].code = 0;
            nodes[0].code_length = 0;
        }
        return count;
    }

    HuffmanNode *list[256];
    for (int i = 0; i < count; i++)
        list[i] = &nodes[i];
    int size = count;
    // Joining at most 256 leaves takes at most 255 new nodes, so the index stays within the table.
    int next = 256;
    while (size > 1) {
        // The list stays in descending order, so the two rarest nodes are at its end. Frequencies
        // 5, 2, 1: 1 becomes child0 and 2 child1 of a node of 3, which then becomes child0 beside
        // 5.
        HuffmanNode *a = list[size - 1];
        HuffmanNode *b = list[size - 2];
        size -= 2;
        HuffmanNode *node = &nodes[next++];
        node->frequency = a->frequency + b->frequency;
        node->value = 0;
        node->code = 0;
        node->code_length = 0;
        node->parent = nullptr;
        node->child0 = a;
        node->child1 = b;
        a->parent = node;
        b->parent = node;
        // Behind every element of equal frequency.
        int pos = 0;
        while (pos < size && list[pos]->frequency >= node->frequency)
            pos++;
        std::memmove(list + pos + 1, list + pos, sizeof(list[0]) * size_t(size - pos));
        list[pos] = node;
        size++;
    }

    if (assign_codes) {
        for (int i = 0; i < count; i++) {
            HuffmanNode *leaf = &nodes[i];
            uint32_t code = own_bit(leaf);
            uint32_t length = 1;
            // Climbs from the leaf and shifts each step in below the earlier ones, so the choice
            // at the root ends in bit 0. For frequencies 5, 2, 1 the symbol of 2 gets code 2 with
            // length 2: first 0, then 1.
            for (HuffmanNode *p = leaf->parent; p->parent != nullptr; p = p->parent) {
                code = (code << 1) | own_bit(p);
                length++;
            }
            leaf->code = code;
            leaf->code_length = length;
        }
    }
    return count;
}

static void put_u32(std::string &out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out += char((v >> (8 * i)) & 0xFF);
}

namespace
{
struct BitWriter {
    std::string &out;
    unsigned current = 0;
    int filled = 0;

    void put(unsigned bit)
    {
        current |= bit << filled;
        if (++filled == 8) {
            out += char(current);
            current = 0;
            filled = 0;
        }
    }
    // Must be called once, after the last bit, or a partly filled byte is lost.
    void flush()
    {
        if (filled != 0)
            out += char(current);
    }
};
} // namespace

void pack_huffman(const std::string &body, std::string &out)
{
    HuffmanNode nodes[HUFFMAN_NODE_COUNT];
    std::memset(nodes, 0, sizeof(nodes));
    for (int i = 0; i < 256; i++)
        nodes[i].value = uint8_t(i);
    for (unsigned char c : body)
        nodes[c].frequency++;
    // The byte value settles equal frequencies, as std::sort keeps no order among them. Unused
    // bytes sort last, where the tree builder stops. Sorting must come before the tree, whose
    // links point into this array.
    std::sort(nodes, nodes + 256, [](const HuffmanNode &a, const HuffmanNode &b) {
        if (a.frequency != b.frequency)
            return frequency_compare(a, b);
        return char_value_compare(a, b);
    });
    int count = get_huffman_tree(nodes, true);

    out.clear();
    out.reserve(9 + 5 * size_t(count) + body.size());
    put_u32(out, HUFFMAN_MAGIC);
    put_u32(out, uint32_t(body.size()));
    out += char(uint8_t(count - 1));
    // After the sort a node's index no longer equals its byte, hence this lookup by byte value.
    HuffmanNode *leaf_of[256] = {};
    for (int i = 0; i < count; i++) {
        put_u32(out, nodes[i].frequency);
        out += char(nodes[i].value);
        leaf_of[nodes[i].value] = &nodes[i];
    }
    if (count < 2)
        return;

    BitWriter bits{out};
    for (unsigned char c : body) {
        const HuffmanNode *leaf = leaf_of[c];
        if (leaf->code_length <= 32) {
            for (uint32_t k = 0; k < leaf->code_length; k++)
                bits.put((leaf->code >> k) & 1);
            continue;
        }
        // Too deep for the 32-bit code: take the path from the tree itself,
        // collected leaf first and written root first.
        unsigned char path[256];
        int length = 0;
        for (const HuffmanNode *p = leaf; p->parent != nullptr; p = p->parent)
            path[length++] = (unsigned char)own_bit(p);
        while (length > 0)
            bits.put(path[--length]);
    }
    bits.flush();
}

namespace
{
struct ByteReader {
    const unsigned char *data;
    size_t size;
    size_t pos;

    // The position advances even past the end, so it can exceed the size and must be clamped
    // before it is subtracted from it.
    unsigned get() { return pos < size ? data[pos++] : (pos++, 0u); }
    uint32_t get_u32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++)
            v |= uint32_t(get()) << (8 * i);
        return v;
    }
};
} // namespace

bool unpack_huffman(const char *data, size_t size, std::string &body)
{
    ByteReader in{reinterpret_cast<const unsigned char *>(data), size, 0};
    if (size < 4 || in.get_u32() != HUFFMAN_MAGIC)
        return false;
    uint32_t length = in.get_u32();
    // The count is 1 to 256, so the entries can't overrun the leaves.
    int entries = int(in.get()) + 1;

    HuffmanNode nodes[HUFFMAN_NODE_COUNT];
    std::memset(nodes, 0, sizeof(nodes));
    for (int i = 0; i < entries; i++) {
        nodes[i].frequency = in.get_u32();
        nodes[i].value = uint8_t(in.get());
    }
    // May count fewer symbols than entries, since it stops at a zero frequency; the code bits
    // still start behind all the entries read.
    int count = get_huffman_tree(nodes, false);
    HuffmanNode *root = &nodes[0];
    while (root->parent != nullptr)
        root = root->parent;

    // The length field is not trusted: the body cannot be longer than its
    // symbols' frequencies add up to, and with two or more symbols each byte
    // takes at least one of the code bits present. A single symbol takes no
    // bits at all, so the file itself, which sets that frequency, bounds
    // nothing: such a body is one byte repeated, never INI content, and is
    // cut to a run of HUFFMAN_RUN_LIMIT bytes.
    uint64_t limit = 0;
    // Summed in 64 bits because 256 frequencies of 32 bits can exceed a 32-bit total.
    for (int i = 0; i < count; i++)
        limit += nodes[i].frequency;
    size_t code_start = std::min(in.pos, size);
    // Three remaining bytes, for example, allow at most 24 symbols.
    if (count >= 2)
        limit = std::min<uint64_t>(limit, uint64_t(size - code_start) * 8);
    else
        limit = std::min<uint64_t>(limit, HUFFMAN_RUN_LIMIT);
    if (length > limit) {
        quillog_line("Huffman data too short for its length ", length, ", reading ",
                     limit, " bytes");
        length = uint32_t(limit);
    }

    body.assign(length, '\0');
    if (root->child0 == nullptr) {
        std::memset(&body[0], root->value, length);
        return true;
    }
    in.pos = code_start;
    unsigned current = 0;
    int left = 0;
    for (uint32_t i = 0; i < length; i++) {
        const HuffmanNode *node = root;
        // An internal node has both children, so testing child0 is enough to recognise a leaf.
        while (node->child0 != nullptr) {
            if (left == 0) {
                current = in.get();
                left = 8;
            }
            node = (current & 1) ? node->child1 : node->child0;
            current >>= 1;
            left--;
        }
        body[i] = char(node->value);
    }
    return true;
}

void encrypt_ini_data(std::string &body, const std::string &key)
{
    // Also keeps the modulo by the key size below from dividing by zero.
    if (key.empty())
        return;
    unsigned char s[256];
    for (int i = 0; i < 256; i++)
        s[i] = (unsigned char)i;
    size_t key_size = key.size();
    unsigned j = 0;
    // Mixes the key into the table, repeating a short key; bytes of a key beyond the first 256
    // have no effect.
    for (int i = 0; i < 256; i++) {
        j = (j + s[i] + (unsigned char)key[size_t(i) % key_size]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    unsigned i = 0;
    j = 0;
    for (char &c : body) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        // The table starts afresh from the key on each call, so a second pass with the same key
        // yields the same stream and the XOR restores the text.
        c = char((unsigned char)c ^ s[(s[i] + s[j]) & 0xFF]);
    }
}
