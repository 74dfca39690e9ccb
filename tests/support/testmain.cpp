// What the main of every test binary runs: gtest's, plus the hooks that let
// a binary run all its tests in one process and the record of skipped tests
// that tools/run-tests.sh prints. The mains themselves are runtimemain.cpp
// and gamemain.cpp.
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

std::string &dialog_log()
{
    static std::string path;
    return path;
}

std::vector<std::string> &expected_dialogs()
{
    static std::vector<std::string> texts;
    return texts;
}

// The dialogs of a log: each begins with a "--- <program>" line.
std::vector<std::string> split_dialogs(const std::string &log)
{
    std::vector<std::string> dialogs;
    size_t p = log.rfind("--- ", 0) == 0 ? 0 : log.find("\n--- ");
    while (p != std::string::npos) {
        size_t start = log[p] == '\n' ? p + 1 : p;
        size_t next = log.find("\n--- ", start);
        dialogs.push_back(log.substr(start, next == std::string::npos ? std::string::npos
                                                                        : next + 1 - start));
        p = next;
    }
    return dialogs;
}

// Sets the dialog program and log up for the next test, also when an
// earlier test left either changed.
void prepare_dialogs()
{
    if (dialog_log().empty()) {
        const char *tmp = getenv("TMPDIR");
        dialog_log() = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                       "/wuvolo-dialogs." + std::to_string(getpid()) + ".log";
    }
    const std::string fakebin = std::string(WUVOLO_SOURCE_DIR) + "/tests/fakebin";
    const char *path = getenv("PATH");
    const std::string current = path != nullptr ? path : "";
    if (current.rfind(fakebin + ":", 0) != 0)
        setenv("PATH", (fakebin + ":" + current).c_str(), 1);
    setenv("WUVOLO_FAKE_DIALOG_LOG", dialog_log().c_str(), 1);
    int fd = open(dialog_log().c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
    expected_dialogs().clear();
}

void check_dialogs()
{
    const std::vector<std::string> shown = split_dialogs(read_whole_file(dialog_log()));
    const std::vector<std::string> &expected = expected_dialogs();
    bool ok = shown.size() == expected.size();
    for (size_t i = 0; ok && i < shown.size(); i++)
        ok = shown[i].find(expected[i]) != std::string::npos;
    if (ok)
        return;
    std::string said;
    for (const std::string &e : expected)
        said += "\n  \"" + e + "\"";
    std::string opened;
    for (const std::string &d : shown)
        opened += d;
    ADD_FAILURE() << shown.size() << " dialog(s) opened where the test announced "
                  << expected.size() << ":" << said << "\nopened:\n"
                  << opened;
}

class HarnessListener : public ::testing::EmptyTestEventListener
{
    std::string skip_reason;

    void OnTestStart(const ::testing::TestInfo &) override
    {
        skip_reason.clear();
        prepare_dialogs();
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
        // Still inside the test: a failure here is the test's.
        check_dialogs();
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

// Under tools/run-tests.sh a test that opens windows is handed an X display
// of its own: the CTest resource "displays", whose id is the display number.
// Elsewhere the test keeps the DISPLAY it was started with.
void take_handed_display()
{
    const char *count = getenv("CTEST_RESOURCE_GROUP_COUNT");
    if (count == nullptr)
        return;
    const int groups = atoi(count);
    for (int i = 0; i < groups; i++) {
        const std::string group = "CTEST_RESOURCE_GROUP_" + std::to_string(i);
        const char *type = getenv(group.c_str());
        if (type == nullptr || std::string(type) != "displays")
            continue;
        const char *given = getenv((group + "_DISPLAYS").c_str());
        const std::string value = given != nullptr ? given : "";
        const size_t id = value.find("id:");
        if (id == std::string::npos)
            continue;
        const size_t end = value.find(',', id);
        const std::string number = value.substr(id + 3, end == std::string::npos
                                                             ? std::string::npos
                                                             : end - id - 3);
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return;
    }
}

// Test processes run side by side under tools/run-tests.sh, and the game
// keeps its settings and saves in the user data folder: each process gets
// a data folder of its own inside the run's (WUVOLO_SEPARATE_DATA set).
void take_own_data_folder()
{
    const char *separate = getenv("WUVOLO_SEPARATE_DATA");
    const char *xdg = getenv("XDG_DATA_HOME");
    if (separate == nullptr || *separate == '\0' || xdg == nullptr || *xdg == '\0')
        return;
    std::string folder = std::string(xdg) + "/process.XXXXXX";
    if (mkdtemp(&folder[0]) != nullptr)
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
}

} // namespace

void expect_dialog(const std::string &text)
{
    expected_dialogs().push_back(text);
}

std::string dialog_log_path()
{
    return dialog_log();
}

int dialogs_shown()
{
    return int(split_dialogs(read_whole_file(dialog_log())).size());
}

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

int run_tests(int argc, char **argv)
{
    take_handed_display();
    take_own_data_folder();
    ::testing::InitGoogleTest(&argc, argv);
    // After the printer: gtest calls the end of a test in reverse order, so
    // the dialog check runs before the printer reports the test.
    ::testing::UnitTest::GetInstance()->listeners().Append(new HarnessListener);
    const int status = RUN_ALL_TESTS();
    if (!dialog_log().empty())
        unlink(dialog_log().c_str());
    return status;
}
