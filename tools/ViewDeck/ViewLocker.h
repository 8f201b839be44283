// The lock object of one view tab, kept in the tab's user data: it follows
// the tab's active view and, while the tab is locked, has the synchroniser
// bring the other views in line whenever the active view's scale or canvas
// shift changes or another view becomes active.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/interfaces/IVariant.h>
#include <vk/IViewTab.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewsGUI.h>

#include <string>

class CViewLocker : public qvl::IObject, public qvl::ObjectImpl {
public:
    static constexpr const char* kClassId = "com.velquor.vk.internal.CViewLocker/1.0";
    // The user-data keys of the lock flag and of the lock object.
    static const std::string& LockStateKey();
    static const std::string& LockerKey();

    explicit CViewLocker(vk::IViewTab* tab);
    ~CViewLocker();

    QVL_IMPLEMENT_OBJECT(CViewLocker)
    int QueryInterface(const char* id, void** out) override;

    // The flag in the tab's user data; the variant comes from the plug-in's
    // "VariantFactory" import.
    static int SetLockState(vk::IViewTab* tab, bool locked);
    static int GetLockState(vk::IViewTab* tab, bool* out);

    // Stores the flag and brings the views in step; 0 whatever these return.
    int ChangeLockState(vk::IViewTab* tab, bool locked);
    // Null restores the standard synchroniser.
    int SetSynchronizer(vk::ILockViewSynchronizer* synchronizer);
    // Runs the synchroniser from the tab's active view when the tab is locked.
    int Synchronize();

    vk::ILockViewSynchronizer* Synchronizer() const { return m_synchronizer.Get(); }

private:
    int AttachView(vk::IDataView2* view);
    void OnViewActivated(qvl::NotifyData& data);
    void OnActiveViewChanged(qvl::NotifyData& data);

    qvl::NotifyWeakRef<vk::IViewTab> m_tab;
    qvl::NotifyWeakRef<vk::IDataView2> m_activeView;
    qvl::Ref<vk::ILockViewSynchronizer> m_synchronizer;
};
