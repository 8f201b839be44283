#include "StandartLockSynchronizer.h"

#include <qvl/helpers/Ref.h>
#include <vk/IViewTab.h>
#include <vk/client/IDataView.h>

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
    QVL_RETURN_EPOINTER_IF_NULL(from);
    qvl::Ref<vk::IViewTab> holder(tab);
    QVL_RETURN_EPOINTER_IF_NULL(holder);

    // Both values always travel together; a failed read copies the presets.
    float scale = 0.0f;
    float shift[2] = {0.0f, 0.0f};
    from->GetScale(&scale);
    from->GetCanvasShift(shift);

    qvl::Ref<qvl::IObject> sourceObject = qvl::QueryRef<qvl::IObject>(from.Get());
    for (int i = 0; i < holder->GetViewsCount(); ++i) {
        qvl::Ref<qvl::IObject> item;
        holder->GetView(i, item.OutParam());
        if (!item)
            continue;
        qvl::Ref<vk::IDataView3> view = qvl::QueryRef<vk::IDataView3>(item.Get());
        if (!view || qvl::QueryRef<qvl::IObject>(view.Get()).Get() == sourceObject.Get())
            continue;
        view->SetScale(scale);
        view->SetCanvasShift(shift);
    }
    return qvl::STATUS_OK;
}
