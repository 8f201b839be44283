// What the data view controls' tests share: real data views of the shell
// shown in real widgets (the views' own test rig), the plug-in object with
// its value-type imports, and Qt input sent to a view's widget.
#pragma once

#include "ViewTestRig.h"

#include "DataViewPlugin.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

namespace viewdecktest {

using namespace viewtest;

// Hands the plug-in object the value types it reads through its imports,
// and takes them away again.
struct PluginImports {
    PluginImports()
    {
        CDataViewPlugin::GetInstance(&plugin);
        Services& s = TheServices();
        plugin->SetImport("VariantFactory", Services::proxy(s.variants.Get()).Get());
        plugin->SetImport("CollectionFactory", Services::proxy(s.collections.Get()).Get());
    }
    ~PluginImports() { plugin->ReleaseImports(); }
    qvl::Ref<CDataViewPlugin> plugin;
};

// One shown view with one layer of 200 x 100 canvas units.
class ShownView : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!StereoPlugins())
            GTEST_SKIP() << "stereo output plug-ins not built";
        qvl::platform::CreateThreadMessageQueue();
        view = NewView();
        layer = MakeLayer("A", vk::RectF{-100, -50, 200, 100});
        view->AddLayer(layer->AsLayer());
        widget = ShowWidget(view.Get(), 400, 300);
        ASSERT_TRUE(widget);
        QApplication::setStartDragDistance(4);
    }

    vk::IDataView12* View() { return static_cast<vk::IInternalDataView*>(view.Get()); }
    float Scale()
    {
        float scale = 0.0f;
        View()->GetScale(&scale);
        return scale;
    }
    std::pair<float, float> Shift()
    {
        float shift[2] = {0.0f, 0.0f};
        View()->GetCanvasShift(shift);
        return {shift[0], shift[1]};
    }
    // Delivers what the views and panels posted to the GUI thread.
    static void Deliver()
    {
        for (int i = 0; i < 5; ++i) {
            qvl::PumpNotificationMessages();
            QCoreApplication::processEvents();
        }
    }
    void Drag(Qt::MouseButton button, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(widget, button, modifiers, from);
        const QPoint step = (to - from) / 4;
        for (int i = 1; i <= 4; ++i)
            SendMove(widget, i == 4 ? to : from + step * i, button, modifiers);
        QTest::mouseRelease(widget, button, modifiers, to);
    }
    void Wheel(int delta, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton)
    {
        const QPoint at(200, 150);
        QWheelEvent event(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, delta), buttons, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    }

    Wiring wiring;
    qvl::Ref<CDataView> view;
    qvl::Ref<CTestLayer> layer;
    CDataViewWidget* widget = nullptr;
};

}  // namespace viewdecktest
