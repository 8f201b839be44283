/*
 * Keeps the views of a locked tab in line with its active view. Activating a view runs AttachView,
 * which subscribes to that view and synchronizes once; its later scale and shift changes reach
 * Synchronize through OnActiveViewChanged. Synchronize reads the lock flag from the tab's user
 * data at each run, so a flag stored by the static SetLockState counts from the next run on.
 */
#include "ViewLocker.h"

#include "StandartLockSynchronizer.h"
#include "ViewDeckImports.h"

#include <qvl/interfaces/IUserDataContainer.h>
#include <qvl/interfaces/IVariant.h>

namespace {

// The source its check lines name, as the readers of those lines know it.
const char* const kFile = "Src/CViewLocker";
const char* const kPluginId = "com.velquor.vk.CDataViewPlugin/1.0";

qvl::Ref<qvl::IUserDataContainer> UserDataOf(vk::IViewTab* tab) { return qvl::QueryRef<qvl::IUserDataContainer>(tab); }

}  // namespace

// The separators of the two keys differ, and both are part of the key: data stored under one
// spelling is not found under another.
const std::string& CViewLocker::LockStateKey()
{
    static const std::string key = std::string(kPluginId) + "\\LockState";
    return key;
}

const std::string& CViewLocker::LockerKey()
{
    static const std::string key = std::string(kPluginId) + "/locker";
    return key;
}

CViewLocker::CViewLocker(vk::IViewTab* tab) : m_synchronizer(new CStandartLockSynchronizer)
{
    m_tab = tab;
    if (tab == nullptr)
        return;
    // Direct: the locker moves to the new view inside the tab's own call.
    m_tab.Connect<vk::IViewTab>(&vk::IViewTab::ViewActivated, this, &CViewLocker::OnViewActivated,
                                qvl::DELIVERY_DIRECT);
    // The view that is already active was activated before the subscription, so it is attached
    // here.
    qvl::Ref<qvl::IObject> active;
    tab->GetActiveView(active.OutParam());
    if (qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(active.Get()))
        AttachView(view.Get());
}

CViewLocker::~CViewLocker()
{
    m_activeView = nullptr;
    m_tab = nullptr;
}

int CViewLocker::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<qvl::IObject>(kClassId, this), qvl::QueryPart<qvl::IObject>(qvl::IObject::IID(), this),
         qvl::QueryPart<qvl::IObject>(qvl::IObjectBase::IID(), this)});
}

int CViewLocker::SetLockState(vk::IViewTab* tab, bool locked)
{
    QVL_CHECK_PRECOND_AT(tab != nullptr, kFile, __LINE__);
    qvl::Ref<qvl::IUserDataContainer> data = UserDataOf(tab);
    qvl::Ref<qvl::IVariantFactory> variants = viewdeck::Variants();
    // Success does not tell that the flag was stored: without user data or a variant factory the
    // call changes nothing.
    if (!data || !variants)
        return qvl::STATUS_OK;
    qvl::Ref<qvl::IVariant> flag;
    variants->CreateBool(locked, flag.OutParam());
    data->SetUserData(LockStateKey().c_str(), flag.Get());
    return qvl::STATUS_OK;
}

int CViewLocker::GetLockState(vk::IViewTab* tab, bool* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr && tab != nullptr, kFile, __LINE__);
    *out = false;
    qvl::Ref<qvl::IUserDataContainer> data = UserDataOf(tab);
    if (!data)
        return qvl::STATUS_OK;
    // A missing flag, or one that does not read as a bool, counts as unlocked, so a tab that was
    // never locked needs no entry.
    qvl::Ref<qvl::IVariant> flag = data->GetUserDataRef<qvl::IVariant>(LockStateKey().c_str());
    bool value = false;
    if (flag && flag->GetBool(&value) >= 0)
        *out = value;
    return qvl::STATUS_OK;
}

int CViewLocker::ChangeLockState(vk::IViewTab* tab, bool locked)
{
    // Stored first, because Synchronize reads the flag back from user data.
    SetLockState(tab, locked);
    Synchronize();
    return qvl::STATUS_OK;
}

// The new synchronizer is used from the next Synchronize on; the views are not brought in line
// here. m_synchronizer is never left null.
int CViewLocker::SetSynchronizer(vk::ILockViewSynchronizer* synchronizer)
{
    if (synchronizer != nullptr)
        m_synchronizer = synchronizer;
    else
        m_synchronizer = new CStandartLockSynchronizer;
    return qvl::STATUS_OK;
}

int CViewLocker::Synchronize()
{
    qvl::Ref<vk::IViewTab> tab = m_tab.Lock();
    if (!tab)
        return qvl::STATUS_OK;
    bool locked = false;
    GetLockState(tab.Get(), &locked);
    if (!locked)
        return qvl::STATUS_OK;
    qvl::Ref<qvl::IObject> active;
    tab->GetActiveView(active.OutParam());
    QVL_RETURN_EPOINTER_IF_NULL_AT(active, kFile, __LINE__);
    QVL_CHECK_PRECOND_AT(m_synchronizer, kFile, __LINE__);
    QVL_FORWARD_FAILURE_AT(m_synchronizer->Synchronize(active.Get(), tab.Get()), kFile, __LINE__);
    return qvl::STATUS_OK;
}

int CViewLocker::AttachView(vk::IDataView2* view)
{
    // The old view is let go even if the new one is null or no IDataView2; the locker then follows
    // no view until the next activation.
    m_activeView = nullptr;
    if (view == nullptr)
        return qvl::STATUS_OK;
    m_activeView = view;
    // Through the message loop: one gesture on the active view is spread
    // after its own handling has returned.
    m_activeView.Connect<vk::IDataView2>(&vk::IDataView2::ScaleChanged, this, &CViewLocker::OnActiveViewChanged,
                                         qvl::DELIVERY_OWNER_THREAD);
    m_activeView.Connect<vk::IDataView2>(&vk::IDataView2::CanvasShiftChanged, this, &CViewLocker::OnActiveViewChanged,
                                         qvl::DELIVERY_OWNER_THREAD);
    // The newly attached view becomes the source at once, without waiting for its first change.
    Synchronize();
    return qvl::STATUS_OK;
}

void CViewLocker::OnViewActivated(qvl::NotifyData& data)
{
    AttachView(qvl::QueryRef<vk::IDataView2>(data.argument).Get());
}

void CViewLocker::OnActiveViewChanged(qvl::NotifyData&) { Synchronize(); }
