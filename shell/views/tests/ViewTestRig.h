// What the views' tests share: the application host wired with real value
// types, the JSON codec, image stacks and the stereo output plug-ins; test
// layers with solid pictures; an overlay and an event recorder.
#pragma once

#include "../../ShellFrame/tests/TestApplication.h"
#include "../../ShellFrame/tests/EventLog.h"
#include "../../ShellFrame/tests/TestProxy.h"
#include "../../../data/testing/DataTestDoubles.h"
#include "Application.h"
#include "views/DataView.h"
#include "views/DataViewWidget.h"

#include <Collection.h>
#include <DeserializableCollection.h>
#include <ImageFactory.h>
#include <JSONSerializerFactory.h>
#include <SimpleMapFactory.h>
#include <String.h>
#include <VariantFactory.h>
#include <StereoOutRig.h>
#include <config/IConfig.h>
#include <tabs/DataViewState.h>
#include <tabs/ViewTabState.h>
#include <vk/IData.h>
#include <vk/stereo/IStereoModeSetter.h>

#ifdef SHELL_VIEWS_HAVE_FRAME_PILES
#include <FramePileFactory.h>
#include <FramePileFactory2.h>
#endif

#include <qvl/helpers/Connect.h>

#include <QWindow>
#include <qvl/utils/QVLSerializerUtils.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace viewtest {

// The application's settings store, in memory.
class CMemoryConfig : public config::IConfig1, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CMemoryConfig)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<config::IConfig1>(config::IConfig1::IID(), this),
                                    qvl::QueryPart<config::IConfig1>(config::IConfig::IID(), this),
                                    qvl::QueryPart<config::IConfig1>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<config::IConfig1>(qvl::IObjectBase::IID(), this)});
    }
    int GetLastError(qvl::IString**) override { return -1; }
    int GetBool(const char*, bool*, int) override { return -1; }
    int GetInt(const char* key, int* out, int) override
    {
        auto found = values.find(key);
        if (found == values.end())
            return -1;
        *out = std::stoi(found->second);
        return 0;
    }
    int GetDouble(const char*, double*, int) override { return -1; }
    int GetString(const char*, qvl::IString**, int) override { return -1; }
    int SetBool(const char* key, bool value) override
    {
        values[key] = value ? "true" : "false";
        return 0;
    }
    int SetInt(const char* key, int value) override
    {
        values[key] = std::to_string(value);
        return 0;
    }
    int SetDouble(const char*, double) override { return -1; }
    int SetString(const char* key, const char* value) override
    {
        values[key] = value;
        return 0;
    }
    int ClampInt(const char*, int*) override { return -1; }
    int ClampDouble(const char*, double*) override { return -1; }
    int Load() override { return 0; }
    int SaveConfig() override { return 0; }
    int GetFloat(const char*, float*, int) override { return -1; }
    int ClampFloat(const char*, float*) override { return -1; }

    std::map<std::string, std::string> values;
};

class CConfigFactory : public config::IConfigFactory, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CConfigFactory)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<config::IConfigFactory>(config::IConfigFactory::IID(), this),
                                    qvl::QueryPart<config::IConfigFactory>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<config::IConfigFactory>(qvl::IObjectBase::IID(), this)});
    }
    int Reserved() override { return -2; }
    int GetAppConfig(config::IConfig1** out) override
    {
        *out = qvl::Ref<config::IConfig1>(config.Get()).Detach();
        return 0;
    }
    int OpenConfig(config::IConfig1**, const char*, const int32_t*) override { return -2; }

    qvl::Ref<CMemoryConfig> config{new CMemoryConfig()};
};

// Everything the views import, made once per process.
struct Services {
    Services()
    {
        qvl::StringFactory::CreateInterface(strings.OutParam());
        qvl::VariantFactory::CreateInterface(variants.OutParam());
        qvl::CollectionFactory::CreateInterface(collections.OutParam());
        qvl::Ref<qvl::CSimpleMapFactory> maps;
        qvl::CSimpleMapFactory::GetInstance(&maps);
        simpleMaps = qvl::Ref<qvl::IFactory>(static_cast<qvl::IFactory*>(maps.Get()));
        CJSONSerializerFactory::GetInstance(&serializers);
        qvl::Ref<CDeserializableCollection> index;
        CDeserializableCollection::GetInstance(&index);
        serializers->SetImport("String", proxy(strings.Get()).Get());
        serializers->SetImport("DeserializersCollection",
                               proxy(static_cast<qvl::IDeserializableCollection*>(index.Get())).Get());
        qvl::Ref<qvl::ICollection> exports(new qvl::Collection());
        qvl::Ref<CViewTabStateFactory> tabStates;
        CViewTabStateFactory::GetInstance(&tabStates);
        qvl::Ref<CDataViewStateFactory> viewStates;
        CDataViewStateFactory::GetInstance(&viewStates);
        exports->Add(qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(
                                                     static_cast<qvl::IDeserializable*>(tabStates.Get()),
                                                     {{"serid", vk::kViewTabStateSerId}}))
                         .Get());
        exports->Add(qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(
                                                     static_cast<qvl::IDeserializable*>(viewStates.Get()),
                                                     {{"serid", vk::kDataViewStateSerId}}))
                         .Get());
        index->SetImport("Deserializers", exports.Get());
        qvl::ImageFactory::CreateInterface(images.OutParam());
#ifdef SHELL_VIEWS_HAVE_FRAME_PILES
        vk::server::CFramePileFactory2::CreateInterface(stacks.OutParam());
        // The stacks take their empty metadata maps from the first factory version.
        qvl::Ref<vk::server::IFramePileFactory> first;
        vk::server::CFramePileFactory::CreateInterface(first.OutParam());
        for (qvl::IObject* factory : {static_cast<qvl::IObject*>(stacks.Get()), static_cast<qvl::IObject*>(first.Get())}) {
            if (auto imports = qvl::QueryRef<qvl::IImportsContainer>(factory)) {
                imports->SetImport("CollectionFactory", proxy(collections.Get()).Get());
                imports->SetImport("SimpleMap", proxy(simpleMaps.Get()).Get());
            }
        }
#endif
    }
    static qvl::Ref<shelltest::CProxy> proxy(qvl::IObject* object)
    {
        return qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(object));
    }

    qvl::Ref<qvl::IStringFactory> strings;
    qvl::Ref<qvl::IVariantFactory> variants;
    qvl::Ref<qvl::ICollectionFactory> collections;
    qvl::Ref<qvl::IFactory> simpleMaps;
    qvl::Ref<CJSONSerializerFactory> serializers;
    qvl::Ref<qvl::IImageFactory> images;
    qvl::Ref<vk::server::IFramePileFactory2> stacks;
};

inline Services& TheServices()
{
    static Services* services = new Services();
    return *services;
}

// The stereo output plug-ins, loaded once (they stay loaded to the end).
inline stereotest::StereoOutRig* StereoPlugins()
{
    static stereotest::StereoOutRig* rig = [] {
        auto* made = new stereotest::StereoOutRig();
        return made->Ok() ? made : nullptr;
    }();
    return rig;
}

constexpr const char* kImports[] = {"StringFactory", "VariantFactory",   "Collection",
                                    "SimpleMapFactory", "SerializerFactory", "ConfigFactory",
                                    "StereoOut", "LayerRenderingDataFactory", "FramePileFactory", "Logger"};

// Wires the host's imports for one test and takes them away after it, so
// that the shell's own tests see the host as they expect it.
class Wiring {
public:
    explicit Wiring(bool withStereoOutput = true)
    {
        TestApplication();
        Services& s = TheServices();
        config = qvl::Ref<CConfigFactory>(new CConfigFactory());
        app = CApplication::GetInstanceRef();
        Set("StringFactory", s.strings.Get());
        Set("VariantFactory", s.variants.Get());
        Set("Collection", s.collections.Get());
        Set("SimpleMapFactory", s.simpleMaps.Get());
        Set("SerializerFactory", static_cast<qvl::ISerializerFactory*>(s.serializers.Get()));
        Set("ConfigFactory", config.Get());
        if (s.stacks)
            Set("FramePileFactory", s.stacks.Get());
        if (withStereoOutput) {
            if (stereotest::StereoOutRig* rig = StereoPlugins()) {
                Set("StereoOut", rig->outClass.Get());
                Set("LayerRenderingDataFactory", rig->recordFactory.Get());
            }
        }
    }
    ~Wiring()
    {
        for (const char* property : kImports)
            app->SetImport(property, nullptr);
    }
    void Set(const char* property, qvl::IObject* object)
    {
        app->SetImport(property, Services::proxy(object).Get());
    }
    CMemoryConfig& Config() { return *config->config; }

    qvl::Ref<CApplication> app;
    qvl::Ref<CConfigFactory> config;
};

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// A picture of one colour.
inline qvl::Ref<qvl::IImage> SolidPicture(int width, int height, Rgba colour)
{
    qvl::Ref<qvl::IImage> image;
    TheServices().images->CreateImage(width, height, qvl::IF_RGBA, qvl::IR_8U, qvl::IO_TOPLEFT, image.OutParam());
    image->LockForWrite();
    auto* pixels = static_cast<uint8_t*>(image->GetData());
    for (int i = 0; i < width * height; ++i) {
        pixels[i * 4 + 0] = colour.r;
        pixels[i * 4 + 1] = colour.g;
        pixels[i * 4 + 2] = colour.b;
        pixels[i * 4 + 3] = colour.a;
    }
    image->Unlock();
    return image;
}

// A layer that shows a solid left picture for frames 1 and 4 and a solid
// right picture for frames 2 and 5 over a canvas rectangle, and records what
// the view asks of it.
class CTestLayer : public vk::IDataViewLayer6, public qvl::ObjectImpl {
public:
    CTestLayer(std::string title, vk::RectF rect, Rgba left, Rgba right)
        : title(std::move(title)), rect(rect), data(datatest::Item("data")->Data())
    {
        const int w = static_cast<int>(rect.width);
        const int h = static_cast<int>(rect.height);
        leftPicture = SolidPicture(w, h, left);
        rightPicture = SolidPicture(w, h, right);
    }
    QVL_IMPLEMENT_OBJECT(CTestLayer)
    int QueryInterface(const char* id, void** out) override
    {
        using namespace vk;
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<IDataViewLayer6>(IDataViewLayer6::IID(), this),
                                    qvl::QueryPart<IDataViewLayer6>(IDataViewLayer5::IID(), this),
                                    qvl::QueryPart<IDataViewLayer6>(IDataViewLayer4::IID(), this),
                                    qvl::QueryPart<IDataViewLayer6>(IDataViewLayer3::IID(), this),
                                    qvl::QueryPart<IDataViewLayer6>(IDataViewLayer2::IID(), this),
                                    qvl::QueryPart<IDataViewLayer6>(IDataViewLayer1::IID(), this),
                                    qvl::QueryPart<IDataViewLayer6>(IDataViewLayer::IID(), this),
                                    qvl::QueryPart<IDataViewLayer6>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<IDataViewLayer6>(qvl::IObjectBase::IID(), this)});
    }
    int OnAttachedToView(qvl::IObject*) override
    {
        ++attached;
        return 0;
    }
    int OnDetachedFromView(qvl::IObject*) override
    {
        ++detached;
        return 0;
    }
    int OnViewActivated() override { return 0; }
    int OnViewDeactivated() override { return 0; }
    int GetData(vk::IData** out) override
    {
        *out = qvl::Ref<vk::IData>(data.Get()).Detach();
        return 0;
    }
    int GetTitle(qvl::IString** out) override
    {
        *out = qvl::String::Create(title);
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IDataViewLayer, TitleChanged, "TitleChanged")
    int RenderDefault(vk::IContext*, qvl::IImage**, vk::RectF*) override { return -2; }
    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context) override
    {
        int kind = 0;
        event->GetEventKind(&kind);
        int x = 0, y = 0;
        event->GetPosition(&x, &y);
        int frame = 0;
        context->GetFrame(&frame);
        mouse.push_back({kind, x, y, frame});
        if (handleMouse)
            event->SetHandled();
        return 0;
    }
    int OnMouseWheel(vk::IMouseWheelEvent* event, vk::IContext*) override
    {
        int delta = 0;
        event->GetDelta(&delta);
        wheel.push_back(delta);
        return 0;
    }
    int GetState(vk::IDataViewLayerState** out) override
    {
        *out = nullptr;
        return 0;
    }
    int SetState(vk::IDataViewLayerState*) override { return 0; }
    QVL_IMPLEMENT_EVENT(vk::IDataViewLayer, Updated, "Updated")
    int GetRectShift(float*) override { return -2; }
    int SetRectShift(const float*) override { return -2; }
    int GetOpacity(uint8_t* out) override
    {
        *out = opacity;
        return 0;
    }
    int SetOpacity(uint8_t value) override
    {
        opacity = value;
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IDataViewLayer, RectShiftChanged, "RectShiftChanged")
    QVL_IMPLEMENT_EVENT(vk::IDataViewLayer, AlphaChanged, "AlphaChanged")
    int SetRenderedFrame(vk::server::IFramePileBase*) override
    {
        ++framesHandedBack;
        return 0;
    }
    int Render(vk::IContext* context, qvl::IImage** out, vk::RectF* imageRect, vk::RectF* clipRect) override
    {
        ++renders;
        if (fail)
            return -1;
        int frame = 0;
        context->GetFrame(&frame);
        const bool left = frame == 1 || frame == 4;
        *out = qvl::Ref<qvl::IImage>(left ? leftPicture.Get() : rightPicture.Get()).Detach();
        *imageRect = rect;
        if (clipRect != nullptr)
            *clipRect = rect;
        return 0;
    }
    int GetVisible(bool* out) override
    {
        *out = visible;
        return 0;
    }
    int SetVisible(bool value) override
    {
        visible = value;
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IDataViewLayer3, VisibleChanged, "VisibleChanged")
    int OnKeyEvent(vk::IKeyEvent* event, vk::IContext*) override
    {
        int key = 0;
        event->GetKey(&key);
        keys.push_back(key);
        return 0;
    }
    int GetRotation(float* out) override
    {
        *out = 0.0f;
        return 0;
    }
    int SetRotation(float) override { return 1; }
    bool NeedsImmediateRepaint() override { return false; }

    void FireUpdated() { m_events.Fire(vk::IDataViewLayer::IID(), "Updated", AsLayer(), nullptr); }
    vk::IDataViewLayer* AsLayer() { return static_cast<vk::IDataViewLayer6*>(this); }

    struct Mouse {
        int kind, x, y, frame;
    };
    std::string title;
    vk::RectF rect;
    qvl::Ref<vk::IData> data;
    qvl::Ref<qvl::IImage> leftPicture;
    qvl::Ref<qvl::IImage> rightPicture;
    bool fail = false;
    bool visible = true;
    bool handleMouse = false;
    uint8_t opacity = 255;
    int renders = 0;
    int attached = 0;
    int detached = 0;
    int framesHandedBack = 0;
    std::vector<Mouse> mouse;
    std::vector<int> wheel;
    std::vector<int> keys;
};

inline qvl::Ref<CTestLayer> MakeLayer(const char* title, vk::RectF rect = {-10, -10, 20, 20},
                                      Rgba left = {255, 0, 0, 255}, Rgba right = {0, 255, 0, 255})
{
    return qvl::Ref<CTestLayer>(new CTestLayer(title, rect, left, right));
}

// An overlay of the first version only (or of the newer ones), recording
// its calls.
class CTestOverlay : public vk::IOverlay2, public qvl::ObjectImpl {
public:
    explicit CTestOverlay(bool newer = true) : m_newer(newer) {}
    QVL_IMPLEMENT_OBJECT(CTestOverlay)
    int QueryInterface(const char* id, void** out) override
    {
        if (!m_newer)
            return qvl::QueryFromTable(id, out,
                                       {qvl::QueryPart<vk::IOverlay2>(vk::IOverlay::IID(), this),
                                        qvl::QueryPart<vk::IOverlay2>(qvl::IObject::IID(), this),
                                        qvl::QueryPart<vk::IOverlay2>(qvl::IObjectBase::IID(), this)});
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IOverlay2>(vk::IOverlay2::IID(), this),
                                    qvl::QueryPart<vk::IOverlay2>(vk::IOverlay1::IID(), this),
                                    qvl::QueryPart<vk::IOverlay2>(vk::IOverlay::IID(), this),
                                    qvl::QueryPart<vk::IOverlay2>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IOverlay2>(qvl::IObjectBase::IID(), this)});
    }
    int Draw(stereoout::IBasic2DRenderer*, vk::IContext* context) override
    {
        int frame = 0;
        context->GetFrame(&frame);
        draws.push_back(frame);
        return 0;
    }
    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext*) override
    {
        int kind = 0;
        event->GetEventKind(&kind);
        mouse.push_back(kind);
        if (handle)
            event->SetHandled();
        return 0;
    }
    int OnMouseWheel(int, int delta, vk::IContext*) override
    {
        wheel.push_back(delta);
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IOverlay, Updated, "Updated")
    int OnMouseWheelEvent(vk::IMouseWheelEvent* event, vk::IContext*) override
    {
        int delta = 0;
        event->GetDelta(&delta);
        wheel.push_back(delta);
        if (handle)
            event->SetHandled();
        return 0;
    }
    int OnKeyEvent(vk::IKeyEvent* event, vk::IContext*) override
    {
        int key = 0;
        event->GetKey(&key);
        keys.push_back(key);
        return 0;
    }

    bool handle = false;
    std::vector<int> draws;
    std::vector<int> mouse;
    std::vector<int> wheel;
    std::vector<int> keys;

private:
    bool m_newer;
};

using shelltest::CEventLog;

// Listens to every event of the view.
inline qvl::Ref<CEventLog> Listen(CDataView* view)
{
    qvl::Ref<CEventLog> recorder(new CEventLog());
    qvl::INotifiable3* r = recorder.Get();
    vk::IInternalDataView* v = view;
    v->TitleChanged(r, 0, true);
    v->LayersLockedChanged(r, 0, true);
    v->LayerUpdated(r, 0, true);
    v->LayerAdded(r, 0, true);
    v->LayerDeleted(r, 0, true);
    v->LayerMoved(r, 0, true);
    v->LayerShowed(r, 0, true);
    v->LayerHidden(r, 0, true);
    v->LayerActivated(r, 0, true);
    v->LayerDeactivated(r, 0, true);
    v->LayerSelected(r, 0, true);
    v->LayerDeselected(r, 0, true);
    v->FullScreenChanged(r, 0, true);
    v->StereoChanged(r, 0, true);
    v->MonoFrameChanged(r, 0, true);
    v->InvertModeChanged(r, 0, true);
    v->StereoModeChanged(r, 0, true);
    v->ScaleChanged(r, 0, true);
    v->CanvasShiftChanged(r, 0, true);
    v->FPSChanged(r, 0, true);
    v->OverlayUpdated(r, 0, true);
    v->LockModeChanged(r, 0, true);
    v->StereoHorizontalShiftChanged(r, 0, true);
    v->LayersSelected(r, 0, true);
    static_cast<coop::ICooperable*>(view)->StateChanged(r, 0, true);
    return recorder;
}

inline qvl::Ref<CDataView> NewView()
{
    return qvl::Ref<CDataView>(new CDataView());
}

// Shows the view's widget at the given size and lets it make its stereo
// output; null when the window never came up.
inline CDataViewWidget* ShowWidget(CDataView* view, int width, int height)
{
    CDataViewWidget* widget = view->Widget();
    widget->resize(width, height);
    widget->show();
    if (!ProcessUntil([widget] { return widget->isVisible() && widget->windowHandle() != nullptr &&
                                        widget->windowHandle()->isExposed(); }))
        return nullptr;
    widget->updateGL();
    return widget->StereoOut() != nullptr ? widget : nullptr;
}

}  // namespace viewtest
