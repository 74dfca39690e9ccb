// Names from outside joined onto a folder: only those that stay inside it.
#include "pathguard.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(PathGuard, OnlyNamesThatStayInsideTheirRootPass)
{
    const struct {
        std::string name;
        bool ok;
    } cases[] = {
        {"a.lua", true},
        {"pack", true},
        {"my world", true},
        {"sub/a.lua", true},
        {"sub\\a.lua", true},
        {"..a", true},
        {"a..", true},
        {"...", true},
        {".", true},
        {"", false},
        {"..", false},
        {"../x", false},
        {"..\\Temp\\pack", false},
        {"a/../../b", false},
        {"a/..", false},
        {"/etc/passwd", false},
        {"\\abs", false},
        {"c:pack", false},
        {"C:\\x", false},
        {"a//b", false},
        {"a/", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(path_stays_in_root(c.name), c.ok) << "'" << c.name << "'";
}

} // namespace
