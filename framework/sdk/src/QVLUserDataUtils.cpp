#include <qvl/utils/QVLUserDataUtils.h>

#include <qvl/interfaces/IString.h>

namespace {
// Check lines name the unit, as they always have.
const char* const kSource = "QVLUserDataUtils";
}  // namespace

using namespace qvl;

int CopyUserData(IObject* source, IObject* target)
{
    Ref<IUserDataContainer> from = QueryRef<IUserDataContainer>(source);
    Ref<IUserDataContainer> to = QueryRef<IUserDataContainer>(target);
    QVL_RETURN_FAIL_IF_AT(!from || !to, kSource, __LINE__);
    if (from.Get() == to.Get())
        return STATUS_OK;  // clearing the target would empty the source
    QVL_FORWARD_FAILURE_AT(to->ClearUserData(), kSource, __LINE__);
    Ref<IUserDataIterator> entry;
    QVL_FORWARD_FAILURE_AT(from->GetUserDataIterator(entry.OutParam()), kSource, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(entry, kSource, __LINE__);
    for (; !entry->IsEnd(); entry->Next()) {
        Ref<IObject> value;
        QVL_FORWARD_FAILURE_AT(entry->GetValue(value.OutParam()), kSource, __LINE__);
        Ref<ICloneable> cloneable = QueryRef<ICloneable>(value.Get());
        if (!cloneable)
            continue;
        Ref<IObject> copy;
        QVL_FORWARD_FAILURE_AT(cloneable->Clone(copy.OutParam()), kSource, __LINE__);
        QVL_RETURN_EPOINTER_IF_NULL_AT(copy, kSource, __LINE__);
        QVL_FORWARD_FAILURE_AT(to->SetUserData(entry->GetKey(), copy.Get()), kSource, __LINE__);
    }
    return STATUS_OK;
}
