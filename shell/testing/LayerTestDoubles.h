// Stand-ins for what the layers meet in the running program: the services
// reached through the shell core's imports, pass contexts, and data items
// (picture, stereo picture, live stream).
#pragma once

#include <vk/IData.h>
#include <vk/IMetadataContainer.h>
#include <vk/IPictureData.h>
#include <vk/IStereoImage.h>
#include <vk/IVideoData.h>
#include <vk/client/IContext.h>
#include <vk/client/IDataView.h>

#include <Collection.h>
#include <FramePileFactory.h>
#include <FramePileFactory2.h>
#include <ImageFactory.h>
#include <JSONSerializerFactory.h>
#include <PictureKit.h>
#include <SimpleMapFactory.h>
#include <String.h>
#include <VariantFactory.h>

#include "TestDeserializers.h"
#include "TestProxy.h"

#include <qvl/interfaces/IPlugin.h>

#include <map>
#include <string>
#include <vector>

namespace layertest {

using qvl::Ref;
using shelltest::CProxy;

// Wraps the object even when it is null, whereas shelltest::CoreImport sets a null import instead
// of a proxy. The returned Ref owns the new proxy, so hold it while its raw pointer is in use; as
// an unnamed temporary it lasts to the end of the full expression.
inline Ref<qvl::IObject> ProxyOf(qvl::IObject* object) { return Ref<qvl::IObject>(new CProxy(object)); }

// A pass context with a fixed frame code, in the view `view` (none unless
// set).
class CContext : public vk::IContext1, public qvl::ObjectImpl {
public:
    // A negative frame makes a context whose GetFrame fails; zero and above are valid frame codes.
    explicit CContext(int frame) : frame(frame) {}
    QVL_IMPLEMENT_OBJECT(CContext)
    int QueryInterface(const char* id, void** out) override
    {
        // The older IContext identifier and the two base ones lead to the same IContext1 part, so
        // a caller that knows just the first version of the interface is served too.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IContext1>(vk::IContext1::IID(), this),
                                    qvl::QueryPart<vk::IContext1>(vk::IContext::IID(), this),
                                    qvl::QueryPart<vk::IContext1>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IContext1>(qvl::IObjectBase::IID(), this)});
    }
    // The temporary Ref copies the member and Detach hands its reference to the caller, so the
    // context keeps its own. With no view set this still returns 0 and gives null, so the caller
    // has to test the pointer, not the status.
    int GetDataView(vk::IDataView** out) override
    {
        *out = Ref<vk::IDataView>(view).Detach();
        return 0;
    }
    int GetPassKind(int* out) override
    {
        *out = vk::PASS_MONO_LEFT;
        return 0;
    }
    // The value is written in both cases and the status tells them apart: frame 0 gives 0 with
    // success, frame -1 gives -1 with the status -1.
    int GetFrame(int* out) override
    {
        *out = frame;
        return frame < 0 ? -1 : 0;
    }
    int GetViewport(vk::RectF* out) override
    {
        *out = vk::RectF{0, 0, 800, 600};
        return 0;
    }
    // This rectangle, the viewport, the scale and the shift describe one geometry and have to
    // change together. At scale 1 and shift 0 the canvas origin lies in the middle of the 800 by
    // 600 viewport: -400 + 800 / 2 = 0 across and -300 + 600 / 2 = 0 down.
    int GetVisibleCanvasRect(vk::RectF* out) override
    {
        *out = vk::RectF{-400, -300, 800, 600};
        return 0;
    }
    int GetScale(float* out) override
    {
        *out = 1;
        return 0;
    }
    int GetCanvasShift(float out[2]) override
    {
        out[0] = out[1] = 0;
        return 0;
    }
    // Both conversions refuse with -2 and leave the output array untouched, so a layer under test
    // has to work from the rectangles, scale and shift above.
    int ScreenToCanvas(vk::PointF, float*) override { return -2; }
    int CanvasToScreen(vk::PointF, float*) override { return -2; }
    // Public and not const, so one context can serve several passes with a different frame code
    // each time.
    int frame;
    Ref<vk::IDataView> view;
};

// Name, type, controller and metadata of a test data item; the controller
// stays null unless the item is played (a video).
class CItemBase {
public:
    // Creates a new map for each item, so metadata written to one item does not show up in
    // another.
    CItemBase(std::string name, std::string type) : m_name(std::move(name)), m_type(std::move(type))
    {
        Ref<qvl::CSimpleMapFactory> maps;
        qvl::CSimpleMapFactory::GetInstance(&maps);
        Ref<qvl::IObject> map;
        static_cast<qvl::IFactory*>(maps.Get())->CreateObject(map.OutParam());
        // The factory hands out a plain IObject, so the map interface has to be queried for before
        // it can be kept.
        metadata = qvl::QueryRef<qvl::ISimpleMap>(map.Get());
    }
    std::string m_name;
    std::string m_type;
    Ref<qvl::IObject> controller;
    Ref<qvl::ISimpleMap> metadata;
};

// These bodies are a macro and not methods of CItemBase because CItemBase does not derive from the
// interfaces that declare them, so methods there would override nothing and the items would stay
// abstract. Use it inside a class that derives from CItemBase, whose members it reads. Each getter
// hands out a reference of the caller's own; a null controller is given with status 0. Metadata
// notifications are accepted but reach nobody: NotifyMetadataUpdated fires nothing and
// MetadataUpdatedEvent drops the subscriber.
#define LAYERTEST_ITEM_OPERATIONS                                                                                      \
    int GetName(qvl::IString** out) override                                                                           \
    {                                                                                                                  \
        *out = qvl::String::Create(m_name);                                                                            \
        return 0;                                                                                                      \
    }                                                                                                                  \
    int SetName(const char* n) override                                                                                \
    {                                                                                                                  \
        m_name = n;                                                                                                    \
        return 0;                                                                                                      \
    }                                                                                                                  \
    int GetType(qvl::IString** out) override                                                                           \
    {                                                                                                                  \
        *out = qvl::String::Create(m_type);                                                                            \
        return 0;                                                                                                      \
    }                                                                                                                  \
    int GetController(qvl::IObject** out) override                                                                     \
    {                                                                                                                  \
        *out = Ref<qvl::IObject>(controller).Detach();                                                                 \
        return 0;                                                                                                      \
    }                                                                                                                  \
    int GetMetadata(qvl::ISimpleMap** out) override                                                                    \
    {                                                                                                                  \
        *out = Ref<qvl::ISimpleMap>(metadata).Detach();                                                                \
        return 0;                                                                                                      \
    }                                                                                                                  \
    int NotifyMetadataUpdated() override { return 0; }                                                                 \
    int SetMetadata(qvl::ISimpleMap* map) override                                                                     \
    {                                                                                                                  \
        metadata = map;                                                                                                \
        return 0;                                                                                                      \
    }                                                                                                                  \
    void MetadataUpdatedEvent(qvl::INotifiable3*, uintptr_t, bool) override {}

// A still picture.
class CPicture : public vk::IPictureData,
                 public vk::IData,
                 public vk::IMetadataContainer,
                 public CItemBase,
                 public qvl::ObjectImpl {
public:
    // In the initialiser image(image) the outer name is the member and the inner one the
    // parameter. The name and type defaults suit tests that care just about the pixels.
    CPicture(qvl::IConstImage* image, std::string name = "stone", std::string type = "Mono")
        : CItemBase(std::move(name), std::move(type)), image(image)
    {
    }
    QVL_IMPLEMENT_OBJECT(CPicture)
    int QueryInterface(const char* id, void** out) override
    {
        // The base identifiers are answered through the IPictureData part whichever interface the
        // caller holds, so asking two pointers for IObject and comparing the results shows whether
        // they are the same item.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IPictureData>(vk::IPictureData::IID(), this),
                                    qvl::QueryPart<vk::IPictureData>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IPictureData>(qvl::IObjectBase::IID(), this),
                                    qvl::QueryPart<vk::IData>(vk::IData::IID(), this),
                                    qvl::QueryPart<vk::IMetadataContainer>(vk::IMetadataContainer::IID(), this)});
    }
    int GetImage(qvl::IConstImage** out) override
    {
        *out = Ref<qvl::IConstImage>(image).Detach();
        return 0;
    }
    // Announces a change but makes none itself. To swap the picture, assign the image member first
    // and then call this, so that a subscriber that calls GetImage on the event receives the new
    // one.
    int Update() override
    {
        // The interface identifier and event name here have to match those in the UpdatedEvent
        // declaration below, which is where subscribers register.
        m_events.Fire(vk::IPictureData::IID(), "Updated", static_cast<vk::IPictureData*>(this), nullptr);
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IPictureData, UpdatedEvent, "Updated")
    LAYERTEST_ITEM_OPERATIONS
    vk::IData* Data() { return static_cast<vk::IData*>(this); }
    Ref<qvl::IConstImage> image;
};

// A stereo still picture.
class CStereo : public vk::IStereoImage1,
                public vk::IData,
                public vk::IMetadataContainer,
                public CItemBase,
                public qvl::ObjectImpl {
public:
    // The left image must not be null, because the size and format getters call straight into it;
    // the right one is just handed out.
    CStereo(qvl::IConstImage* left, qvl::IConstImage* right) : CItemBase("pair", "Stereo"), left(left), right(right) {}
    QVL_IMPLEMENT_OBJECT(CStereo)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IStereoImage1>(vk::IStereoImage1::IID(), this),
                                    qvl::QueryPart<vk::IStereoImage1>(vk::IStereoImage::IID(), this),
                                    qvl::QueryPart<vk::IStereoImage1>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IStereoImage1>(qvl::IObjectBase::IID(), this),
                                    qvl::QueryPart<vk::IData>(vk::IData::IID(), this),
                                    qvl::QueryPart<vk::IMetadataContainer>(vk::IMetadataContainer::IID(), this)});
    }
    // The left image alone answers the six property getters, and the right one is not compared
    // with it: a 640 by 480 left with a 320 by 240 right reports 640 by 480.
    int GetWidth() override { return left->GetWidth(); }
    int GetHeight() override { return left->GetHeight(); }
    int GetFormat() override { return left->GetFormat(); }
    int GetRepres() override { return left->GetRepres(); }
    int GetOrientation() override { return left->GetOrientation(); }
    int GetPixelSize() override { return left->GetPixelSize(); }
    int GetLeftImage(qvl::IConstImage** out) override
    {
        *out = Ref<qvl::IConstImage>(left).Detach();
        return 0;
    }
    int GetRightImage(qvl::IConstImage** out) override
    {
        *out = Ref<qvl::IConstImage>(right).Detach();
        return 0;
    }
    int Update() override
    {
        // Fired under the IStereoImage1 identifier, the same one UpdatedEvent is declared with,
        // and not under that of the older IStereoImage.
        m_events.Fire(vk::IStereoImage1::IID(), "Updated", static_cast<vk::IStereoImage1*>(this), nullptr);
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IStereoImage1, UpdatedEvent, "Updated")
    LAYERTEST_ITEM_OPERATIONS
    Ref<qvl::IConstImage> left;
    Ref<qvl::IConstImage> right;
};

// A live stream; answers IVideoStream/1.1 only when `full` is set.
class CStream : public vk::IVideoStream1,
                public vk::IData,
                public vk::IMetadataContainer,
                public CItemBase,
                public qvl::ObjectImpl {
public:
    explicit CStream(bool full = true) : CItemBase("camera", "Live"), full(full) {}
    QVL_IMPLEMENT_OBJECT(CStream)
    int QueryInterface(const char* id, void** out) override
    {
        // This check has to come before the table, which lists IVideoStream1 unconditionally. The
        // std::string makes it a comparison of text and not of addresses, and requires a non-null
        // id. CStream(false) therefore refuses IVideoStream1 but still answers IVideoStream, which
        // lets a test take a layer down its path for older streams.
        if (!full && std::string(id) == vk::IVideoStream1::IID())
            return qvl::STATUS_NO_INTERFACE;
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IVideoStream1>(vk::IVideoStream1::IID(), this),
                                    qvl::QueryPart<vk::IVideoStream1>(vk::IVideoStream::IID(), this),
                                    qvl::QueryPart<vk::IVideoStream1>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IVideoStream1>(qvl::IObjectBase::IID(), this),
                                    qvl::QueryPart<vk::IData>(vk::IData::IID(), this),
                                    qvl::QueryPart<vk::IMetadataContainer>(vk::IMetadataContainer::IID(), this)});
    }
    // Declared under IVideoStream, unlike the play and pause events below, so it belongs to the
    // interface that a stream with full unset still answers.
    QVL_IMPLEMENT_EVENT(vk::IVideoStream, FrameChangedEvent, "FrameChanged")
    int GetCurrentFrame(vk::server::IConstFramePile** out) override
    {
        *out = Ref<vk::server::IConstFramePile>(pile).Detach();
        return 0;
    }
    int Play() override
    {
        // Counts the calls and fires no OnPlay event, so a test checks the number here instead of
        // waiting for a notification.
        ++plays;
        return 0;
    }
    int Pause() override { return 0; }
    int IsPlaying(bool* out) override
    {
        *out = plays > 0;
        return 0;
    }
    QVL_IMPLEMENT_EVENT(vk::IVideoStream1, OnPlayEvent, "OnPlay")
    QVL_IMPLEMENT_EVENT(vk::IVideoStream1, OnPauseEvent, "OnPause")
    void FireFrame()
    {
        // Assign pile before calling this, since the event carries no argument and a subscriber
        // fetches the frame through GetCurrentFrame. The identifier is IVideoStream's, to match
        // FrameChangedEvent, although the sender is passed as its IVideoStream1 part.
        m_events.Fire(vk::IVideoStream::IID(), "FrameChanged", static_cast<vk::IVideoStream1*>(this), nullptr);
    }
    LAYERTEST_ITEM_OPERATIONS
    bool full;
    // A count and not a flag, so a test can tell one Play from two; IsPlaying is true from the
    // first call on, as nothing here lowers it.
    int plays = 0;
    // Null until the test sets it, which stands for a stream without a frame yet: GetCurrentFrame
    // then returns 0 with a null pile.
    Ref<vk::server::IConstFramePile> pile;
};

}  // namespace layertest
