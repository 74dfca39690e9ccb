// The file side of the INI codecs, kept apart so the codecs themselves link
// without the platform file layer.
#include "objects/inicodec.h"

#include "fileops.h"
#include "platform.h"
#include "quillog.h"

bool compress_huffman(const std::string &body, const std::string &path)
{
    // Written beside the file and renamed over it, so a failed write keeps
    // the old file.
    std::string packed;
    pack_huffman(body, packed);
    if (!File::replace_file(path, packed)) {
        quillog_line("Could not open Huffman file ", path);
        return false;
    }
    return true;
}

bool decompress_huffman(const std::string &path, std::string &body)
{
    BaseFile fp(path.c_str(), "rb");
    if (!fp.is_open()) {
        quillog_line("Could not open Huffman file ", path);
        return false;
    }
    std::string data;
    long size = fp.get_size();
    if (size > 0) {
        data.resize(size_t(size));
        data.resize(fp.read(&data[0], data.size()));
    }
    fp.close();
    return unpack_huffman(data.data(), data.size(), body);
}
