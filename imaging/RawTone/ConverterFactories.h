// The exported factories, one per converter: each makes converters with
// their defaults, rebuilds them from their serialised form, and is the
// converters' link to the plug-in's imports and manifest metadata.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/ISerializer.h>

namespace rawtone {

// Everything the factories have in common, with the concrete factory passed in as Self. The
// derived class supplies kSerid, CreateObject and Deserialize; this base answers interface queries
// and reports the format id. Self is still incomplete when this template is instantiated as its
// base, so Self's members may be used inside method bodies but not in declarations here.
template <class Self>
class CConverterFactory : public qvl::IFactory,
                          public qvl::IImportsContainer,
                          public qvl::IQVLPlugin,
                          public qvl::IDeserializable,
                          public qvl::Singleton<Self, qvl::IFactory>,
                          public qvl::ImportsContainerImpl<Self>,
                          public qvl::QVLPluginImpl,
                          public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(Self)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(Self)
    QVL_IMPLEMENT_QVLPLUGIN()

    int QueryInterface(const char* id, void** out) override
    {
        // IObjectBase and IObject are both answered from the IFactory base, so a caller comparing
        // object pointers gets the same one each time. The this pointer reaches IObject by more
        // than one path, which is why each row names the base to go through. An interface added to
        // the base list needs a row here to be found.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IFactory>(qvl::IObjectBase::IID(), this),
                                    qvl::QueryPart<qvl::IFactory>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IFactory>(qvl::IFactory::IID(), this),
                                    qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                    qvl::QueryPart<qvl::IQVLPlugin>(qvl::IQVLPlugin::IID(), this),
                                    qvl::QueryPart<qvl::IQVLPlugin>(qvl::IConstQVLPlugin::IID(), this),
                                    qvl::QueryPart<qvl::IDeserializable>(qvl::IDeserializable::IID(), this)});
    }

    // The serid through the imported string factory.
    int GetFormatId(qvl::IString** out) override
    {
        QVL_RETURN_EPOINTER_IF_NULL(out);
        // The template keyword is required because Self is a dependent type. The name "String" has
        // to match the import's name in the plug-in's imports.
        qvl::Ref<qvl::IStringFactory> strings = Self::template GetImport<qvl::IStringFactory>("String");
        // Without the import there is nothing to make the string with, so the call fails and
        // leaves out alone.
        QVL_RETURN_FAIL_IF_NULL(strings);
        return strings->CreateString(Self::kSerid, out);
    }

protected:
    // Protected, so outside code cannot delete a factory through this base.
    ~CConverterFactory() = default;
};

// Declares one factory class and passes it to its own base as Self. The two method bodies are
// written per factory in the source file, since each names its own converter and face.
#define RAWTONE_FACTORY(Name, serid)                                                                                   \
    class Name final : public CConverterFactory<Name> {                                                                \
    public:                                                                                                            \
        static constexpr const char* kSerid = serid;                                                                   \
        int CreateObject(qvl::IObject** out) override;                                                                 \
        int Deserialize(qvl::IDeserializer* in, qvl::IObject** out) override;                                          \
    };

// The class name and the id are independent arguments, and GetFormatId returns the id exactly as
// spelled here. The contrast factory's id reads "GammaConstrast" although its class is
// CGammaContrastFactory; respelling it would change the id that is reported.
RAWTONE_FACTORY(CLinearFactory, "com.velquor.vk.LinearRawConverterAlgorithmFormat/1.0")
RAWTONE_FACTORY(CSrgbFactory, "com.velquor.vk.SrgbRawConverterAlgorithmFormat/1.0")
RAWTONE_FACTORY(CGammaFactory, "com.velquor.vk.GammaRawConverterAlgorithmFormat/1.0")
RAWTONE_FACTORY(CGammaContrastFactory, "com.velquor.vk.GammaConstrastRawConverterAlgorithmFormat/1.0")
RAWTONE_FACTORY(CGammaCurvesFactory, "com.velquor.vk.GammaCurvesRawConverterAlgorithmFormat/1.0")

#undef RAWTONE_FACTORY

}  // namespace rawtone
