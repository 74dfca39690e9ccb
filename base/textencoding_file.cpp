// The file side of the text-encoding module, kept apart so the conversions
// and digests link without the platform file layer.
#include "platform.h"
#include "textencoding.h"

#include <string>

static void put_u32(std::string &out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out += char((v >> (8 * i)) & 0xFF);
}

void save_bitarray(const std::string &path, const BitArray &bits, int width, int height)
{
    std::string data;
    put_u32(data, uint32_t(width));
    put_u32(data, uint32_t(height));
    if (width > 0 && height > 0) {
        size_t count = size_t(width) * size_t(height);
        data.reserve(8 + count);
        size_t available = bits.size();
        for (size_t n = 0; n < count; n++)
            data += (n < available && bits.get(n)) ? char(255) : char(0);
    }
    BaseFile fp(path.c_str(), "wb");
    if (!fp.is_open())
        return;
    fp.write(data.data(), data.size());
    fp.close();
}
