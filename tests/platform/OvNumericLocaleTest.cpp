// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <langinfo.h>
#include <stdexcept>
#include <string>
#include <thread>

#include "OvCommaLocale.h"
#include "OvNumericLocale.h"
#include "OvTestFolder.h"

namespace {

// 1.5 as printf writes it in the calling thread's locale.
std::string OneAndAHalf()
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    return text;
}

// What strtod makes of "2.5" in the calling thread's locale: 2.5 only where
// the point is the decimal separator.
double ReadTwoPointFive()
{
    return std::strtod("2.5", nullptr);
}

locale_t CurrentLocale()
{
    return uselocale(static_cast<locale_t>(0));
}

class OvNumericLocaleGuardInCommaLocale : public testing::Test
{
protected:
    void SetUp() override
    {
        comma = MakeCommaLocale(folder);
        if (comma == static_cast<locale_t>(0))
            GTEST_SKIP() << "no German locale can be built here (localedef or its sources are missing)";
        ASSERT_EQ(OneAndAHalf(), "1.5"); // the test starts in the "C" locale
    }
    void TearDown() override
    {
        if (comma != static_cast<locale_t>(0))
            freelocale(comma);
    }

    OvTestFolder folder;
    locale_t comma = static_cast<locale_t>(0);
};

// A thread that follows the process's locale does so again afterwards.
TEST(OvNumericLocaleGuard, GivesBackTheGlobalLocale)
{
    ASSERT_EQ(CurrentLocale(), LC_GLOBAL_LOCALE);
    {
        OvNumericLocaleGuard guard;
        EXPECT_NE(CurrentLocale(), LC_GLOBAL_LOCALE);
        EXPECT_EQ(OneAndAHalf(), "1.5");
    }
    EXPECT_EQ(CurrentLocale(), LC_GLOBAL_LOCALE);
}

// In a thread set to a decimal-comma locale, numbers are written and read with
// a point while the guard lives, the locale's other categories stay, and the
// thread's own locale object comes back on every way out.
TEST_F(OvNumericLocaleGuardInCommaLocale, PointInsideAndTheThreadsLocaleAfter)
{
    const locale_t before = uselocale(comma);
    ASSERT_EQ(OneAndAHalf(), "1,5");
    const std::string sunday = nl_langinfo(DAY_1);
    ASSERT_NE(sunday, "Sunday");
    {
        OvNumericLocaleGuard guard;
        EXPECT_EQ(OneAndAHalf(), "1.5");
        EXPECT_EQ(ReadTwoPointFive(), 2.5);
        EXPECT_STREQ(nl_langinfo(RADIXCHAR), ".");
        EXPECT_EQ(nl_langinfo(DAY_1), sunday); // only the numbers change
        {
            OvNumericLocaleGuard inner;
            EXPECT_EQ(OneAndAHalf(), "1.5");
        }
        EXPECT_EQ(OneAndAHalf(), "1.5"); // the inner guard gave back the outer one's
    }
    EXPECT_EQ(CurrentLocale(), comma);
    EXPECT_EQ(OneAndAHalf(), "1,5");

    try {
        OvNumericLocaleGuard guard;
        throw std::runtime_error("parse failed");
    } catch (const std::runtime_error&) {
        EXPECT_EQ(CurrentLocale(), comma);
    }
    EXPECT_EQ(OneAndAHalf(), "1,5");
    uselocale(before);
}

// A guard on one thread leaves another thread's decimal comma alone, while
// both run: each step waits for the other thread's previous one.
TEST_F(OvNumericLocaleGuardInCommaLocale, OtherThreadsKeepTheirLocale)
{
    std::promise<void> workerGuarded, mainLooked, workerDone;
    std::string workerInside, workerAfter;
    std::thread worker([&] {
        uselocale(comma);
        {
            OvNumericLocaleGuard guard;
            workerInside = OneAndAHalf();
            workerGuarded.set_value();
            mainLooked.get_future().wait();
        }
        workerAfter = OneAndAHalf();
        workerDone.set_value();
    });
    const locale_t before = uselocale(comma);
    workerGuarded.get_future().wait();
    EXPECT_EQ(OneAndAHalf(), "1,5"); // the worker's guard is on
    {
        OvNumericLocaleGuard guard;
        mainLooked.set_value();
        workerDone.get_future().wait();
        EXPECT_EQ(OneAndAHalf(), "1.5");
    }
    worker.join();
    EXPECT_EQ(workerInside, "1.5");
    EXPECT_EQ(workerAfter, "1,5"); // this thread's guard is on
    EXPECT_EQ(OneAndAHalf(), "1,5");
    uselocale(before);
}

} // namespace
