#include "StandartLockSynchronizer.h"

#include <qvl/helpers/Ref.h>
#include <vk/IViewTab.h>
#include <vk/client/IDataView.h>

namespace {
// The source its check lines name, as the readers of those lines know it.
const char* const kFile = "Src/CStandartLockSynchronization";
}  // namespace

int CStandartLockSynchronizer::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::ILockViewSynchronizer>(vk::ILockViewSynchronizer::IID(), this),
                                qvl::QueryPart<vk::ILockViewSynchronizer>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::ILockViewSynchronizer>(qvl::IObjectBase::IID(), this)});
}

int CStandartLockSynchronizer::Synchronize(qvl::IObject* source, vk::IViewTab* tab)
{
    qvl::Ref<vk::IDataView2> from = qvl::QueryRef<vk::IDataView2>(source);
    QVL_RETURN_EPOINTER_IF_NULL_AT(from, kFile, __LINE__);
    qvl::Ref<vk::IViewTab> holder(tab);
    QVL_RETURN_EPOINTER_IF_NULL_AT(holder, kFile, __LINE__);

    // Both values always travel together; a failed read copies the presets.
    float scale = 0.0f;
    float shift[2] = {0.0f, 0.0f};
    from->GetScale(&scale);
    from->GetCanvasShift(shift);

    for (int i = 0; i < holder->GetViewsCount(); ++i) {
        qvl::Ref<qvl::IObject> item;
        holder->GetView(i, item.OutParam());
        // The source is the very object the tab hands out as its view.
        if (!item || item.Get() == source)
            continue;
        qvl::Ref<vk::IDataView3> view = qvl::QueryRef<vk::IDataView3>(item.Get());
        if (!view)
            continue;
        view->SetScale(scale);
        view->SetCanvasShift(shift);
    }
    return qvl::STATUS_OK;
}
