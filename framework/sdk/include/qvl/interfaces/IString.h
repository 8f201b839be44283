// Immutable text objects and their factory.
#pragma once

#include <qvl/helpers/Ref.h>

namespace qvl {

struct IString : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IString/1.0")
    virtual const char* GetString() = 0;
    virtual int GetLength() = 0;

protected:
    ~IString() = default;
};

struct IEquatable : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IEquatable/1.0")
    virtual bool Equals(IObject* other) = 0;

protected:
    ~IEquatable() = default;
};

struct ICloneable : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.ICloneable/1.0")
    virtual int Clone(IObject** out) = 0;

protected:
    ~ICloneable() = default;
};

struct IStringFactory : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IStringFactory/1.0")
    virtual int CreateString(const char* text, IString** out) = 0;

    // Typed wrapper: the status is not looked at; the reference holds what
    // came back.
    Ref<IString> CreateString(const char* text)
    {
        Ref<IString> result;
        CreateString(text, result.OutParam());
        return result;
    }

protected:
    ~IStringFactory() = default;
};

struct IFactory : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IFactory/1.0")
    virtual int CreateObject(IObject** out) = 0;

    // Typed wrapper: empty on a failing status or when the object lacks I.
    template <class I>
    Ref<I> CreateRef()
    {
        Ref<IObject> created;
        if (CreateObject(created.OutParam()) < 0 || !created)
            return Ref<I>();
        return QueryRef<I>(created.Get());
    }

protected:
    ~IFactory() = default;
};

}  // namespace qvl
