/*
 * Relays the selected video layer's pictures to the headset feed, as one picture or as a left and
 * right pair. Initialize subscribes to layer selection and builds the panel, and each selection
 * swaps the weakly held frame source and subscribes to its frame changes. A selection, a frame
 * change and a click that enables the output all end in FeedCurrentFrame, which goes on only while
 * output is enabled and the source is still alive. FeedFrame then converts the images and sends
 * their size before their pixels. The feed is looked up again for each use, so without it those
 * steps send nothing.
 */
#include "OculusPlugin.h"

#include <vk/client/ApplicationParts.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataViewLayer.h>

#include <QFrame>
#include <QVBoxLayout>

// The source that this file's check lines name.
namespace {
const char* const kCheckSource = "Src/COculusPlugin";
}  // namespace

namespace {

const char* const kDockTab = "com.velquor.vk.client.tools.data/1.0";
const char* const kPanelId = "com.velquor.vk.client.panel.oculus/1.0";
const int kPanelOrder = 100;

}  // namespace

COculusPlugin::~COculusPlugin()
{
    // Clearing a QPointer only forgets the widget and does not delete it.
    m_button.clear();
    m_widget.clear();
    m_panelItem.Reset();
    m_frameSource = nullptr;
    m_tabsArea = nullptr;
}

int COculusPlugin::QueryInterface(const char* id, void** out)
{
    // Both base interface ids are answered through the IGUIPlugin part, which settles which of the
    // several bases stands for the object.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this)});
}

int COculusPlugin::Initialize()
{
    m_tabsArea = vk::TabsAreaOf<vk::IViewTabsArea2>(GetImport<vk::IApplication>("Application").Get()).Get();
    // Without a tabs area there is no selection to follow, so initialisation ends here and no
    // panel is built.
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_tabsArea, kCheckSource, __LINE__);
    m_tabsArea.Connect<vk::IViewTabsArea2>(&vk::IViewTabsArea2::ViewLayerSelected, this,
                                           &COculusPlugin::OnViewLayerSelected, qvl::DELIVERY_OWNER_THREAD);
    BuildPanel();
    return 0;
}

int COculusPlugin::Uninitialize()
{
    // The connections go first, while m_tabsArea still refers to the area they were made on.
    m_tabsArea.ReleaseConnections();
    m_tabsArea = nullptr;
    m_frameSource = nullptr;
    return 0;
}

void COculusPlugin::BuildPanel()
{
    qvl::Ref<vk::IApplication2> application = GetImport<vk::IApplication2>("Application");
    qvl::Ref<vk::IAccordion> accordion;
    if (application)
        application->GetAccordion(kDockTab, accordion.OutParam());

    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    auto* frame = new QFrame(widget);
    auto* frameLayout = new QVBoxLayout(frame);
    auto* button = new QPushButton("Enable Oculus", frame);
    frameLayout->addWidget(button);
    layout->addWidget(frame);
    // Qt parentage owns the frame and the button through this widget. The two members are
    // QPointers, so they turn null if the widgets are deleted elsewhere, which is why the click
    // handler tests m_button.
    m_widget = widget;
    m_button = button;
    connect(button, &QPushButton::clicked, this, &COculusPlugin::OnEnableOculusClicked);

    m_panelItem.Reset();
    if (accordion)
        accordion->AddDialog("Oculus Rift", kPanelId, kPanelOrder, widget, true, m_panelItem.OutParam());
}

void COculusPlugin::OnEnableOculusClicked()
{
    // The label names what the next click will do: the first click sets m_enabled to true, shows
    // "Disable Oculus" and calls Start.
    m_enabled = !m_enabled;
    if (m_button)
        m_button->setText(QString(m_enabled ? "Disable" : "Enable") + " Oculus");
    qvl::Ref<vk::oculus::IHeadsetFeed> headset = Headset();
    if (!headset)
        return;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(m_enabled ? headset->Start() : headset->Stop(), kCheckSource, __LINE__);
    // A still picture or a model draws no new frame until something moves
    // it: the headset starts with the frame the layer shows now.
    if (m_enabled)
        FeedCurrentFrame();
}

void COculusPlugin::OnViewLayerSelected(qvl::NotifyData& notification)
{
    // Forgetting the old source first means that a selection without a video stream leaves nothing
    // to feed.
    m_frameSource = nullptr;
    if (qvl::Ref<vk::IDataViewLayerMessage> message = qvl::QueryRef<vk::IDataViewLayerMessage>(notification.argument)) {
        qvl::Ref<qvl::IObject> sender, layer;
        message->GetSender(sender.OutParam());
        message->GetLayer(layer.OutParam());
        qvl::Ref<vk::IVideoStream> stream = qvl::QueryRef<vk::IVideoStream>(layer.Get());
        if (sender && stream) {
            m_frameSource = stream.Get();
            m_frameSource.Connect<vk::IVideoStream>(&vk::IVideoStream::FrameChangedEvent, this,
                                                    &COculusPlugin::OnFrameChanged, qvl::DELIVERY_OWNER_THREAD);
        }
    }
    // This runs even while output is disabled. It has to come before the feed below, because
    // FeedFrame sets the real picture size and a later reset would undo it.
    if (qvl::Ref<vk::oculus::IHeadsetFeed> headset = Headset())
        headset->SetFrameSize(GL_RGB, 400, 300);
    // The newly selected layer's frame replaces the old one at once, rather
    // than the blank pictures of the reset until that layer draws again.
    FeedCurrentFrame();
}

void COculusPlugin::OnFrameChanged(qvl::NotifyData&) { FeedCurrentFrame(); }

void COculusPlugin::FeedCurrentFrame()
{
    if (!m_enabled)
        return;
    // The source is held weakly, so a closed layer gives null here; the locked reference keeps the
    // stream alive for the rest of the call.
    qvl::Ref<vk::IVideoStream> stream = m_frameSource.Lock();
    if (!stream)
        return;
    qvl::Ref<vk::server::IConstFramePile> frame;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(stream->GetCurrentFrame(frame.OutParam()), kCheckSource, __LINE__);
    if (frame)
        FeedFrame(frame.Get());
}

void COculusPlugin::FeedFrame(vk::server::IConstFramePile* frame)
{
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(frame, kCheckSource, __LINE__);
    const int count = frame->GetCount();
    QVL_ASSERT_AND_RETURN_IF_AT(count <= 0, kCheckSource, __LINE__);
    // A prepared picture may point straight into its image's pixels, so both references must be
    // held until the headset has been given the frame.
    qvl::Ref<qvl::IConstImage> leftImage, rightImage;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(frame->GetConstImage(0, leftImage.OutParam()), kCheckSource, __LINE__);
    // One image is sent as mono. With two or more, image 0 is the left eye and image 1 the right,
    // and further images are not read.
    if (count >= 2)
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(frame->GetConstImage(1, rightImage.OutParam()), kCheckSource, __LINE__);

    // The headset copies width x height pixels of the size it was given:
    // every picture is brought to 8-bit samples of three or four channels
    // first, and a pair whose halves differ in shape is not sent.
    HeadsetPicture left, right;
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(PrepareHeadsetPicture(leftImage.Get(), left), kCheckSource, __LINE__);
    if (rightImage) {
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(PrepareHeadsetPicture(rightImage.Get(), right), kCheckSource, __LINE__);
        QVL_ASSERT_AND_RETURN_IF_AT(!left.SameShape(right), kCheckSource, __LINE__);
    }

    qvl::Ref<vk::oculus::IHeadsetFeed> headset = Headset();
    if (!headset)
        return;
    // The size must be in place before the pixels, since it decides how many bytes are read. The
    // left picture's shape serves for both, as the pair was checked to match.
    QVL_ASSERT_AND_RETURN_IF_FAILED_AT(headset->SetFrameSize(left.format, left.width, left.height), kCheckSource,
                                       __LINE__);
    if (rightImage)
        headset->SetStereoFrame(left.pixels, right.pixels);
    else
        headset->SetMonoFrame(left.pixels);
}
