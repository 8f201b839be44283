/*
 * Tests both stack factories with collections, images and maps made by their own factories. The
 * fixture gets the two stack factories, sets their imports, and prepares two mutable images and
 * one const image. The tests then cover stereo access and result codes, the check lines that
 * failures log, the order of release at a stack's end, and how metadata is shared, copied and
 * announced. SetUp sets the imports afresh for each test, so the test that swaps in NoCollections
 * does not affect the next.
 */
#include "FramePileFactory.h"
#include "FramePileFactory2.h"

#include <FramePile/HardwareAttributesMap.h>
#include <vk/IMetadataContainer.h>

#include <Collection.h>
#include <ImageFactory.h>
#include <SimpleMapFactory.h>

#include <CheckLines.h>
#include <FixedProxy.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using qvl::Ref;
using namespace vk::server;

namespace {

using qvltest::CheckLinesOf;
using testing_support::FixedProxy;

// Counts the notifications it receives, whatever their event, so it must be subscribed just to the
// event under test.
class Counter : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(Counter)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out, {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this)});
    }
    int Notify(qvl::IObject*, const char*, const char*, qvl::IObject*, uintptr_t) override
    {
        ++count;
        return 0;
    }
    int count = 0;
};

// A collection factory that makes nothing.
class NoCollections : public qvl::ICollectionFactory, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(NoCollections)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::ICollectionFactory>(qvl::ICollectionFactory::IID(), this),
                                    qvl::QueryPart<qvl::ICollectionFactory>(qvl::IObject::IID(), this)});
    }
    int CreateCollection(qvl::ICollection** out) override
    {
        *out = nullptr;
        // The tests expect this very code back from CreateStack and CopyStack, which shows that it
        // is passed on unchanged.
        return qvl::STATUS_OUT_OF_MEMORY;
    }
};

class FramePileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ref<qvl::CSimpleMapFactory> maps;
        qvl::CSimpleMapFactory::GetInstance(&maps);
        Ref<qvl::IObject> collections(static_cast<qvl::ICollectionFactory*>(new qvl::CollectionFactory()));
        CFramePileFactory::GetInstance(&m_v1);
        CFramePileFactory2::GetInstance(&m_v2);
        // The version 2.0 factory is not enough on its own: stack maps and collections for copies
        // come from the version 1.0 factory, so both get the same imports.
        for (qvl::IImportsContainer* factory :
             {static_cast<qvl::IImportsContainer*>(m_v1.Get()), static_cast<qvl::IImportsContainer*>(m_v2.Get())}) {
            factory->SetImport("CollectionFactory", Ref<qvl::IObject>(new FixedProxy(collections.Get())).Get());
            factory->SetImport("SimpleMap",
                               Ref<qvl::IObject>(new FixedProxy(static_cast<qvl::IFactory*>(maps.Get()))).Get());
        }
        qvl::ImageFactory images;
        // images is a local object, so this reference keeps balanced AddRef and Release calls made
        // while it works from bringing its count to zero.
        images.AddRef();
        for (auto* image : {&m_left, &m_right})
            ASSERT_EQ(0, images.CreateImage(4, 3, qvl::IF_RGB, qvl::IR_8U, 0, image->OutParam()));
        ASSERT_EQ(0,
                  images.CreateConstImageCopy(reinterpret_cast<qvl::IConstImage*>(m_left.Get()), m_frozen.OutParam()));
    }
    // Walks the iterator until GetValue gives null, which marks the end; an empty map gives 0.
    static int Entries(qvl::ISimpleMap* map)
    {
        Ref<qvl::ISimpleMapIterator> it;
        map->GetIterator(it.OutParam());
        int count = 0;
        for (; it->GetValue() != nullptr; it->Next())
            ++count;
        return count;
    }
    static Ref<qvl::ISimpleMap> MetadataOf(qvl::IObject* pile)
    {
        Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(pile);
        Ref<qvl::ISimpleMap> map;
        EXPECT_EQ(0, container->GetMetadata(map.OutParam()));
        return map;
    }

    Ref<CFramePileFactory> m_v1;
    Ref<CFramePileFactory2> m_v2;
    Ref<qvl::IImage> m_left, m_right;
    Ref<qvl::IConstImage> m_frozen;
};

TEST_F(FramePileTest, StereoAndMonoStacksShareTheirImages)
{
    Ref<IFramePile> stereo, mono;
    ASSERT_EQ(0, m_v2->CreateStereoStack(m_left.Get(), m_right.Get(), nullptr, stereo.OutParam()));
    ASSERT_EQ(0, m_v2->CreateStack(m_left.Get(), nullptr, mono.OutParam()));
    bool isStereo = false;
    EXPECT_EQ(0, stereo->IsStereo(&isStereo));
    EXPECT_TRUE(isStereo);
    EXPECT_EQ(0, mono->IsStereo(&isStereo));
    EXPECT_FALSE(isStereo);
    Ref<qvl::IImage> left, right;
    ASSERT_EQ(0, stereo->GetStereoPair(left.OutParam(), right.OutParam()));
    EXPECT_EQ(m_left.Get(), left.Get());
    EXPECT_EQ(m_right.Get(), right.Get());
    // Two images make one pair, so pair index 1 is out of range; the single-image stack fails
    // earlier, on its count of images.
    EXPECT_EQ(qvl::STATUS_PRECONDITION, stereo->GetStereoPair(1, left.OutParam(), right.OutParam()));
    EXPECT_EQ(qvl::STATUS_PRECONDITION, mono->GetStereoPair(left.OutParam(), right.OutParam()));
    Ref<qvl::IImageBase> base;
    EXPECT_EQ(qvl::STATUS_PRECONDITION, stereo->GetImageBase(2, base.OutParam()));
    EXPECT_EQ(qvl::STATUS_PRECONDITION, stereo->GetImageBase(-1, base.OutParam()));
    // The same null out gives two codes: GetImageBase tests it with a plain return, while GetImage
    // goes through TypedImage, where it is a precondition.
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, stereo->GetImageBase(0, nullptr));
    EXPECT_EQ(qvl::STATUS_PRECONDITION, stereo->GetImage(0, nullptr));
    EXPECT_EQ(qvl::STATUS_NOT_SUPPORTED, stereo->GetRecordedHardwareAttributes(nullptr));
    void* other = nullptr;
    // The query table of a mutable stack has no entry for the const interface, so a caller cannot
    // change kinds by query.
    EXPECT_EQ(qvl::STATUS_NO_INTERFACE, stereo->QueryInterface(IConstFramePile::IID(), &other));
}

// Tells whether its image was still alive when the stack announced its end.
class DestroyedWatcher : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(DestroyedWatcher)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out, {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this)});
    }
    int Notify(qvl::IObject*, const char*, const char* event, qvl::IObject*, uintptr_t) override
    {
        if (std::string(event) == "Destroyed")
            imageRefsAtDestroyed = image->GetRefCount();
        return 0;
    }
    // A plain pointer that adds no reference, so the watcher does not disturb the count it reads;
    // the fixture keeps the image alive.
    qvl::IImage* image = nullptr;
    // Stays -1 if the event does not come, a value that no reference count matches, so the test
    // then fails.
    int imageRefsAtDestroyed = -1;
};

TEST_F(FramePileTest, APairFailingOnItsRightImageKeepsTheLeftAndTheEndComesAfterTheImagesGo)
{
    Ref<IFramePile> stereo;
    ASSERT_EQ(0, m_v2->CreateStereoStack(m_left.Get(), m_right.Get(), nullptr, stereo.OutParam()));
    Ref<qvl::IImage> left;
    // GetStereoPair writes left before it looks at right, so the null right fails the call with
    // left already set; the caller must still release it.
    EXPECT_EQ(qvl::STATUS_PRECONDITION, stereo->GetStereoPair(0, left.OutParam(), nullptr));
    EXPECT_EQ(m_left.Get(), left.Get());
    left = nullptr;
    // The stack lets go of its images before its subscribers hear of its end.
    Ref<DestroyedWatcher> watcher(new DestroyedWatcher());
    watcher->image = m_right.Get();
    stereo->Subscribe(watcher.Get(), 0);
    // Read while the stack still holds the image; dropping stereo removes the stack's one
    // reference, so a count of 2 here would be 1 in the watcher.
    const int held = m_right->GetRefCount();
    stereo = nullptr;
    EXPECT_EQ(held - 1, watcher->imageRefsAtDestroyed);
}

TEST_F(FramePileTest, KindsOfImagesAreChecked)
{
    Ref<IConstFramePile> frozen;
    EXPECT_EQ(0, m_v2->CreateConstStack(m_frozen.Get(), nullptr, frozen.OutParam()));
    void* other = nullptr;
    EXPECT_EQ(qvl::STATUS_NO_INTERFACE, frozen->QueryInterface(IFramePile::IID(), &other));
    Ref<IConstFramePile> wrong;
    // m_left is an image and passes Fill, but it does not answer IConstImage, so AllAnswer turns
    // it down.
    EXPECT_EQ(qvl::STATUS_NO_INTERFACE,
              m_v2->CreateConstStack(reinterpret_cast<qvl::IConstImage*>(m_left.Get()), nullptr, wrong.OutParam()));
    Ref<IFramePile> none;
    EXPECT_EQ(qvl::STATUS_NO_INTERFACE, m_v2->CreateStack(nullptr, nullptr, none.OutParam()));
    Ref<qvl::ICollection> empty(new qvl::Collection());
    // Nothing in an empty collection can be refused, so it makes a valid stack with a count of 0.
    EXPECT_EQ(0, m_v2->CreateStackFromCollection(empty.Get(), nullptr, none.OutParam()));
    EXPECT_EQ(0, none->GetCount());
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, m_v2->CreateStackFromCollection(empty.Get(), nullptr, nullptr));
    EXPECT_EQ(qvl::STATUS_PRECONDITION, m_v2->CopyStack(nullptr, none.OutParam()));
}

TEST_F(FramePileTest, EachFailureTellsItsOwnCheckLines)
{
    using Lines = std::vector<std::string>;
    const std::string check = "QVL_CHECK_PRECOND", forward = "QVL_FORWARD_FAILURE";
    Ref<IFramePile> pile;
    Ref<IConstFramePile> constPile;
    // No collection: the stack's check, its forward and the factory's.
    EXPECT_EQ((Lines{check, forward, forward}), CheckLinesOf([&] {
                  EXPECT_EQ(qvl::STATUS_PRECONDITION,
                            m_v2->CreateStackFromCollection(nullptr, nullptr, pile.OutParam()));
              }));
    // An item that is no image: the stack's forward and the factory's.
    EXPECT_EQ((Lines{forward, forward}), CheckLinesOf([&] {
                  // Fill returns its code for a null item without logging, so the first line comes
                  // from Init.
                  EXPECT_EQ(qvl::STATUS_NO_INTERFACE, m_v2->CreateStack(nullptr, nullptr, pile.OutParam()));
              }));
    // An image of the other kind: the stack refuses it quietly.
    EXPECT_EQ((Lines{forward}), CheckLinesOf([&] {
                  EXPECT_EQ(qvl::STATUS_NO_INTERFACE,
                            m_v2->CreateConstStack(reinterpret_cast<qvl::IConstImage*>(m_left.Get()), nullptr,
                                                   constPile.OutParam()));
              }));
    EXPECT_EQ((Lines{check}),
              CheckLinesOf([&] { EXPECT_EQ(qvl::STATUS_PRECONDITION, m_v2->CopyStack(nullptr, pile.OutParam())); }));
    // A collection that cannot be made: one line, and its code.
    Ref<IFramePile> source;
    // Made before the imports are swapped, because it needs a working collection factory.
    ASSERT_EQ(0, m_v2->CreateStack(m_left.Get(), nullptr, source.OutParam()));
    Ref<qvl::IObject> none(static_cast<qvl::ICollectionFactory*>(new NoCollections()));
    // Both factories are changed: CreateStack takes its collection from the version 2.0 import,
    // CopyStack through NewCollection from the version 1.0 one.
    for (qvl::IImportsContainer* factory :
         {static_cast<qvl::IImportsContainer*>(m_v1.Get()), static_cast<qvl::IImportsContainer*>(m_v2.Get())})
        factory->SetImport("CollectionFactory", Ref<qvl::IObject>(new FixedProxy(none.Get())).Get());
    // The single line is from CollectionOf; StackOfImages and, in the next case, Copy return the
    // code without logging again.
    EXPECT_EQ((Lines{forward}), CheckLinesOf([&] {
                  EXPECT_EQ(qvl::STATUS_OUT_OF_MEMORY, m_v2->CreateStack(m_left.Get(), nullptr, pile.OutParam()));
              }));
    EXPECT_EQ((Lines{forward}), CheckLinesOf([&] {
                  EXPECT_EQ(qvl::STATUS_OUT_OF_MEMORY, m_v2->CopyStack(source.Get(), pile.OutParam()));
              }));
    EXPECT_FALSE(pile);
}

TEST_F(FramePileTest, MetadataIsSharedAndCopiesTakeASnapshot)
{
    Ref<qvl::CSimpleMapFactory> maps;
    qvl::CSimpleMapFactory::GetInstance(&maps);
    Ref<qvl::IObject> object;
    maps->CreateObject(object.OutParam());
    Ref<qvl::ISimpleMap> mine = qvl::QueryRef<qvl::ISimpleMap>(object.Get());
    mine->SetString("before", "1");
    Ref<IFramePile> pile;
    ASSERT_EQ(0, m_v2->CreateStack(m_left.Get(), mine.Get(), pile.OutParam()));
    EXPECT_EQ(mine.Get(), MetadataOf(pile.Get()).Get());
    Ref<IFramePile> copy;
    ASSERT_EQ(0, m_v2->CopyStack(pile.Get(), copy.OutParam()));
    // Set after the copy was made: the source's map now has two entries and the copy's still has
    // one.
    mine->SetString("after", "2");
    Ref<qvl::ISimpleMap> copied = MetadataOf(copy.Get());
    EXPECT_NE(mine.Get(), copied.Get());
    EXPECT_EQ(1, Entries(copied.Get()));
    EXPECT_EQ(m_left.Get(), copy->GetImage(0).Get());
    // Events: once per SetMetadata and NotifyMetadataUpdated; a null map is refused.
    Ref<Counter> counter(new Counter());
    Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(pile.Get());
    container->MetadataUpdatedEvent(counter.Get(), 0, true);
    // Setting the map that is already held still raises the event, because SetMetadata does not
    // compare the two.
    EXPECT_EQ(0, container->SetMetadata(mine.Get()));
    EXPECT_EQ(0, container->NotifyMetadataUpdated());
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, container->SetMetadata(nullptr));
    // One from SetMetadata with a map and one from NotifyMetadataUpdated; the null call returned
    // before raising.
    EXPECT_EQ(2, counter->count);
    container->MetadataUpdatedEvent(counter.Get(), 0, false);
    Ref<IFramePile> own;
    ASSERT_EQ(0, m_v2->CreateStack(m_left.Get(), nullptr, own.OutParam()));
    EXPECT_TRUE(MetadataOf(own.Get()));
}

TEST_F(FramePileTest, StacksMadeWithoutMetadataFailNoCheck)
{
    // The views make a stack without metadata for every frame they draw: an
    // ordinary request that must not print a failed check (on standard output).
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    Ref<IFramePile> mono, stereo;
    Ref<IConstFramePile> constMono, constStereo;
    EXPECT_EQ(0, m_v2->CreateStack(m_left.Get(), nullptr, mono.OutParam()));
    EXPECT_EQ(0, m_v2->CreateStereoStack(m_left.Get(), m_right.Get(), nullptr, stereo.OutParam()));
    EXPECT_EQ(0, m_v2->CreateConstStack(m_frozen.Get(), nullptr, constMono.OutParam()));
    EXPECT_EQ(0, m_v2->CreateConstStereoStack(m_frozen.Get(), m_frozen.Get(), nullptr, constStereo.OutParam()));
    // Flushed so that buffered text is in the capture before it is read.
    std::fflush(stdout);
    const std::string output = testing::internal::GetCapturedStdout();
    // The check macros share this prefix and their names appear in the lines they log, so its
    // absence means no check line was printed.
    EXPECT_EQ(std::string::npos, output.find("QVL_")) << output;
    for (qvl::IObject* stack :
         {static_cast<qvl::IObject*>(mono.Get()), static_cast<qvl::IObject*>(stereo.Get()),
          static_cast<qvl::IObject*>(constMono.Get()), static_cast<qvl::IObject*>(constStereo.Get())}) {
        Ref<qvl::ISimpleMap> map = MetadataOf(stack);
        ASSERT_TRUE(map);
        EXPECT_EQ(0, Entries(map.Get()));
    }
}

TEST_F(FramePileTest, VersionOneRecordsTwentySevenEntries)
{
    RecordedHardwareAttributes attributes;
    Ref<IFramePile> pile;
    ASSERT_EQ(0, m_v1->CreateStack(m_left.Get(), &attributes, pile.OutParam()));
    Ref<qvl::ISimpleMap> map = MetadataOf(pile.Get());
    // Two bases of eight entries and eleven single fields: 2 * 8 + 11 = 27.
    EXPECT_EQ(27, Entries(map.Get()));
    // Starts at 0 so that the 1.0 below must have come from the map, where it was put from the
    // default Magn of the record.
    double magn = 0;
    EXPECT_GE(map->GetDouble("BasisRight\\Magn", &magn), 0);
    EXPECT_EQ(1.0, magn);
    Ref<IFramePile> copy;
    ASSERT_EQ(0, m_v1->CopyStack(pile.Get(), copy.OutParam()));
    // A stack does not support GetRecordedHardwareAttributes, so a version 1.0 copy of it starts
    // without entries, unlike a version 2.0 copy.
    EXPECT_EQ(0, Entries(MetadataOf(copy.Get()).Get()));
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, RecordedHardwareAttributesToMap(nullptr, map.Get()));
}

}  // namespace
