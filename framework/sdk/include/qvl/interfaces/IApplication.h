// The application object that the launcher runs.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace qvl {

struct IApplication : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IApplication/1.0")
    // Runs the application on the calling thread; returns when it ends.
    virtual bool Run(int argc, char** argv) = 0;

protected:
    ~IApplication() = default;
};

}  // namespace qvl
