// Ordered lists of objects with change events, and their factory.
#pragma once

#include <qvl/interfaces/ISerializer.h>

namespace qvl {

struct ICollection : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ICollection/1.1")
    virtual int GetItem(int index, IObject** out) = 0;
    virtual int GetCount() = 0;
    virtual int Add(IObject* item) = 0;
    virtual int RemoveLast() = 0;
    virtual int InsertAt(int index, IObject* item) = 0;
    virtual int RemoveAt(int index) = 0;
    virtual int GetNotificationsEnabled(bool* out) = 0;
    virtual int SetNotificationsEnabled(bool enabled) = 0;
    virtual int InsertBefore(IObject* item, IObject* before) = 0;
    virtual void SubscribeItemAdded(INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int Remove(IObject* item) = 0;
    virtual void SubscribeItemRemoved(INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int Move(int from, int to) = 0;
    virtual int MoveItem(IObject* item, int to) = 0;
    virtual int MoveItemBefore(IObject* item, IObject* before) = 0;
    virtual void SubscribeItemMoved(INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual int IndexOf(IObject* item, int* out) = 0;
    virtual int Clear() = 0;
    virtual int NotifyItemUpdated(IObject* item) = 0;
    virtual int Contains(IObject* item, bool* out) = 0;
    virtual void SubscribeUpdated(INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

    // Typed wrapper: the status is not looked at; empty for a missing item
    // or one that lacks I.
    template <class I>
    Ref<I> GetItemRef(int index)
    {
        Ref<IObject> item;
        GetItem(index, item.OutParam());
        return QueryRef<I>(item.Get());
    }

protected:
    ~ICollection() = default;
};

// Version 2.0 answers with the same pointer; its events are keyed with it.
struct ICollection2 : ICollection {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ICollection/2.0")

protected:
    ~ICollection2() = default;
};

struct ICollectionFactory : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ICollectionFactory/1.0")
    virtual int CreateCollection(ICollection** out) = 0;

protected:
    ~ICollectionFactory() = default;
};

}  // namespace qvl
