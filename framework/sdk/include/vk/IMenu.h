// Context menus that objects offer to the panels that show them, and the
// items of such menus.
#pragma once

#include <qvl/interfaces/ICollection.h>

namespace vk {

struct IMenu : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IMenu/1.0")
    virtual int GetSubMenus(qvl::ICollection** out) = 0;
    // Each item an IMenuItem, shown in collection order.
    virtual int GetItems(qvl::ICollection** out) = 0;
    virtual int SetName(const char* name) = 0;
    virtual int GetName(qvl::IString** out) = 0;
    virtual int SetText(const char* text) = 0;
    virtual int GetText(qvl::IString** out) = 0;

protected:
    ~IMenu() = default;
};

struct IMenuItem : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IMenuItem/1.0")
    virtual int SetName(const char* name) = 0;
    virtual int GetName(qvl::IString** out) = 0;
    virtual int SetText(const char* text) = 0;
    virtual int GetText(qvl::IString** out) = 0;
    virtual int SetCommand(qvl::IObject* command) = 0;
    virtual int GetCommand(qvl::IObject** out) = 0;

protected:
    ~IMenuItem() = default;
};

}  // namespace vk
