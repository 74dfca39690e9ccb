// The path guard: which names, put below a folder, stay inside it.
#include "pathguard.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(PathGuard, OnlyPathsThatStayBelowTheirFolderPass)
{
    struct Case {
        std::string path;
        bool inside;
    } cases[] = {
        {"t1.txt", true},
        {".txt", true},
        {"...txt", true},
        {"a/b.txt", true},
        {"a\\b.txt", true},
        {"./a", true},
        {"a..b", true},
        {"..a/b", true},
        {"", false},
        {"..", false},
        {"../x", false},
        {"a/../../x", false},
        {"a\\..\\x", false},
        {"a/..", false},
        {"/etc/passwd", false},
        {"\\x", false},
        {"a//b", false},
        {"a/", false},
        {"C:x", false},
        {"c:\\x", false},
        {"a:b", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(relative_path_stays_inside(c.path), c.inside) << c.path;
}

} // namespace
