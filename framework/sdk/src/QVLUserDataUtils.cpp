#include <qvl/utils/QVLUserDataUtils.h>

#include <qvl/interfaces/IString.h>

using namespace qvl;

int CopyUserData(IObject* source, IObject* target)
{
    Ref<IUserDataContainer> from = QueryRef<IUserDataContainer>(source);
    Ref<IUserDataContainer> to = QueryRef<IUserDataContainer>(target);
    QVL_RETURN_FAIL_IF(!from || !to);
    if (from.Get() == to.Get())
        return STATUS_OK;  // clearing the target would empty the source
    QVL_FORWARD_FAILURE(to->ClearUserData());
    Ref<IUserDataIterator> entry;
    QVL_FORWARD_FAILURE(from->GetUserDataIterator(entry.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(entry);
    for (; !entry->IsEnd(); entry->Next()) {
        Ref<IObject> value;
        QVL_FORWARD_FAILURE(entry->GetValue(value.OutParam()));
        Ref<ICloneable> cloneable = QueryRef<ICloneable>(value.Get());
        if (!cloneable)
            continue;
        Ref<IObject> copy;
        QVL_FORWARD_FAILURE(cloneable->Clone(copy.OutParam()));
        QVL_RETURN_EPOINTER_IF_NULL(copy);
        QVL_FORWARD_FAILURE(to->SetUserData(entry->GetKey(), copy.Get()));
    }
    return STATUS_OK;
}
