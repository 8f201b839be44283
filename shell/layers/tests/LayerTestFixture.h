// The fixture of the layer tests: the shell core's imports wired to the real
// image utilities, frame piles, video data and JSON serializer, and the
// helpers that serialise states and run posted notifications.
#pragma once

#include "EventLog.h"
#include "HostDouble.h"
#include "RendererImports.h"
#include "LayerTestDoubles.h"
#include "TestApplication.h"
#include <DeserializableCollection.h>
#include "layers/BaseOnlyLayerState.h"
#include "layers/DataViewLayerFactory.h"
#include "layers/DummyViewLayer.h"
#include "layers/LayerStateFactories.h"
#include "layers/PictureDataViewLayer.h"
#include "layers/StereoPictureDataViewLayer.h"
#include "layers/VideoDataViewLayer.h"
#include "layers/VideoStreamDataViewLayer.h"
#include "VideoTestDouble.h"
#include <VideoDataController.h>
#include <VideoDataLoader.h>
#include <VideoDataState.h>
#include <vk/client/IDataViewLayerFactory.h>
#include <qvl/Delivery.h>
#include <qvl/platform/Platform.h>
#include <qvl/utils/QVLSerializerUtils.h>
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <cstring>
#include <regex>
#include <thread>

using namespace layertest;
using qvl::Ref;

namespace {

// TearDown clears exactly these names. An import that SetUp wires but this list lacks would stay
// set for the next test, so the two have to be changed together. A test that wires a further
// import, such as a logger, clears it itself.
const char* const kImports[] = {"StringFactory",     "VariantFactory",      "Collection",
                                "SerializerFactory", "ImageUtils",          "ImagePool",
                                "FramePileFactory",  "ViewLayersFactories", "VideoDataControllerFactory"};

// Wires the shell core's imports to the real services for one test.
class LayerTest : public ::testing::Test {
protected:
    // WireImports runs first because it returns the deserializer table that the later steps fill.
    // The state factories go in under their format ids, the same ids the serialized text carries,
    // so that a text can be matched to the factory that reads it.
    void SetUp() override
    {
        deserializers = shelltest::WireImports();
        Ref<qvl::CSimpleMapFactory> maps;
        qvl::CSimpleMapFactory::GetInstance(&maps);
        Ref<qvl::CollectionFactory> collections;
        qvl::CollectionFactory::GetInstance(&collections);
        Ref<CPictureDataViewLayerStateFactory> picture;
        CPictureDataViewLayerStateFactory::GetInstance(&picture);
        Ref<CStereoPictureDataViewLayerStateFactory> stereo;
        CStereoPictureDataViewLayerStateFactory::GetInstance(&stereo);
        Ref<CVideoStreamDataViewLayerStateFactory> stream;
        CVideoStreamDataViewLayerStateFactory::GetInstance(&stream);
        deserializers->factories[CPictureDataViewLayerState::FormatId()] = picture.Get();
        deserializers->factories[CStereoPictureDataViewLayerState::FormatId()] = stereo.Get();
        deserializers->factories[CVideoStreamDataViewLayerState::FormatId()] = stream.Get();

        images = new qvl::ImageFactory();
        Ref<PictureKit::CPictureKit> kit;
        PictureKit::CPictureKit::GetInstance(&kit);
        kit->SetImport("ImageFactory", ProxyOf(images.Get()).Get());
        // A static local runs its initialiser once, so the library folder is set and the kit
        // loaded in the first SetUp alone, and QVL_BIN_DIR is read just then. Later tests reuse
        // the stored result; if loading failed, the assertion below stops them as well.
        static const bool kitReady = [&] {
            const char* bin = std::getenv("QVL_BIN_DIR");
            kit->SetLibraryFolder(bin != nullptr ? bin : "");
            return kit->OnImportsLoaded() == 0;
        }();
        ASSERT_TRUE(kitReady);

        Ref<vk::server::CFramePileFactory2> piles;
        vk::server::CFramePileFactory2::GetInstance(&piles);
        // The casts choose which interface pointer goes into the proxy. Both generations of the
        // pile factory get the map factory; the newer one needs the collection factory too.
        piles->SetImport("CollectionFactory", ProxyOf(static_cast<qvl::ICollectionFactory*>(collections.Get())).Get());
        piles->SetImport("SimpleMap", ProxyOf(static_cast<qvl::IFactory*>(maps.Get())).Get());
        Ref<vk::server::CFramePileFactory> piles1;
        vk::server::CFramePileFactory::GetInstance(&piles1);
        piles1->SetImport("SimpleMap", ProxyOf(static_cast<qvl::IFactory*>(maps.Get())).Get());

        shelltest::CoreImport("ImageUtils", static_cast<PictureKit::IPictureKit3*>(kit.Get()));
        shelltest::CoreImport("ImagePool", images.Get());
        shelltest::CoreImport("FramePileFactory", static_cast<vk::server::IFramePileFactory2*>(piles.Get()));
        // The video data plug-in's controllers and view states.
        Ref<vk::CVideoDataStateFactory> videoStates;
        vk::CVideoDataStateFactory::GetInstance(&videoStates);
        // Video states are read back through the same table as the layer states, so tests can send
        // a controller's state through text and apply it again.
        deserializers->factories[vk::CVideoDataState::kFormatId] =
            static_cast<qvl::IDeserializable*>(videoStates.Get());
        Ref<vk::CVideoDataLoader> loader;
        vk::CVideoDataLoader::GetInstance(&loader);
        loader->SetImport("VideoStateFactory",
                          ProxyOf(static_cast<vk::IVideoDataStateFactory*>(videoStates.Get())).Get());
        loader->SetImport("StringFactory", ProxyOf(shellcore::Strings().Get()).Get());
        Ref<vk::CVideoDataControllerFactory> controllers;
        vk::CVideoDataControllerFactory::GetInstance(&controllers);
        shelltest::CoreImport("VideoDataControllerFactory",
                              static_cast<vk::IVideoDataControllerFactory1*>(controllers.Get()));
        // Starts empty, so the layer factory falls back on its built-in choice until a test adds
        // plug-in factories. The collection is kept as a member because tests add to it after it
        // has been imported.
        pluginFactories = new qvl::Collection;
        shellcore::SetImport("ViewLayersFactories", pluginFactories.Get());
    }
    // Clears the imports so that no service made for this test is reached by the next one. Google
    // Test runs this even when an assertion in SetUp failed.
    void TearDown() override
    {
        for (const char* name : kImports)
            shellcore::SetImport(name, nullptr);
        // The codec is shared with the other tests of this program: give it
        // back its own index of the exported deserializers.
        Ref<CJSONSerializerFactory> json;
        CJSONSerializerFactory::GetInstance(&json);
        Ref<CDeserializableCollection> index;
        CDeserializableCollection::GetInstance(&index);
        json->SetImport("DeserializersCollection",
                        ProxyOf(static_cast<qvl::IDeserializableCollection*>(index.Get())).Get());
    }

    // An image whose every byte is a function of its position.
    Ref<qvl::IConstImage> MakeImage(int width, int height, int format = qvl::IF_RGB, int seed = 0)
    {
        // The byte at column x of row y is x * 7 + y * 13 + seed, cut to eight bits, where x
        // counts bytes and not pixels. With seed 0, byte 2 of row 1 is 14 + 13 = 27. Another seed
        // shifts the whole pattern, so the first byte alone tells two images apart: 0 for seed 0,
        // 1 for seed 1.
        Ref<qvl::IImage> image;
        EXPECT_EQ(0, images->CreateImage(width, height, format, qvl::IR_8U, qvl::IO_TOPLEFT, image.OutParam()));
        image->LockForWrite();
        auto* bytes = static_cast<uint8_t*>(image->GetData());
        const int channels = qvl::GetImageFormatChannelsCount(format);
        // Rows are addressed by the image's stride, which may be larger than width times channels;
        // the padding is left unwritten.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * channels; ++x)
                bytes[y * image->GetStride() + x] = static_cast<uint8_t>(x * 7 + y * 13 + seed);
        image->Unlock();
        Ref<qvl::IConstImage> frozen;
        EXPECT_EQ(0, images->ToConstImage(image.Get(), frozen.OutParam()));
        return frozen;
    }

    // The data item is kept in the fixture's picture member, so a test can change its image or
    // metadata after the layer was made. A second call replaces that member, and picture then
    // refers to the newest layer's item.
    Ref<CPictureDataViewLayer> PictureLayer(qvl::IConstImage* image)
    {
        Ref<CPictureDataViewLayer> layer(new CPictureDataViewLayer());
        picture = new CPicture(image);
        EXPECT_EQ(0, layer->SetPictureData(picture.Get()));
        return layer;
    }

    Ref<CDeserializers> deserializers;
    Ref<qvl::IImageFactory> images;
    Ref<qvl::ICollection2> pluginFactories;
    Ref<CPicture> picture;
};

// The condition is tested before each round and once more at the end, so one that already holds
// pumps nothing and a last-round success still counts. Each round delivers posted notifications,
// then gives Qt up to 5 ms. With a condition that stays false and a small count it simply runs
// that many rounds, which tests use to catch late events.
template <class F>
bool PumpUntil(F&& done, int rounds = 500)
{
    for (int i = 0; i < rounds && !done(); ++i) {
        qvl::PumpNotificationMessages();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

// A failed serialization is reported as a test failure here, and the caller gets an empty text
// instead of a null pointer.
std::string Serialized(qvl::IObject* state)
{
    Ref<qvl::ISerializerFactory> json = shellcore::Import<qvl::ISerializerFactory>("SerializerFactory");
    Ref<qvl::IString> text;
    EXPECT_EQ(0, QVLSerializerUtils::SerializeToString(state, json.Get(), text.OutParam()));
    return text ? text->GetString() : "";
}

// The result of the read is not checked here, unlike in Serialized: a refused text comes back as a
// null reference, which the refusal tests look for.
Ref<vk::IDataViewLayerState1> Deserialized(const std::string& text)
{
    Ref<qvl::ISerializerFactory> json = shellcore::Import<qvl::ISerializerFactory>("SerializerFactory");
    Ref<qvl::IString> string = Ref<qvl::IString>::Adopt(qvl::String::Create(text));
    Ref<qvl::IObject> object;
    QVLSerializerUtils::DeserializeFromString(string.Get(), json.Get(), object.OutParam());
    return qvl::QueryRef<vk::IDataViewLayerState1>(object.Get());
}

}  // namespace
