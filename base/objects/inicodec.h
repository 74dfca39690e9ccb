// The packed (Huffman) and enciphered (RC4) forms of an INI file body.
//
// Packed layout, little-endian: magic 0xE482B83C; body length (u32); number
// of symbol entries minus 1 (u8; 255 also for an empty body, which has no
// entries); per entry frequency (u32) and byte value (u8), in the order the
// tree is built from; then the code bits of the body, symbol after symbol,
// each byte filled from its least significant bit, the last one zero-padded.
#ifndef QUILLRUN_INICODEC_H
#define QUILLRUN_INICODEC_H

#include <cstddef>
#include <cstdint>
#include <string>

const uint32_t HUFFMAN_MAGIC = 0xE482B83C;
// Leaves 0 to 255, then the internal nodes.
const int HUFFMAN_NODE_COUNT = 512;
// The longest body a packed file of one symbol unpacks to: that form carries
// no code bits, so only this bounds it.
const uint32_t HUFFMAN_RUN_LIMIT = 65536;

struct HuffmanNode {
    uint32_t frequency;
    uint8_t value;
    // Choice at the root in the least significant bit. Only the low 32 bits
    // of a longer code are kept; code_length is always the full length.
    uint32_t code;
    uint32_t code_length;
    HuffmanNode *parent;
    HuffmanNode *child0;
    HuffmanNode *child1;
};

// Descending frequency; ascending byte value.
bool frequency_compare(const HuffmanNode &a, const HuffmanNode &b);
bool char_value_compare(const HuffmanNode &a, const HuffmanNode &b);

// Builds the code tree over the leaves nodes[0..255] (frequencies
// non-increasing; the symbols end at the first zero frequency) in a table of
// HUFFMAN_NODE_COUNT nodes, and with assign_codes fills each symbol's code.
// Returns the number of symbols. Fewer than 2 symbols build no tree: a single
// symbol is its own root with a code of length 0.
int get_huffman_tree(HuffmanNode *nodes, bool assign_codes);

// The packed form of body, replacing out.
void pack_huffman(const std::string &body, std::string &out);
// Unpacks data into body (replaced). False when the data does not begin with
// the magic. Reads past the end give zeros; a length field larger than the
// data can produce is cut down to what it can.
bool unpack_huffman(const char *data, size_t size, std::string &body);

// The same over files; both log "Could not open Huffman file " + path and
// fail when the file cannot be opened or written. The packed file is written
// beside the path and renamed over it (File::replace_file), so a failed
// write keeps the old file.
bool compress_huffman(const std::string &body, const std::string &path);
bool decompress_huffman(const std::string &path, std::string &body);

// RC4 in place: enciphers and deciphers alike. An empty key leaves the body.
void encrypt_ini_data(std::string &body, const std::string &key);

#endif
