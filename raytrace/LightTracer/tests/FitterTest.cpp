// The parameter fitter keeps what it is given; its anchor announces its end once; the
// events container notifies by source, mask and cookie order.
#include "InterfaceFactory.h"
#include "ParameterFitter.h"
#include "ReprojectionsRenderer.h"
#include "SimpleImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An event handler that stores what it is told. Its reference count is a constant 1 and Release
// never deletes, because the tests keep it on the stack. It therefore has to outlive any container
// that may still notify it.
struct Recorder final : pvxcom::IEventHandler {
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    void* QueryInterface(pvxcom::GUID) override { return nullptr; }
    void* QueryInterface(const pvxcom::GUID*) override { return nullptr; }
    void OnEvent(pvxcom::IObjectBase* sender, pvxcom::GUID, std::int32_t code, void*) override
    {
        // Both lists grow together, so the same index in each describes one event.
        codes.push_back(code);
        senders.push_back(sender);
    }
    std::vector<std::int32_t> codes;
    std::vector<pvxcom::IObjectBase*> senders;
};

TEST(FitterTest, KeepsOneRecordPerImage)
{
    pvxcom::Ref<IImmersionInterfaceFactory> factory(CreateInterfaceFactory());
    IParameterFitter* raw = nullptr;
    ASSERT_EQ(factory->CreateParameterFitter(&raw), kLtOk);
    pvxcom::Ref<IParameterFitter> fitter(raw);
    auto* fit = static_cast<CParameterFitter*>(raw);

    IReprojectionsRenderer* other = nullptr;
    factory->CreateReprojectionsRenderer(&other);
    // The Ref takes over the reference the factory handed out and adds none of its own. The count
    // of 3 below depends on that.
    pvxcom::Ref<IReprojectionsRenderer> object(other);
    // Setting the same object twice must leave the fitter with one reference. A leaked one would
    // make the count 4.
    fitter->SetObjectA(object.Get());
    fitter->SetObjectA(object.Get());
    EXPECT_EQ(object->AddRef(), 3) << "ours, the fitter's, and this one";
    // Gives back the reference taken inside the expectation above.
    object->Release();

    std::vector<CParameterFitter::Record> records(3);
    for (int k = 0; k < 3; ++k)
        records[k].fill(static_cast<std::uint8_t>(k + 1));
    // Three images through the library's own list type.
    auto* images = new CImageRefVector;
    // The Ref owns the list, while images stays as a plain pointer for Append and Clear and is
    // valid only as long as list is.
    pvxcom::Ref<IVectorWrapper<IImageWrapper*>> list(images);
    for (int k = 0; k < 3; ++k)
        images->Append(new CSimpleImage(0, 1, 1, 1));
    // The record pointer carries no length. The number of records comes from the image list, so
    // the array must hold at least one per image.
    fitter->FitParameters(nullptr, list.Get(), records.data());
    ASSERT_EQ(fit->FrameRecords().size(), 3u);
    // The third record was filled with 3, so a late byte shows that the copy reaches at least 96
    // bytes into it.
    EXPECT_EQ(fit->FrameRecords()[2][95], 3);
    images->Clear();
    images->Append(new CSimpleImage(0, 1, 1, 1));
    fitter->FitParameters(nullptr, list.Get(), records.data());
    // A new fit replaces the earlier records: one image after three leaves one, not four.
    EXPECT_EQ(fit->FrameRecords().size(), 1u);
    // The cast picks the overload, which a bare nullptr would not do here. A null list counts as
    // no images and empties the records.
    fitter->FitParameters(nullptr, static_cast<IVectorWrapper<IImageWrapper*>*>(nullptr), records.data());
    EXPECT_TRUE(fit->FrameRecords().empty());

    // Without records to copy (a null pointer would be read) the records stay zero.
    fitter->FitParameters(nullptr, list.Get(), nullptr);
    ASSERT_EQ(fit->FrameRecords().size(), 1u);
    EXPECT_EQ(fit->FrameRecords()[0][0], 0);
    // Calls the overload that takes untyped pointers. The only demand is that it returns with both
    // of them null.
    fitter->FitParameters(nullptr, static_cast<void*>(nullptr), static_cast<const void*>(nullptr));
}

TEST(FitterTest, AnchorAnnouncesTheFittersEndOnce)
{
    Recorder recorder, other;
    auto* fitter = new CParameterFitter;
    // This is the only reference, so the Release below brings the count to 0 and ends the fitter.
    fitter->AddRef();
    fitter->Anchor().Subscribe(pvxcom::kIID_IEventsContainerWeakRef, pvxcom::kEventDestroyed, &recorder);
    fitter->Anchor().Subscribe(pvxcom::kIID_IObjectBase, pvxcom::kEventDestroyed, &other);  // another source
    // Taken while the fitter still exists. Afterwards the pointer is only compared, never
    // followed. The cast goes through IEventsContainerWeakRef to name that interface's IObjectBase
    // part.
    pvxcom::IObjectBase* anchor = static_cast<pvxcom::IEventsContainerWeakRef*>(&fitter->Anchor());
    EXPECT_EQ(fitter->Release(), 0);
    // Comparing with a one-element list checks both the code and that it came exactly once.
    EXPECT_EQ(recorder.codes, std::vector<std::int32_t>{pvxcom::kEventDestroyed});
    EXPECT_EQ(recorder.senders, std::vector<pvxcom::IObjectBase*>{anchor}) << "the container itself is the sender";
    EXPECT_TRUE(other.codes.empty());
}

TEST(EventsContainerTest, CookiesMasksAndRemoval)
{
    pvxcom::EventsContanerImpl container;
    Recorder a, b;
    // Cookies start at 1. The mask 0x3 shares a bit with the event 0x2 fired below, while 0x4 does
    // not, so only the first handler hears it.
    EXPECT_EQ(container.Subscribe(pvxcom::kIID_IObjectBase, 0x3, &a), 1);
    EXPECT_EQ(container.Subscribe(pvxcom::kIID_IObjectBase, 0x4, &b), 2);
    container.Fire(nullptr, pvxcom::kIID_IObjectBase, 0x2, nullptr);
    EXPECT_EQ(a.codes.size(), 1u);
    EXPECT_TRUE(b.codes.empty());
    EXPECT_EQ(container.Unsubscribe(1), 1);
    // A cookie that is already gone gives 0 instead of 1.
    EXPECT_EQ(container.Unsubscribe(1), 0);
    EXPECT_EQ(container.Subscribe(pvxcom::kIID_IObjectBase, 0x4, &b), 3) << "cookies are not reused";
    // Passing -1 removes every subscription. The second handler is still registered under cookies
    // 2 and 3, and either one would have recorded the 0x4 event.
    container.Unsubscribe(-1);
    container.Fire(nullptr, pvxcom::kIID_IObjectBase, 0x4, nullptr);
    EXPECT_TRUE(b.codes.empty());
}

TEST(VisibilityBuilderTest, RendersNothing)
{
    pvxcom::Ref<IImmersionInterfaceFactory> factory(CreateInterfaceFactory());
    IVisibilityBuilder* raw = nullptr;
    ASSERT_EQ(factory->CreateVisibilityBuilder(&raw), kLtOk);
    pvxcom::Ref<IVisibilityBuilder> builder(raw);
    EXPECT_EQ(builder->QueryInterface(&lighttracer::kIID_Renderer), raw);
    IImageWrapper* image = nullptr;
    // Success does not mean there is a picture: the call returns kLtOk and leaves the image
    // pointer null.
    EXPECT_EQ(builder->Render(&image, nullptr), kLtOk);
    EXPECT_EQ(image, nullptr);
}

}  // namespace
