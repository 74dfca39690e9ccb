#include "benchfolders.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A benchmark that cannot have a folder of its own must not fall back on
// the user's: the run ends.
[[noreturn]] void fail(const char *what, const std::string &path)
{
    std::perror((std::string(what) + " " + path).c_str());
    std::abort();
}

struct RunFolder {
    std::string path;

    RunFolder()
    {
        const char *base = std::getenv("TMPDIR");
        path = std::string(base && *base ? base : "/tmp") + "/wuvolo-bench.XXXXXX";
        if (mkdtemp(&path[0]) == nullptr)
            fail("mkdtemp", path);
        const std::string data = path + "/data";
        if (mkdir(data.c_str(), 0700) != 0)
            fail("mkdir", data);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
    }
    ~RunFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

// Made before the constructors of default priority, of this program and its
// libraries, so none of them can read XDG_DATA_HOME first; removed after
// their destructors.
RunFolder run __attribute__((init_priority(101)));

} // namespace

const std::string &bench_run_folder()
{
    return run.path;
}

std::string bench_data_home()
{
    return run.path + "/data";
}

BenchWorkFolder::BenchWorkFolder()
{
    dir = run.path + "/work.XXXXXX";
    std::error_code error;
    previous = std::filesystem::current_path(error).string();
    if (mkdtemp(&dir[0]) == nullptr) {
        dir.clear();
        return;
    }
    entered = !error && chdir(dir.c_str()) == 0;
}

BenchWorkFolder::~BenchWorkFolder()
{
    if (dir.empty())
        return;
    if (entered && chdir(previous.c_str()) != 0)
        std::perror(("chdir " + previous).c_str());
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}
