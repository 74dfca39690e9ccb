#include "quillog.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

TEST(Quillog, WritesEachOverloadAsTheRuntimeExpects)
{
    LogCapture cap;
    _quillog::log(true);
    _quillog::log(false);
    _quillog::log((unsigned char)65);
    _quillog::log((signed char)66);
    _quillog::log('C');
    _quillog::log(std::string(" s "));
    _quillog::log("t ");
    _quillog::log((const unsigned char *)"u ");
    _quillog::log((short)-3);
    _quillog::log(' ');
    _quillog::log(4000000000u);
    _quillog::log(' ');
    _quillog::log(-9000000000LL);
    _quillog::log(' ');
    _quillog::log(1.0 / 3.0);
    _quillog::log(' ');
    _quillog::log(2.5f);
    _quillog::log(' ');
    _quillog::log(1e20);
    _quillog::log('\n');
    EXPECT_EQ(cap.text(), "10ABC s t u -3 4000000000 -9000000000 0.333333 2.5 1e+20\n");
}

TEST(Quillog, LineHelperEndsTheLine)
{
    LogCapture cap;
    quillog_line("Setting frame: ", 0);
    EXPECT_EQ(cap.text(), "Setting frame: 0\n");
}
