// The runtime's own decoder of LZ4 blocks, the compression of the image
// records' pixel chunks. It trusts nothing in its input: every length, offset,
// literal run and match is checked against both buffers.
#ifndef QUILLRUN_LZ4BLOCK_H
#define QUILLRUN_LZ4BLOCK_H

#include <cstddef>
#include <cstdint>

// Largest compressed chunk and largest decompressed block of a pixel chunk.
constexpr size_t LZ4_CHUNK_LIMIT = 65536;

// Decodes one block of `src_size` bytes into `dst`, which has room for
// `dst_size` bytes. Returns the number of bytes written, or -1 when the block
// is malformed, would not fit or is empty.
long lz4_decode_block(const uint8_t *src, size_t src_size, uint8_t *dst, size_t dst_size);

// Decodes an image record's pixel data: chunks of a little-endian i32 length
// and one block each, filling `dst` exactly. False when a chunk length is
// negative, above the limit or past the source, a block decodes to more than
// the limit or fails, or the blocks do not give exactly `dst_size` bytes.
// The most bytes the chunks of an image record's pixel data can decode to,
// from their lengths alone; 0 when a chunk length is bad as above. Cheap, so
// a record is checked against it before its pixels are allocated.
uint64_t lz4_chunks_capacity(const uint8_t *src, size_t src_size);

bool lz4_decode_chunks(const uint8_t *src, size_t src_size, uint8_t *dst,
                       size_t dst_size);

#endif
