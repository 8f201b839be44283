#include <qvl/utils/QVLCollectionUtils.h>

namespace {
// Check lines name the unit, as they always have.
const char* const kSource = "QVLCollectionUtils";
}  // namespace

using namespace qvl;

namespace QVLCollectionUtils {

Ref<ICollection2> CreateCollection(ICollectionFactory* factory, IObject* existing)
{
    if (Ref<ICollection2> current = QueryRef<ICollection2>(existing))
        return current;
    if (factory == nullptr)
        return Ref<ICollection2>();
    Ref<ICollection> created;
    QVL_RETURN_NULL_IF_FAILED_AT(factory->CreateCollection(created.OutParam()), kSource, __LINE__);
    return QueryRef<ICollection2>(created.Get());
}

}  // namespace QVLCollectionUtils

namespace {

// 1 found, 0 not found, -1 a read failed.
int Find(ICollection* collection, IObject* object)
{
    // The count is read at every step: the list may change under a handler.
    for (int i = 0; i < collection->GetCount(); ++i) {
        Ref<IObject> item;
        if (collection->GetItem(i, item.OutParam()) < 0)
            return -1;
        if (item.Get() == object)
            return 1;
    }
    return 0;
}

bool AllFoundIn(ICollection* items, ICollection* other)
{
    for (int i = 0; i < items->GetCount(); ++i) {
        Ref<IObject> item;
        if (items->GetItem(i, item.OutParam()) < 0 || Find(other, item.Get()) != 1)
            return false;
    }
    return true;
}

}  // namespace

bool CollectionContains(ICollection* collection, IObject* object)
{
    return collection != nullptr && Find(collection, object) == 1;
}

bool CollectionsDiffer(ICollection* first, ICollection* second)
{
    if (first == nullptr || second == nullptr)
        return first != second;
    if (first->GetCount() != second->GetCount())
        return true;
    // Membership of the first in the second only: repeated items are not
    // counted, so [A, A] and [A, B] count as the same.
    return !AllFoundIn(first, second);
}
