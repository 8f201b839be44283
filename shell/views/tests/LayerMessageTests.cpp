// The message a view sends about its layers: one layer, or a collection the
// sender shares, made through the shell core's collection factory.
#include "ViewTestRig.h"

#include "layers/DummyViewLayer.h"
#include "views/DataViewLayerMessage.h"

#include <gtest/gtest.h>

using qvl::Ref;

namespace {

class LayerTest : public ::testing::Test {
protected:
    // The fixture is built anew for each test and destroyed after the body's local references are
    // gone, so the wiring outlives the layers and messages made there.
    viewtest::Wiring wiring{false};
};

}  // namespace

TEST_F(LayerTest, MessagesCarryOneLayerOrASharedCollection)
{
    Ref<CDummyViewLayer> a(new CDummyViewLayer), b(new CDummyViewLayer);
    Ref<CDummyViewLayer> sender(new CDummyViewLayer);
    Ref<CDataViewLayerMessage> one(new CDataViewLayerMessage(static_cast<vk::IDataViewLayer2*>(sender.Get()),
                                                             static_cast<vk::IDataViewLayer*>(a.Get())));
    Ref<qvl::IObject> layer;
    ASSERT_EQ(0, one->GetLayer(layer.OutParam()));
    // The cast has to name one path to IObject. The message was built from the IDataViewLayer
    // pointer, yet the identity expected here is the one reached through IDataViewLayer2.
    EXPECT_EQ(static_cast<qvl::IObject*>(static_cast<vk::IDataViewLayer2*>(a.Get())), layer.Get());
    Ref<qvl::ICollection2> layers;
    ASSERT_EQ(0, one->GetLayers(layers.OutParam()));
    EXPECT_EQ(1, layers->GetCount());

    Ref<qvl::ICollection2> shared(new qvl::Collection);
    Ref<CDataViewLayerMessage> many(new CDataViewLayerMessage(nullptr, static_cast<qvl::IObject*>(shared.Get())));
    ASSERT_EQ(0, many->GetLayer(layer.OutParam()));
    // The reference still held `a` from the first message, so an empty collection must report
    // success and clear it.
    EXPECT_FALSE(layer);
    shared->Add(static_cast<vk::IDataViewLayer2*>(a.Get()));
    ASSERT_EQ(0, many->GetLayer(layer.OutParam()));
    EXPECT_TRUE(layer);
    // The message sees entries added after it was made. With zero, one and two entries GetLayer
    // gives null, the layer, then null again.
    shared->Add(static_cast<vk::IDataViewLayer2*>(b.Get()));
    ASSERT_EQ(0, many->GetLayer(layer.OutParam()));
    EXPECT_FALSE(layer);
    EXPECT_EQ(-4, many->GetLayers(nullptr));
    EXPECT_EQ(-4, many->GetSender(nullptr));

    Ref<qvl::IString> title;
    EXPECT_LT(a->GetTitle(title.OutParam()), 0);
    EXPECT_EQ(-7, a->GetTitle(nullptr));
}
