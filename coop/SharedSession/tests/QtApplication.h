// The one Qt application object that the tests' event loops need.
#pragma once

#include <QCoreApplication>

namespace sstest {

inline void EnsureApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "SharedSessionTests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

}  // namespace sstest
