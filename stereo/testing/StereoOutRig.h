// A stereo output wired the way the component manager wires DualOut: its
// class object with a mode-setter class object and a recording logger as
// imports, the exported record factory, and image lists built from records.
#pragma once

#include "StereoTestSupport.h"

#include <Collection.h>
#include <ServiceTestDoubles.h>

#include <qvl/interfaces/IString.h>
#include <vk/stereo/ILayerRenderingData.h>
#include <vk/stereo/IStereoModeSetter.h>
#include <vk/stereo/IStereoOut.h>

#include <vector>

namespace stereotest {

// Construction loads both libraries, fetches the exports and wires the imports. A test then checks
// Ok(), gets an output from Create(), and builds its pictures with Record() or Centred() and
// List().
class StereoOutRig {
public:
    StereoOutRig() : m_setterLibrary("DualModeSwitch"), m_outLibrary("DualOut")
    {
        // Export gives an empty reference when the library or the class is not found, so a failed
        // load shows in Ok() and not here.
        setterClass = m_setterLibrary.Export<stereomodesetter::IStereoModeSetterClass>(
            stereomodesetter::kStereoModeSetterClassId);
        outClass = m_outLibrary.Export<stereoout::IStereoOutClass>(stereoout::kStereoOutClassId);
        recordFactory = m_outLibrary.Export<qvl::IFactory>(stereoout::kLayerRenderingDataFactoryId);
        logger = new svctest::CRecordingLogger();
        Wire();
    }
    // To be checked before Create() and Record(), which use outClass and recordFactory without a
    // test of their own.
    bool Ok() const { return setterClass && outClass && recordFactory; }

    // Hands the class object its two imports again.
    void Wire()
    {
        qvl::Ref<qvl::IImportsContainer> imports = qvl::QueryRef<qvl::IImportsContainer>(outClass.Get());
        if (!imports)
            return;
        svctest::SetImport(imports.Get(), "StereoModeSetter", setterClass.Get());
        svctest::SetImport(imports.Get(), "Logger", logger.Get());
    }
    // The rig keeps its own references to the setter class and the logger, so a later Wire() hands
    // over the same two objects.
    void Unwire()
    {
        qvl::Ref<qvl::IImportsContainer> imports = qvl::QueryRef<qvl::IImportsContainer>(outClass.Get());
        if (imports)
            imports->ReleaseImports();
    }

    // Empty when the class object reports a failure, which is a negative result.
    qvl::Ref<stereoout::IStereoOut2> Create()
    {
        qvl::Ref<stereoout::IStereoOut> created;
        if (outClass->CreateStereoOut(created.OutParam()) < 0)
            return qvl::Ref<stereoout::IStereoOut2>();
        return qvl::QueryRef<stereoout::IStereoOut2>(created.Get());
    }

    qvl::Ref<stereoout::ILayerRenderingData1> Record(qvl::IImageBase* image, const stereoout::RectF& rect,
                                                     uint8_t opacity = 255, float rotation = 0.0f)
    {
        qvl::Ref<stereoout::ILayerRenderingData1> record = recordFactory->CreateRef<stereoout::ILayerRenderingData1>();
        record->SetImage(image);
        record->SetOpacity(opacity);
        record->SetImageRect(&rect);
        record->SetRotation(rotation);
        return record;
    }
    // A picture drawn over a width x height canvas area centred at the origin.
    qvl::Ref<stereoout::ILayerRenderingData1> Centred(qvl::IImageBase* image)
    {
        // The rectangle is left, top, width, height: a 640 x 480 picture gives {-320, -240, 640,
        // 480}. Dividing by 2.0f keeps the half pixel of odd sizes, so a width of 5 starts at
        // -2.5.
        const stereoout::RectF rect{-image->GetWidth() / 2.0f, -image->GetHeight() / 2.0f,
                                    static_cast<float>(image->GetWidth()), static_cast<float>(image->GetHeight())};
        return Record(image, rect);
    }

    using Layer = std::vector<qvl::Ref<stereoout::ILayerRenderingData1>>;
    // One inner collection for each layer, in the order given. A layer without records still adds
    // an empty collection, so the layers after it keep their index.
    static qvl::Ref<qvl::ICollection> List(const std::vector<Layer>& layers)
    {
        qvl::Ref<qvl::ICollection> list(new qvl::Collection());
        for (const Layer& layer : layers) {
            qvl::Ref<qvl::ICollection> entries(new qvl::Collection());
            for (const auto& record : layer)
                entries->Add(record.Get());
            list->Add(entries.Get());
        }
        return list;
    }

    // Wire() reads setterClass and logger at each call, so a test can put another object here and
    // wire again.
    qvl::Ref<stereomodesetter::IStereoModeSetterClass> setterClass;
    qvl::Ref<stereoout::IStereoOutClass> outClass;
    qvl::Ref<qvl::IFactory> recordFactory;
    qvl::Ref<svctest::CRecordingLogger> logger;

private:
    // Members are destroyed in reverse order, so the libraries go before the references above.
    // PluginLibrary never calls dlclose, which keeps the code loaded while those references are
    // released.
    PluginLibrary m_setterLibrary;
    PluginLibrary m_outLibrary;
};

}  // namespace stereotest
