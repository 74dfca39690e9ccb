// The scratch files through which the fuzz entries hand bytes to readers
// that take a path.
#include "fuzzreaders.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <unistd.h>

namespace
{

// The folder is made on the first request and emptied and removed when the static instance is
// destroyed at exit.
class ScratchFolder
{
public:
    ~ScratchFolder()
    {
        // Files go first, since rmdir only removes an empty folder.
        for (const std::string &name : names)
            std::remove(name.c_str());
        if (!path.empty())
            rmdir(path.c_str());
    }
    const std::string &folder()
    {
        if (path.empty()) {
            const char *tmp = std::getenv("TMPDIR");
            std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") +
                                  "/wuvolo-fuzz.XXXXXX";
            // mkdtemp replaces the X's in place, so pattern then holds the real path.
            if (mkdtemp(&pattern[0]) == nullptr)
                std::abort();
            path = pattern;
        }
        return path;
    }
    // Full paths; a name rewritten for many inputs stays one entry.
    std::set<std::string> names;

private:
    std::string path;
};

ScratchFolder scratch;

} // namespace

std::string fuzz_file(const char *name, const uint8_t *data, size_t size)
{
    const std::string path = scratch.folder() + "/" + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    // fclose counts too: buffered bytes may fail to reach the disk only there.
    if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size) ||
        std::fclose(f) != 0)
        std::abort();
    scratch.names.insert(path);
    return path;
}
