// The optional secondary display (contract
// "com.velquor.vk.contract.SecondaryDisplayContract/1.0"): a second screen
// that shows one data view of the application. No library of the system
// provides it; a plug-in that does says which view it shows and when it
// starts and stops showing one.
#pragma once

#include <qvl/interfaces/IConnection.h>
#include <qvl/interfaces/IObject.h>

namespace vk {

struct ISecondaryDisplay : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.ISecondaryDisplay/1.0")
    // The view shown there (as any of its interfaces), or null. Once
    // "DisplayStarted" has been raised it gives the view that is shown.
    virtual int GetDataView(qvl::IObject** out) = 0;
    // Raised when the display starts showing a view, and again when it
    // shows another one.
    virtual void DisplayStarted(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    // Raised when the display stops showing a view.
    virtual void DisplayStopped(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~ISecondaryDisplay() = default;
};

}  // namespace vk
