// The progress and cancellation channel that callers hand to the analyses.
// The analysis only ever holds it weakly and never owns it.
#pragma once

#include <qvl/interfaces/IObject.h>

struct IProgressBar : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IProgressBar/1.0")
    virtual void SetText(const char* text) = 0;
    virtual void SetMaximumProgress(int maximum) = 0;
    // 0 to 100 in the analysis.
    virtual void SetProgress(int value) = 0;
    virtual bool IsCanceled() = 0;
    virtual int GetProgress() = 0;

protected:
    ~IProgressBar() = default;
};
