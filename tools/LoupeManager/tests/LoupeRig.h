// What the magnifier tests share: the magnifier library's imports wired to
// the real value types, image stacks and stereo output plug-ins, and a
// receiver that records the events it is sent.
#pragma once

#include "MagnifierViewImportsContainer.h"

#include <ViewTestRig.h>

#include <qvl/interfaces/IConnection.h>

#include <memory>
#include <string>
#include <vector>

namespace loupetest {

class LoupeImports {
public:
    // withViews: the shell core's imports too, for real data views (the
    // tab tests wire the core their own way).
    explicit LoupeImports(bool withViews = true)
    {
        TestApplication();
        if (withViews)
            m_views.reset(new viewtest::Wiring());
        viewtest::Services& s = viewtest::TheServices();
        CMagnifierViewImportsContainer::GetInstance(&m_container);
        Set("VariantFactory", s.variants.Get());
        Set("SimpleMapFactory", s.simpleMaps.Get());
        Set("Collection", s.collections.Get());
        Set("FramePileFactory", s.stacks.Get());
        if (stereotest::StereoOutRig* rig = viewtest::StereoPlugins()) {
            Set("StereoOut", rig->outClass.Get());
            Set("LayerRenderingDataFactory", rig->recordFactory.Get());
        }
    }
    ~LoupeImports() { m_container->ReleaseImports(); }
    LoupeImports(const LoupeImports&) = delete;
    LoupeImports& operator=(const LoupeImports&) = delete;

private:
    // The shell core's own imports, for real data views.
    std::unique_ptr<viewtest::Wiring> m_views;

    void Set(const char* property, qvl::IObject* object)
    {
        m_container->SetImport(property, viewtest::Services::proxy(object).Get());
    }
    qvl::Ref<CMagnifierViewImportsContainer> m_container;
};

// The events a receiver was sent, each with its argument.
class CRecorder : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CRecorder)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObjectBase::IID(), this)});
    }
    int Notify(qvl::IObject*, const char*, const char* eventName, qvl::IObject* argument, uintptr_t) override
    {
        events.push_back(eventName);
        arguments.emplace_back(argument);
        return 0;
    }
    std::vector<std::string> events;
    std::vector<qvl::Ref<qvl::IObject>> arguments;
};

}  // namespace loupetest
