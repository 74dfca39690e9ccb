// The main of every test binary: gtest's, plus the hooks that let a binary
// run all its tests in one process and the record of skipped tests that
// tools/run-tests.sh prints.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<TestHook> &start_hooks()
{
    static std::vector<TestHook> hooks;
    return hooks;
}

std::vector<TestHook> &end_hooks()
{
    static std::vector<TestHook> hooks;
    return hooks;
}

class HarnessListener : public ::testing::EmptyTestEventListener
{
    std::string skip_reason;

    void OnTestStart(const ::testing::TestInfo &) override
    {
        skip_reason.clear();
        for (TestHook hook : start_hooks())
            hook();
    }
    void OnTestPartResult(const ::testing::TestPartResult &result) override
    {
        if (result.skipped() && skip_reason.empty())
            skip_reason = result.message();
    }
    void OnTestEnd(const ::testing::TestInfo &info) override
    {
        for (TestHook hook : end_hooks())
            hook();
        if (info.result()->Skipped())
            record_skip(std::string(info.test_suite_name()) + "." + info.name());
    }
    // One line per skip, appended, so parallel test processes can share
    // the file.
    void record_skip(const std::string &name)
    {
        const char *path = getenv("WUVOLO_SKIP_LOG");
        if (path == nullptr || *path == '\0')
            return;
        std::string reason = skip_reason.empty() ? "no reason given" : skip_reason;
        for (char &c : reason)
            if (c == '\n' || c == '\t')
                c = ' ';
        std::string line = name + "\t" + reason + "\n";
        int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        ssize_t n = write(fd, line.data(), line.size());
        (void)n;
        close(fd);
    }
};

} // namespace

void add_test_start_hook(TestHook hook)
{
    start_hooks().push_back(hook);
}

void add_test_end_hook(TestHook hook)
{
    end_hooks().push_back(hook);
}

bool missing_prerequisite_fails()
{
    const char *v = getenv("WUVOLO_MISSING_FAILS");
    return v != nullptr && *v != '\0' && std::string(v) != "0";
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new HarnessListener);
    return RUN_ALL_TESTS();
}
