// The progress and cancellation channel that a caller hands to a long
// analysis. The analysis only reports to it and asks it; the caller owns it.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace vk {

struct IProgressBar : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IProgressBar/1.0")
    virtual void SetText(const char* text) = 0;
    virtual void SetMaximumProgress(int maximum) = 0;
    virtual void SetProgress(int value) = 0;
    // True once the user has asked to stop.
    virtual bool IsCanceled() = 0;
    virtual int GetProgress() = 0;

protected:
    ~IProgressBar() = default;
};

}  // namespace vk
