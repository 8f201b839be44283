// Typed single values, named values and lists of values, with their
// factories.
#pragma once

#include <qvl/interfaces/IString.h>

namespace qvl {

enum VariantType : int {
    VT_BOOL = 1,
    VT_INT = 2,
    VT_FLOAT = 3,
    VT_DOUBLE = 4,
    VT_STRING = 5,
    VT_OBJECT = 6,
};

// A variant answers only the getter of its own type (-1 for the others).
struct IVariant : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IVariant/1.0")
    virtual int GetType() = 0;
    virtual int GetBool(bool* out) = 0;
    virtual int GetInt(int* out) = 0;
    virtual int GetFloat(float* out) = 0;
    virtual int GetDouble(double* out) = 0;
    virtual int GetString(IString** out) = 0;
    virtual int GetObject(IObject** out) = 0;

protected:
    ~IVariant() = default;
};

struct IVariantFactory : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IVariantFactory/1.0")
    virtual int CreateBool(bool value, IVariant** out) = 0;
    virtual int CreateInt(int value, IVariant** out) = 0;
    virtual int CreateFloat(float value, IVariant** out) = 0;
    virtual int CreateDouble(double value, IVariant** out) = 0;
    // Holds that very string object; no copy.
    virtual int CreateString(IString* value, IVariant** out) = 0;
    // Holds a new string with a copy of the text.
    virtual int CreateString(const char* value, IVariant** out) = 0;
    virtual int CreateObject(IObject* value, IVariant** out) = 0;

    // Typed wrappers: the status is not looked at, nothing is cast and no
    // diagnostic is written; the reference holds what came back.
    Ref<IVariant> CreateBool(bool value) { return Created(&IVariantFactory::CreateBool, value); }
    Ref<IVariant> CreateInt(int value) { return Created(&IVariantFactory::CreateInt, value); }
    Ref<IVariant> CreateFloat(float value) { return Created(&IVariantFactory::CreateFloat, value); }
    Ref<IVariant> CreateDouble(double value) { return Created(&IVariantFactory::CreateDouble, value); }
    Ref<IVariant> CreateString(IString* value) { return Created<IString*>(&IVariantFactory::CreateString, value); }
    Ref<IVariant> CreateString(const char* value)
    {
        return Created<const char*>(&IVariantFactory::CreateString, value);
    }
    Ref<IVariant> CreateObject(IObject* value) { return Created(&IVariantFactory::CreateObject, value); }

protected:
    ~IVariantFactory() = default;

private:
    template <class V>
    Ref<IVariant> Created(int (IVariantFactory::*create)(V, IVariant**), V value)
    {
        Ref<IVariant> result;
        (this->*create)(value, result.OutParam());
        return result;
    }
};

// A name paired with a variant.
struct INamedVariant : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.INamedVariant/1.0")
    virtual int GetName(IString** out) = 0;
    virtual int GetValue(IVariant** out) = 0;
    virtual int SetValue(IVariant* value) = 0;

    // Typed wrappers: a failing call writes its diagnostic and gives an
    // empty reference; nothing is cast.
    Ref<IString> GetNameRef()
    {
        Ref<IString> name;
        QVL_RETURN_NULL_IF_FAILED_AT(GetName(name.OutParam()), "qvl/interfaces/IVariant", 26);
        return name;
    }
    Ref<IVariant> GetValueRef()
    {
        Ref<IVariant> value;
        QVL_RETURN_NULL_IF_FAILED_AT(GetValue(value.OutParam()), "qvl/interfaces/IVariant", 33);
        return value;
    }

protected:
    ~INamedVariant() = default;
};

struct INamedVariantFactory : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.INamedVariantFactory/1.0")
    virtual int CreateNamedString(const char* name, IString* value, INamedVariant** out) = 0;
    virtual int CreateNamedText(const char* name, const char* value, INamedVariant** out) = 0;
    virtual int CreateNamedDouble(const char* name, double value, INamedVariant** out) = 0;
    virtual int CreateNamedFloat(const char* name, float value, INamedVariant** out) = 0;
    virtual int CreateNamedInt(const char* name, int value, INamedVariant** out) = 0;
    virtual int CreateNamedBool(const char* name, bool value, INamedVariant** out) = 0;
    virtual int CreateNamedVariant(const char* name, IVariant* value, INamedVariant** out) = 0;
    virtual int CreateNamedObject(const char* name, IObject* value, INamedVariant** out) = 0;

protected:
    ~INamedVariantFactory() = default;
};

// A list of variants, filled from plain values; null items are allowed.
struct IVariantArray : IObject {
    QVL_INTERFACE_ID("com.velquor.general.qvl.IVariantArray/1.0")
    virtual int GetCount(int* out) = 0;
    virtual int GetAt(int index, IVariant** out) = 0;
    virtual int AddObject(IObject* value) = 0;
    virtual int AddString(const char* value) = 0;
    virtual int AddDouble(double value) = 0;
    virtual int AddFloat(float value) = 0;
    virtual int AddInt(int value) = 0;
    virtual int AddBool(bool value) = 0;
    virtual int Add(IVariant* value) = 0;

protected:
    ~IVariantArray() = default;
};

}  // namespace qvl
