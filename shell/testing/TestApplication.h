// The one QApplication of the in-process tests, made on first use with the
// user's settings, cache, data and temporary folders moved into the
// test's own folder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <filesystem>
#include <string>

inline QApplication* TestApplication()
{
    static QApplication* app = [] {
        const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "shellframe-unit";
        std::filesystem::create_directories(root / "config");
        std::filesystem::create_directories(root / "tmp");
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("TMPDIR", (root / "tmp").c_str(), 1);
        static int argc = 1;
        static char name[] = "ShellFrameTests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return app;
}

// Runs the event loop until `done` holds or `ms` have passed; the default
// bound only ends a wait that would never end, even on a busy machine.
template <class F>
bool ProcessUntil(F&& done, int ms = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}
