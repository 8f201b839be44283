// What the views' tests share: the shell core wired with real value types,
// the JSON codec, image stacks and the stereo output plug-ins, and a double
// of the application host that makes real views and layers; test layers
// with solid pictures; an overlay and an event recorder.
#pragma once

#include "EventLog.h"
#include "HostDouble.h"
#include "TestApplication.h"
#include "TestProxy.h"

#include <DataTestDoubles.h>
#include <SettingsDouble.h>

#include "layers/DataViewLayerFactory.h"
#include "layers/LayerStateFactories.h"
#include "views/DataView.h"
#include "views/DataViewState.h"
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
#include <vk/IData.h>
#include <vk/ILaunchArgs.h>
#include <vk/stereo/IStereoModeSetter.h>

#ifdef SHELL_VIEWS_HAVE_FRAME_PILES
#include <FramePileFactory.h>
#include <FramePileFactory2.h>
#endif

#include <qvl/helpers/Connect.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>
#include <qvl/utils/QVLSerializerUtils.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace viewtest {

// The application's settings store, in memory.
using CMemoryConfig = svctest::CTestSettings;

// Everything the views import, made once per process.
struct Services {
    // Builds the graph from the bottom up: first the plain value factories, then the serializer
    // factory with its imports, then the list of state factories it can read, and last the images
    // and frame stacks. Later steps use the references made by earlier ones, so the order matters.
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
        // Both imports are handed over wrapped in a proxy, not as the bare object. The
        // Deserializers import further down differs: it is a plain collection whose elements are
        // the proxies.
        serializers->SetImport("String", proxy(strings.Get()).Get());
        serializers->SetImport("DeserializersCollection",
                               proxy(static_cast<qvl::IDeserializableCollection*>(index.Get())).Get());
        qvl::Ref<qvl::ICollection> exports(new qvl::Collection());
        qvl::Ref<CDataViewStateFactory> viewStates;
        CDataViewStateFactory::GetInstance(&viewStates);
        // The serid property beside each factory names the format it reads, so a new state type
        // needs its own entry here with its own id before its documents can be matched to a
        // factory.
        exports->Add(
            qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(static_cast<qvl::IDeserializable*>(viewStates.Get()),
                                                              {{"serid", vk::kDataViewStateSerId}}))
                .Get());
        // The layers' states, which a layer's pass copies to read its shift.
        auto addState = [&exports](qvl::IDeserializable* factory, const char* serid) {
            // Does for the four layer states what the statement above does for the view state: one
            // proxy per factory, carrying the format id that the state class itself reports.
            exports->Add(qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(factory, {{"serid", serid}})).Get());
        };
        qvl::Ref<CPictureDataViewLayerStateFactory> pictures;
        CPictureDataViewLayerStateFactory::GetInstance(&pictures);
        addState(pictures.Get(), CPictureDataViewLayerState::FormatId());
        qvl::Ref<CStereoPictureDataViewLayerStateFactory> pairs;
        CStereoPictureDataViewLayerStateFactory::GetInstance(&pairs);
        addState(pairs.Get(), CStereoPictureDataViewLayerState::FormatId());
        qvl::Ref<CVideoStreamDataViewLayerStateFactory> streams;
        CVideoStreamDataViewLayerStateFactory::GetInstance(&streams);
        addState(streams.Get(), CVideoStreamDataViewLayerState::FormatId());
        qvl::Ref<C3DModelDataViewLayerStateFactory> models;
        C3DModelDataViewLayerStateFactory::GetInstance(&models);
        addState(models.Get(), C3DModelDataViewLayerState::FormatId());
        // The serializers were given index earlier, while it had no list. They hold a proxy of the
        // same object, so filling it now is enough and they need not be told again.
        index->SetImport("Deserializers", exports.Get());
        qvl::ImageFactory::CreateInterface(images.OutParam());
#ifdef SHELL_VIEWS_HAVE_FRAME_PILES
        vk::server::CFramePileFactory2::CreateInterface(stacks.OutParam());
        // The stacks take their empty metadata maps from the first factory version.
        qvl::Ref<vk::server::IFramePileFactory> first;
        vk::server::CFramePileFactory::CreateInterface(first.OutParam());
        // Both factory versions get the same collection factory and map factory. One that does not
        // offer IImportsContainer is passed over without an error.
        for (qvl::IObject* factory :
             {static_cast<qvl::IObject*>(stacks.Get()), static_cast<qvl::IObject*>(first.Get())}) {
            if (auto imports = qvl::QueryRef<qvl::IImportsContainer>(factory)) {
                imports->SetImport("CollectionFactory", proxy(collections.Get()).Get());
                imports->SetImport("SimpleMap", proxy(simpleMaps.Get()).Get());
            }
        }
#endif
    }
    // Callers use the result as a temporary, which is gone at the end of their statement. The
    // proxy lives on only through a reference that the receiver takes for itself.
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
    // Stays null in a build without SHELL_VIEWS_HAVE_FRAME_PILES; Wiring tests for that before it
    // sets the FramePileFactory import.
    qvl::Ref<vk::server::IFramePileFactory2> stacks;
};

inline Services& TheServices()
{
    // Made at the first call and never deleted, so the references that tests and plug-ins hold
    // stay valid through the static destructors at process exit.
    static Services* services = new Services();
    return *services;
}

// The stereo output plug-ins, loaded once (they stay loaded to the end).
inline stereotest::StereoOutRig* StereoPlugins()
{
    // The lambda runs once and its result is kept, a null one included: after a failed load later
    // calls return null at once and do not try again.
    static stereotest::StereoOutRig* rig = [] {
        auto* made = new stereotest::StereoOutRig();
        return made->Ok() ? made : nullptr;
    }();
    return rig;
}

// The names the destructor clears, whether or not the constructor set them: Logger is here for
// tests that set it themselves. An import set under a name missing from this list would stay in
// place for the following tests.
constexpr const char* kImports[] = {"StringFactory",     "VariantFactory", "Collection", "SimpleMapFactory",
                                    "SerializerFactory", "ConfigFactory",  "StereoOut",  "LayerRenderingDataFactory",
                                    "FramePileFactory",  "Logger"};

// Wires the shell core's imports for one test and takes them away after it,
// with a double of the host that makes real views and layers.
class Wiring {
public:
    // The application object and the shared services come first, then the host double with its two
    // callbacks, and only then the host scope and the imports. With withStereoOutput false the
    // plug-ins are not even loaded.
    explicit Wiring(bool withStereoOutput = true)
    {
        TestApplication();
        Services& s = TheServices();
        config = qvl::Ref<CMemoryConfig>(new CMemoryConfig());
        app = qvl::Ref<shelltest::CHostDouble>(new shelltest::CHostDouble());
        app->createDataView = [](vk::IDataView** out) {
            if (out == nullptr)
                return static_cast<int>(qvl::STATUS_NULL_POINTER);
            // The local reference ends with the lambda. The second one, taken for the interface
            // pointer, is detached into *out, so the caller owns one reference and has to release
            // it.
            qvl::Ref<CDataView> view(new CDataView());
            *out = qvl::Ref<vk::IDataView>(static_cast<vk::IInternalDataView*>(view.Get())).Detach();
            return 0;
        };
        app->createDataViewLayer = [](vk::IData* data, vk::ICommandLineParameters* options, vk::IDataViewLayer** out) {
            // A fresh factory serves each call. Null options select CreateLayer, and anything else
            // goes to CreateLayerEx with the options passed on.
            qvl::Ref<CDataViewLayerFactory> factory(new CDataViewLayerFactory());
            return options == nullptr ? factory->CreateLayer(data, out) : factory->CreateLayerEx(data, options, out);
        };
        // The callbacks are already in place here, so nothing that reaches the host through this
        // scope can find them empty.
        host.reset(new shelltest::HostScope(app.Get()));
        Set("StringFactory", s.strings.Get());
        Set("VariantFactory", s.variants.Get());
        Set("Collection", s.collections.Get());
        Set("SimpleMapFactory", s.simpleMaps.Get());
        Set("SerializerFactory", static_cast<qvl::ISerializerFactory*>(s.serializers.Get()));
        Set("ConfigFactory", static_cast<config::IConfigFactory*>(config.Get()));
        if (s.stacks)
            Set("FramePileFactory", s.stacks.Get());
        // When the plug-ins cannot be loaded, both imports are simply left out and construction
        // goes on. A test that needs them notices later, for instance by a null result from
        // ShowWidget.
        if (withStereoOutput) {
            if (stereotest::StereoOutRig* rig = StereoPlugins()) {
                Set("StereoOut", rig->outClass.Get());
                Set("LayerRenderingDataFactory", rig->recordFactory.Get());
            }
        }
    }
    // Runs before the members are destroyed, so the imports are cleared while the config and the
    // host double still exist.
    ~Wiring()
    {
        for (const char* property : kImports)
            Unset(property);
    }
    // A copy would clear the shared imports when it died, while the first object was still
    // counting on them. For the same reason two Wirings should not be alive at once.
    Wiring(const Wiring&) = delete;
    Wiring& operator=(const Wiring&) = delete;
    void Set(const char* property, qvl::IObject* object) { shelltest::CoreImport(property, object); }
    // Setting an import to null is how it is removed.
    void Unset(const char* property) { shelltest::CoreImport(property, nullptr); }
    CMemoryConfig& Config() { return *config; }

    qvl::Ref<shelltest::CHostDouble> app;
    // Members die in reverse order, so the scope ends before app, the double it was built on, is
    // released.
    std::unique_ptr<shelltest::HostScope> host;
    qvl::Ref<CMemoryConfig> config;
};

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// A picture of one colour.
inline qvl::Ref<qvl::IImage> SolidPicture(int width, int height, Rgba colour)
{
    qvl::Ref<qvl::IImage> image;
    // Four channels of 8 bits give four bytes per pixel, which is what the i * 4 steps below rely
    // on.
    TheServices().images->CreateImage(width, height, qvl::IF_RGBA, qvl::IR_8U, qvl::IO_TOPLEFT, image.OutParam());
    // The pixels are written between LockForWrite and Unlock, and the image is returned unlocked
    // so that a view can read it.
    image->LockForWrite();
    auto* pixels = static_cast<uint8_t*>(image->GetData());
    // Treats the rows as one unbroken run. In a 20 x 20 picture i = 21 is the second pixel of the
    // second row, at bytes 84 to 87, and the loop writes 1600 bytes in all.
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
    // The pictures take their size from the canvas rectangle with any fraction cut off: a width of
    // 20 gives 20 pixels, and so would 20.7. Both are made once here and shared by all later
    // renders.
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
        // Every layer version leads to the same IDataViewLayer6 part, so code that asks for an old
        // interface and code that asks for the newest one talk to the same object and add to the
        // same records.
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
    // Only counts. A test can compare attached with detached to see that a view let go of a layer
    // as often as it took it.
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
    // Detach gives the caller a reference of its own, while the layer keeps the one in data.
    int GetData(vk::IData** out) override
    {
        *out = qvl::Ref<vk::IData>(data.Get()).Detach();
        return 0;
    }
    // Makes a new string on each call, and Create already returns a reference for the caller to
    // release. Changing title therefore affects the next call, but fires no TitleChanged.
    int GetTitle(qvl::IString** out) override
    {
        *out = qvl::String::Create(title);
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IDataViewLayer, TitleChanged, "TitleChanged")
    int RenderDefault(vk::IContext*, qvl::IImage**, vk::RectF*) override { return -2; }
    // Notes the event together with the frame the context reports, so a test can tell for which
    // eye's picture it was delivered. The event is marked handled only when the test has set
    // handleMouse.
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
    // Records the delta but never marks the event handled, unlike the overlay's OnMouseWheelEvent.
    int OnMouseWheel(vk::IMouseWheelEvent* event, vk::IContext*) override
    {
        int delta = 0;
        event->GetDelta(&delta);
        wheel.push_back(delta);
        return 0;
    }
    // Succeeds with a null state, so a caller has to test the pointer and not just the result.
    int GetState(vk::IDataViewLayerState** out) override
    {
        *out = nullptr;
        return 0;
    }
    int SetState(vk::IDataViewLayerState*) override { return 0; }
    QVL_IMPLEMENT_EVENT(vk::IDataViewLayer, Updated, "Updated")
    int GetRectShift(float*) override { return -2; }
    // Refused, like the getter above: this layer has no shift, and its place on the canvas changes
    // only when a test writes rect.
    int SetRectShift(const float*) override { return -2; }
    int GetOpacity(uint8_t* out) override
    {
        *out = opacity;
        return 0;
    }
    // Stores the value without firing AlphaChanged; a test that wants a redraw after it calls
    // FireUpdated itself.
    int SetOpacity(uint8_t value) override
    {
        opacity = value;
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IDataViewLayer, RectShiftChanged, "RectShiftChanged")
    QVL_IMPLEMENT_EVENT(vk::IDataViewLayer, AlphaChanged, "AlphaChanged")
    int SetRenderedFrame(vk::server::IFramePileBase*) override
    {
        // Only the number of calls is kept; the frame passed in is not looked at or held.
        ++framesHandedBack;
        return 0;
    }
    int Render(vk::IContext* context, qvl::IImage** out, vk::RectF* imageRect, vk::RectF* clipRect) override
    {
        // Counted before the failure check, so renders includes the failed attempts too.
        ++renders;
        // Returns before touching the out parameters, so on failure the caller must not expect a
        // picture or a rectangle.
        if (fail)
            return -1;
        int frame = 0;
        context->GetFrame(&frame);
        // Frames 1 and 4 give the left picture and any other number the right one. With the
        // default colours of MakeLayer, frame 4 comes out red and frame 5 green.
        const bool left = frame == 1 || frame == 4;
        *out = qvl::Ref<qvl::IImage>(left ? leftPicture.Get() : rightPicture.Get()).Detach();
        *imageRect = rect;
        // The clip rectangle may be null, but the image rectangle is written without a test and is
        // required. Both receive the whole rect, so nothing is clipped.
        if (clipRect != nullptr)
            *clipRect = rect;
        return 0;
    }
    int GetVisible(bool* out) override
    {
        *out = visible;
        return 0;
    }
    // Changes what GetVisible reports and fires no VisibleChanged.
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
    // Answers 1, which is not negative and so passes a check for < 0, yet keeps nothing:
    // GetRotation goes on reporting 0.
    int SetRotation(float) override { return 1; }
    bool NeedsImmediateRepaint() override { return false; }

    // Fired under the id of the first layer interface, the same one the Updated event is declared
    // with above. It renders nothing itself; whether a new Render follows is up to the listeners,
    // and the benchmark uses it to have the layers drawn anew in each frame.
    void FireUpdated() { m_events.Fire(vk::IDataViewLayer::IID(), "Updated", AsLayer(), nullptr); }
    vk::IDataViewLayer* AsLayer() { return static_cast<vk::IDataViewLayer6*>(this); }

    struct Mouse {
        int kind, x, y, frame;
    };
    // These fields are public so that tests can both set the behaviour (rect, fail, visible,
    // handleMouse, opacity) and read the records. Writing rect later moves the layer or changes
    // the size it reports, but leaves the pictures at their first size.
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
    // The counters and lists below only grow; a test that cares about one step takes the value
    // before it or clears it.
    int framesHandedBack = 0;
    std::vector<Mouse> mouse;
    std::vector<int> wheel;
    std::vector<int> keys;
};

// The default rectangle is centred on the canvas origin and spans -10 to 10 both ways. Pure red on
// the left and pure green on the right let a single pixel show which eye's picture was drawn.
inline qvl::Ref<CTestLayer> MakeLayer(const char* title, vk::RectF rect = {-10, -10, 20, 20},
                                      Rgba left = {255, 0, 0, 255}, Rgba right = {0, 255, 0, 255})
{
    return qvl::Ref<CTestLayer>(new CTestLayer(title, rect, left, right));
}

// An overlay of the first version only (or of the newer ones), recording
// its calls.
class CTestOverlay : public vk::IOverlay2, public qvl::ObjectImpl {
public:
    // With newer false the object still has all the methods, but admits only to the first
    // interface.
    explicit CTestOverlay(bool newer = true) : m_newer(newer) {}
    QVL_IMPLEMENT_OBJECT(CTestOverlay)
    int QueryInterface(const char* id, void** out) override
    {
        // A query for IOverlay1 or IOverlay2 finds no match in this table, so a caller that asks
        // first has to fall back on the calls of IOverlay.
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
    // Puts nothing on the screen; draws keeps one frame number per call, in call order, so it
    // shows both how often and for which frames the overlay was drawn.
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
    // The older wheel call brings a bare delta and no event, so there is nothing to mark as
    // handled here, whatever handle says.
    int OnMouseWheel(int, int delta, vk::IContext*) override
    {
        wheel.push_back(delta);
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IOverlay, Updated, "Updated")
    int OnMouseWheelEvent(vk::IMouseWheelEvent* event, vk::IContext*) override
    {
        // Goes into the same list as the older call. A wheel turn delivered through both would
        // leave two entries, which a test can see.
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
        // Only recorded: handle has no effect on keys.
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
    // Starts empty and hears only what is fired after this call, so a test that wants to leave out
    // its set-up calls Listen after it.
    qvl::Ref<CEventLog> recorder(new CEventLog());
    qvl::INotifiable3* r = recorder.Get();
    // The events below are connected through IInternalDataView. An event added to the view has to
    // be added here as well, or the log stays silent about it.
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
    // StateChanged is connected through another interface of the view, ICooperable, hence the
    // separate cast.
    static_cast<coop::ICooperable*>(view)->StateChanged(r, 0, true);
    return recorder;
}

inline qvl::Ref<CDataView> NewView() { return qvl::Ref<CDataView>(new CDataView()); }

// Shows the view's widget at the given size and lets it make its stereo
// output; null when the window never came up.
// A move with buttons held (QTest moves carry no buttons on widgets).
inline void SendMove(QWidget* widget, QPoint to, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The button argument is NoButton because a move is caused by no button; those held during a
    // drag go in the buttons set. The event carries the same point in widget and in screen
    // coordinates.
    QMouseEvent event(QEvent::MouseMove, QPointF(to), QPointF(widget->mapToGlobal(to)), Qt::NoButton, buttons,
                      modifiers);
    // sendEvent delivers at once and returns after the handlers have run, so the event can live on
    // the stack and its effects can be checked on the next line.
    QApplication::sendEvent(widget, &event);
}

// A turn of the vertical wheel, or of a horizontal one (a tilted wheel or a
// touch pad's sideways scroll) with horizontal set.
inline void SendWheel(QWidget* widget, QPoint at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      Qt::MouseButtons buttons = Qt::NoButton, bool horizontal = false)
{
    // Qt counts wheel angles in eighths of a degree, so a delta of 120 is one notch of a usual
    // mouse. It goes into y for the vertical wheel and x for the horizontal one, with the other
    // axis at 0.
    const QPoint angle = horizontal ? QPoint(delta, 0) : QPoint(0, delta);
    // The empty point is the pixel delta, so a handler has only the angle to go by.
    QWheelEvent event(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), angle, buttons, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

inline CDataViewWidget* ShowWidget(CDataView* view, int width, int height)
{
    CDataViewWidget* widget = view->Widget();
    widget->resize(width, height);
    widget->show();
    // Being visible is not enough: the native window must exist and be exposed before drawing into
    // it means anything. The handle is tested first because it can be null until the window is
    // created.
    if (!ProcessUntil([widget] {
            return widget->isVisible() && widget->windowHandle() != nullptr && widget->windowHandle()->isExposed();
        }))
        return nullptr;
    // Draws once right away instead of waiting for a paint event, so that the stereo output is
    // there for the check below.
    widget->updateGL();
    // Null therefore has a second cause, a widget that came up without a stereo output. Callers
    // such as the benchmark treat both alike and skip.
    return widget->StereoOut() != nullptr ? widget : nullptr;
}

}  // namespace viewtest
