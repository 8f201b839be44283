// Qt's pool, its threads started with the program, does the work that Qt
// hands it where no thread can be made any more: a picture converted on the
// window's thread, which Qt cuts into parts for the pool, converts.
#include "PoolThreads.h"

#include <TimeScale.h>

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// Whether the picture converts once no thread can start: no stack of the
// size that new threads take fits in any address space. A hang ends it.
bool ConvertsWhereNoThreadCanBeMade()
{
    ::alarm(unsigned(60 * qvltest::TimeScale()));
    StartPoolThreads();
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    pthread_attr_setstacksize(&huge, size_t(1) << 52);
    if (pthread_setattr_default_np(&huge) != 0)
        return false;
    try {
        std::thread([] {}).join();
        return false;
    } catch (const std::system_error&) {
        // No thread starts now, Qt's as little.
    }
    QImage picture(2000, 2000, QImage::Format_ARGB32);
    picture.fill(0x80402010u);
    const QImage converted = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return converted.pixel(1999, 1999) == 0x80201008u;
}

// In a process of its own, which has run no work in the pool before.
TEST(PoolThreads, WorkIsDoneWhereNoThreadCanBeMade)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(ConvertsWhereNoThreadCanBeMade() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
