// The one Qt application object that the tests' event loops and the
// uploader's progress dialog need (run under xvfb-run).
#pragma once

#include <QApplication>

namespace sstest {

inline void EnsureApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "SharedSessionTests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

}  // namespace sstest
