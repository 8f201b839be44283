// The sharpness panel's test fixture: the plug-in over the real tab area and
// the Correlator plug-in it links, following a simulated microscope of 480 x
// 360 pixels, with its panel's widgets found by name.
#pragma once

#include "SharpnessMeasurePlugin.h"

#include "MicroscopeRig.h"

#include <ServiceTestDoubles.h>

#include <QLabel>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace focustest {

class CSharpnessPanelRig : public paralleltest::CMicroscopeRig {
protected:
    using Keys = std::map<std::string, std::string>;
    qvl::Ref<CSharpnessMeasurePlugin> plugin;

    void SetUp() override
    {
        HookAccordion();
        CSharpnessMeasurePlugin::GetInstance(&plugin);
        // The export's configuration, without keys: every start begins from
        // the defaults.
        ASSERT_EQ(0, plugin->SetConfig(qvl::Ref<svctest::CTestConfig>(new svctest::CTestConfig(Keys())).Get()));
        ASSERT_EQ(0, plugin->Initialize(wiring.Application()));
        ASSERT_NE(plugin->Worker(), nullptr);

        ShowMicroscope(cv::Size(480, 360), {0.0, 0.0, 0.0});
    }
    void TearDown() override
    {
        plugin->OnShutdown();
        plugin->ReleaseImports();
    }
    // Starts the plug-in again with the developer controls asked for, and
    // selects the microscope's layer.
    void RestartWithControls()
    {
        ASSERT_EQ(0,
                  plugin->SetConfig(
                      qvl::Ref<svctest::CTestConfig>(new svctest::CTestConfig(Keys{{"showControls", "true"}})).Get()));
        plugin->OnShutdown();
        plugin->ReleaseImports();
        ASSERT_EQ(0, plugin->Initialize(wiring.Application()));
        Select(layer->AsLayer());
    }
    template <class W>
    W* Find(const char* name)
    {
        return plugin->Panel() ? plugin->Panel()->findChild<W*>(name) : nullptr;
    }
    QString Text(const char* label)
    {
        auto* found = Find<QLabel>(label);
        return found ? found->text() : QString("<no label>");
    }
};

}  // namespace focustest
