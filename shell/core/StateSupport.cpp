/*
 * Reads state objects back from text and copies them through the imported serializer factory, and
 * makes format identifiers with the imported string factory. ReadStateText loads the text into a
 * new deserializer and reads its "obj" member through a CExpectedFormat, which stands between the
 * reader and the caller's factory. Each function looks its import up on every call, so none of
 * them keeps a factory beyond the call.
 */
#include "StateSupport.h"

#include "ShellImports.h"

#include <qvl/ObjectImpl.h>
#include <qvl/utils/QVLCloneUtils.h>

#include <cstring>
#include <string>

namespace statesupport {

// Passes the reader to the factory once the member's envelope names the
// expected format.
class CExpectedFormat : public qvl::IDeserializable, public qvl::ObjectImpl {
public:
    CExpectedFormat(const char* serid, qvl::IDeserializable* factory) : m_serid(serid), m_factory(factory) {}
    QVL_IMPLEMENT_OBJECT(CExpectedFormat)
    int QueryInterface(const char* id, void** out) override
    {
        // All three identifiers lead to the same IDeserializable base, so the object shows one
        // pointer whichever of them is asked for.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IDeserializable>(qvl::IDeserializable::IID(), this),
                                    qvl::QueryPart<qvl::IDeserializable>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IDeserializable>(qvl::IObjectBase::IID(), this)});
    }
    int GetFormatId(qvl::IString** out) override { return MakeFormatId(m_serid.c_str(), out); }
    int Deserialize(qvl::IDeserializer* reader, qvl::IObject** out) override
    {
        QVL_CHECK_PRECOND(reader != nullptr && out != nullptr);
        qvl::Ref<qvl::IString> serid;
        QVL_FORWARD_FAILURE(reader->ReadString("serid", serid.OutParam()));
        // The null tests must come first, because comparing a std::string with a null pointer is
        // undefined. The match is exact: an expected "state/1" refuses "state/10" as well as
        // "State/1".
        QVL_RETURN_FAIL_IF(!serid || serid->GetString() == nullptr || m_serid != serid->GetString());
        return m_factory->Deserialize(reader, out);
    }

private:
    std::string m_serid;
    qvl::Ref<qvl::IDeserializable> m_factory;
};

int ReadStateText(qvl::IString* text, const char* serid, qvl::IDeserializable* factory, qvl::IObject** out)
{
    QVL_CHECK_PRECOND(text != nullptr && serid != nullptr && factory != nullptr && out != nullptr);
    qvl::Ref<qvl::ISerializerFactory> serializers = shellcore::Import<qvl::ISerializerFactory>("SerializerFactory");
    QVL_RETURN_EPOINTER_IF_NULL(serializers);
    qvl::Ref<qvl::IDeserializer> reader;
    QVL_FORWARD_FAILURE(serializers->CreateDeserializer(reader.OutParam()));
    // The same object seen through a second interface: the text set and loaded here is what reader
    // gives back below, so Load has to come before ReadObjectData.
    qvl::Ref<qvl::IStringDeserializer> document = qvl::QueryRef<qvl::IStringDeserializer>(reader.Get());
    QVL_RETURN_EPOINTER_IF_NULL(document);
    QVL_FORWARD_FAILURE(document->SetString(text));
    QVL_FORWARD_FAILURE(document->Load());
    qvl::Ref<CExpectedFormat> expected(new CExpectedFormat(serid, factory));
    QVL_FORWARD_FAILURE(reader->ReadObjectData("obj", expected.Get(), out));
    return qvl::STATUS_OK;
}

int MakeFormatId(const char* serid, qvl::IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<qvl::IStringFactory> strings = shellcore::Import<qvl::IStringFactory>("StringFactory");
    QVL_RETURN_EPOINTER_IF_NULL(strings);
    return strings->CreateString(serid, out);
}

int CloneThroughSerializer(qvl::IObject* object, const char* interfaceId, void** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<qvl::IObject> self(object);
    qvl::Ref<qvl::ISerializerFactory> serializers = shellcore::Import<qvl::ISerializerFactory>("SerializerFactory");
    qvl::Ref<qvl::IObject> copy;
    QVL_FORWARD_FAILURE(CloneSerializable(object, serializers.Get(), copy.OutParam()));
    // Stays null both when no copy was made and when the copy does not answer interfaceId, so one
    // test covers both cases and *out is left untouched.
    void* part = nullptr;
    if (copy)
        copy->QueryInterface(interfaceId, &part);
    QVL_RETURN_FAIL_IF_NULL(part);
    *out = part;
    return qvl::STATUS_OK;
}

}  // namespace statesupport
