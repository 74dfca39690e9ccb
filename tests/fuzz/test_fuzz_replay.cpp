// The findings of the fuzz targets replayed through the same entries the
// fuzzer ran (fuzzreaders.h): every file of fixtures/<target>/ ends without
// a crash, under ASan and UBSan in the asan build, and every seed the
// fuzzer starts from is still taken by its reader, so the entries really
// reach the readers. Findings in pending/<target>/ wait for a fix in code
// this suite does not own: they replay only when asked for
// (--gtest_also_run_disabled_tests), to check that fix.
#include "fuzzreaders.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{

namespace fs = std::filesystem;

struct Reader
{
    const char *target;
    bool (*entry)(const uint8_t *, size_t);
};

const Reader readers[] = {
    {"font", fuzz_font}, {"png", fuzz_png}, {"ogg", fuzz_ogg},
    {"wav", fuzz_wav},   {"map", fuzz_map}, {"level", fuzz_level},
};

void PrintTo(const Reader &reader, std::ostream *out)
{
    *out << reader.target;
}

std::string whole_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool ends_with(const std::string &s, const std::string &end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Regular files under folder whose names end so, sorted; none for a missing
// folder.
std::vector<fs::path> files_under(const fs::path &folder, const std::string &ending)
{
    std::vector<fs::path> found;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return found;
    for (const auto &e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && ends_with(e.path().filename().string(), ending))
            found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
}

// The seeds seeds.tsv names for a target.
std::vector<fs::path> seeds_of(const std::string &target)
{
    std::vector<fs::path> seeds;
    std::ifstream table(std::string(FUZZ_DIR) + "/seeds.tsv");
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream row(line);
        std::string name, root, folder, ending;
        std::getline(row, name, '\t');
        std::getline(row, root, '\t');
        std::getline(row, folder, '\t');
        std::getline(row, ending, '\t');
        if (name != target)
            continue;
        const fs::path base = root == "source" ? WUVOLO_SOURCE_DIR : WUVOLO_BINARY_DIR;
        for (const fs::path &p : files_under(base / folder, ending))
            seeds.push_back(p);
    }
    return seeds;
}

bool run(const Reader &reader, const fs::path &path)
{
    const std::string bytes = whole_file(path);
    return reader.entry(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

class FuzzReplay : public ::testing::TestWithParam<Reader>
{
protected:
    LogCapture log;
};

TEST_P(FuzzReplay, SeedsAreTakenAndFindingsEndCleanly)
{
    const Reader &reader = GetParam();
    const std::vector<fs::path> seeds = seeds_of(reader.target);
    ASSERT_FALSE(seeds.empty()) << "no seeds for " << reader.target;
    for (const fs::path &seed : seeds)
        EXPECT_TRUE(run(reader, seed)) << seed << "\n" << log.text();
    for (const fs::path &finding :
         files_under(fs::path(FUZZ_DIR) / "fixtures" / reader.target, "")) {
        SCOPED_TRACE(finding.string());
        run(reader, finding);
    }
}

TEST_P(FuzzReplay, DISABLED_PendingFindingsEndCleanly)
{
    const Reader &reader = GetParam();
    for (const fs::path &finding :
         files_under(fs::path(FUZZ_DIR) / "pending" / reader.target, "")) {
        SCOPED_TRACE(finding.string());
        run(reader, finding);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzReplay, ::testing::ValuesIn(readers),
                         [](const ::testing::TestParamInfo<Reader> &info) {
                             return std::string(info.param.target);
                         });

} // namespace
