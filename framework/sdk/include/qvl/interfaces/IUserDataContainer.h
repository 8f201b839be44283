// Named objects that any module may attach to an object it does not own.
#pragma once

#include <qvl/helpers/Ref.h>

namespace qvl {

// Walks the entries of a user-data store in key order. Has no identifier of
// its own: it answers only IObjectBase.
struct IUserDataIterator : IObjectBase {
    virtual int Next() = 0;
    virtual bool IsEnd() = 0;
    virtual const char* GetKey() = 0;
    virtual int GetValue(IObject** out) = 0;

protected:
    ~IUserDataIterator() = default;
};

struct IUserDataContainer : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IUserDataContainer/1.0")
    // A null value removes the entry of key.
    virtual int SetUserData(const char* key, IObject* value) = 0;
    // 102 and the value with one reference, or 101 and null when absent.
    virtual int GetUserData(const char* key, IObject** out) = 0;
    // Second entry of GetUserData, kept for callers bound to it.
    virtual int GetUserDataAlias(const char* key, IObject** out) = 0;
    // Typed wrapper of GetUserDataIterator: empty on failure, no diagnostic.
    virtual Ref<IUserDataIterator> GetUserDataIteratorRef()
    {
        IUserDataIterator* iterator = nullptr;
        if (GetUserDataIterator(&iterator) < 0) {
            if (iterator != nullptr)
                iterator->Release();
            return Ref<IUserDataIterator>();
        }
        return Ref<IUserDataIterator>::Adopt(iterator);
    }
    virtual int GetUserDataIterator(IUserDataIterator** out) = 0;
    virtual int ClearUserData() = 0;

    // Typed wrapper: the value under key, empty when absent or lacking I.
    template <class I>
    Ref<I> GetUserDataRef(const char* key)
    {
        Ref<IObject> value;
        GetUserData(key, value.OutParam());
        return QueryRef<I>(value.Get());
    }

protected:
    ~IUserDataContainer() = default;
};

}  // namespace qvl
