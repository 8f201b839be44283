// The standard way locked views follow each other: the scale and the canvas
// shift of the source view are copied to every other view of the tab.
#pragma once

#include <qvl/ObjectImpl.h>
#include <vk/client/IDataViewsGUI.h>

class CStandartLockSynchronizer : public vk::ILockViewSynchronizer, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CStandartLockSynchronizer)
    int QueryInterface(const char* id, void** out) override;

    int Synchronize(qvl::IObject* source, vk::IViewTab* tab) override;
};
