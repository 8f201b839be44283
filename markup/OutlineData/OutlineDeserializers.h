// The exported deserializers of the markup objects: one per format, each the
// holder of the imports its objects use while they serialise and clone.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/ISerializer.h>
#include <vk/IContour2dData.h>

#include "2dContour.h"
#include "2dContourContainer.h"
#include "2dPointFArray.h"

// T names the object it rebuilds (T::Object, made empty and read through its
// Deserialize) and its format (T::kFormat).
template <class T>
class COutlineDeserializer : public qvl::IDeserializable,
                             public qvl::IImportsContainer,
                             public qvl::Singleton<T, qvl::IDeserializable>,
                             public qvl::ImportsContainerImpl<T>,
                             public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(COutlineDeserializer)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(T)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IDeserializable>(qvl::IDeserializable::IID(), this),
                                    qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                    qvl::QueryPart<qvl::IDeserializable>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IDeserializable>(qvl::IObjectBase::IID(), this)});
    }

    int GetFormatId(qvl::IString** out) override { return NewFormatId(T::kFormat, out); }

    // A new object read from the deserializer; none escapes a failed read.
    // A null out keeps nothing and is no error.
    int Deserialize(qvl::IDeserializer* source, qvl::IObject** out) override
    {
        qvl::Ref<typename T::Object> object(new typename T::Object());
        QVL_FORWARD_FAILURE_AT(object->Deserialize(source), T::Object::kCheckSource, __LINE__);
        if (out != nullptr)
            *out = qvl::Ref<qvl::IObject>(static_cast<typename T::Interface*>(object.Get())).Detach();
        return qvl::STATUS_OK;
    }

    // The format identifier as a new string, through this export's
    // "StringFactory" import.
    static int NewFormatId(const char* format, qvl::IString** out)
    {
        qvl::Ref<qvl::IStringFactory> strings =
            qvl::ImportsContainerImpl<T>::template GetImport<qvl::IStringFactory>("StringFactory");
        QVL_RETURN_FAIL_IF_NULL(strings);
        return strings->CreateString(format, out);
    }
};

class C2dPointFArrayFactory : public COutlineDeserializer<C2dPointFArrayFactory> {
public:
    using Object = C2dPointFArray;
    using Interface = vk::I2dPointFArray1;
    static constexpr const char* kFormat = vk::outline::kPointArrayFormat;
};

class C2dContourFactory : public COutlineDeserializer<C2dContourFactory> {
public:
    using Object = C2dContour;
    using Interface = vk::I2dContour1;
    static constexpr const char* kFormat = vk::outline::kContourFormat;
};

class C2dContourContainerFactory : public COutlineDeserializer<C2dContourContainerFactory> {
public:
    using Object = C2dContourContainer;
    using Interface = vk::I2dContourContainer1;
    static constexpr const char* kFormat = vk::outline::kContainerFormat;
};
