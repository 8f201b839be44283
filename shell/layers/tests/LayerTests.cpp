// The data view layers against the real image utilities, frame piles and
// JSON serializer, with data items and pass contexts made by the test.
#include "LayerTestFixture.h"

#include "ServiceTestDoubles.h"

#include <limits>

namespace {

// The visible flag starts as the opposite of what is expected, so a getter that writes nothing is
// caught. The fatal assertion on a null state leaves this helper but not the test that called it.
void ExpectState(vk::IDataViewLayerState1* state, uint8_t opacity, float x, float y, bool visible)
{
    ASSERT_TRUE(state);
    uint8_t o = 0;
    float shift[2] = {0, 0};
    bool v = !visible;
    state->GetOpacity(&o);
    state->GetRectShift(shift);
    state->GetVisible(&v);
    EXPECT_EQ(opacity, o);
    EXPECT_FLOAT_EQ(x, shift[0]);
    EXPECT_FLOAT_EQ(y, shift[1]);
    EXPECT_EQ(visible, v);
}

}  // namespace

// Runs the three layer states through the same steps: defaults, setters, text, reading back and
// cloning. The stream layer's state carries a format id that differs from its class name, and
// stored texts depend on that id, so it is spelled out here.
TEST_F(LayerTest, StatesRoundTripThroughTheSerializerUnderTheirOwnFormat)
{
    struct Case {
        Ref<vk::IDataViewLayerState1> state;
        std::string serid;
    } cases[] = {{new CPictureDataViewLayerState, "com.velquor.vk.client.CPictureDataViewLayerState/1.1"},
                 {new CStereoPictureDataViewLayerState, "com.velquor.vk.client.CStereoPictureDataViewLayerState/1.1"},
                 {new CVideoStreamDataViewLayerState, "com.velquor.vk.client.CMicroscopeDataViewLayerState/1.1"}};
    for (auto& c : cases) {
        ExpectState(c.state.Get(), 255, 0, 0, true);
        const float shift[2] = {3.9f, -2.5f};
        // A setter returns the state itself on success, so the result can be passed straight on to
        // a layer. A refused value gives null instead.
        ASSERT_EQ(c.state.Get(), c.state->SetRectShift(shift));
        ASSERT_EQ(c.state.Get(), c.state->SetOpacity(17));
        c.state->SetVisible(false);
        // The refused null must leave the shift of 3.9 and -2.5 in place; the saved text below
        // would show it otherwise.
        EXPECT_EQ(nullptr, c.state->SetRectShift(nullptr));
        const std::string text = Serialized(c.state.Get());
        EXPECT_NE(std::string::npos, text.find(c.serid)) << text;
        for (const char* key : {"\"base_opacity\"", "\"base_rectshift_x\"", "\"base_rectshift_y\"", "\"base_visible\""})
            EXPECT_NE(std::string::npos, text.find(key)) << text;
        // The shift is saved in whole canvas units, cut toward zero.
        EXPECT_TRUE(std::regex_search(text, std::regex("\"base_rectshift_x\"\\s*:\\s*3[,}]"))) << text;
        EXPECT_TRUE(std::regex_search(text, std::regex("\"base_rectshift_y\"\\s*:\\s*-2[,}]"))) << text;
        Ref<vk::IDataViewLayerState1> back = Deserialized(text);
        // The values read back are those of the text, not those that were set: 3.9 became 3 and
        // -2.5 became -2.
        ExpectState(back.Get(), 17, 3.0f, -2.0f, false);
        EXPECT_EQ(c.serid, Serialized(back.Get()).find(c.serid) != std::string::npos ? c.serid : "") << c.serid;

        // The clone has to be a separate object: setting its opacity to 3 must leave the original
        // at 17.
        Ref<vk::IDataViewLayerState> copy;
        ASSERT_EQ(0, c.state->Clone(copy.OutParam()));
        ASSERT_NE(static_cast<vk::IDataViewLayerState*>(c.state.Get()), copy.Get());
        copy->SetOpacity(3);
        uint8_t opacity = 0;
        c.state->GetOpacity(&opacity);
        EXPECT_EQ(17, opacity);
    }
}

// Reading is looser than writing. A stored opacity of 300 keeps its low byte, 300 - 256 = 44, and
// a stored shift of 10.7 is read as a real number although the layer itself would save 10.
TEST_F(LayerTest, StatesKeepTheLowByteOfAStoredOpacityAndReadShiftsAsRealNumbers)
{
    Ref<vk::IDataViewLayerState1> state(new CPictureDataViewLayerState);
    std::string text = Serialized(state.Get());
    text = std::regex_replace(text, std::regex("\"base_opacity\"\\s*:\\s*255"), "\"base_opacity\":300");
    text = std::regex_replace(text, std::regex("\"base_rectshift_x\"\\s*:\\s*[-0-9.eE]+"), "\"base_rectshift_x\":10.7");
    Ref<vk::IDataViewLayerState1> back = Deserialized(text);
    ExpectState(back.Get(), 44, 10.7f, 0, true);
}

// A shift is saved as a 32-bit integer cut toward zero: a stored one that no
// such integer holds, as a peer's state may carry, is refused with the check
// line; one just inside is read as it stands. Kept as a float, 2147483647
// would become 2147483648.
TEST_F(LayerTest, StatesRefuseStoredShiftsThatNoIntegerHolds)
{
    const std::string text = Serialized(Ref<vk::IDataViewLayerState1>(new CPictureDataViewLayerState).Get());
    const struct {
        const char* key;
        const char* stored;
        bool taken;
        float shift;
    } cases[] = {
        {"base_rectshift_x", "1e300", false, 0},
        {"base_rectshift_x", "-1e300", false, 0},
        {"base_rectshift_y", "1e300", false, 0},
        {"base_rectshift_x", "2147483648", false, 0},
        {"base_rectshift_x", "2147483647", false, 0},
        {"base_rectshift_x", "-2147483649", false, 0},
        {"base_rectshift_x", "2147483520", true, 2147483520.0f},
        {"base_rectshift_y", "-2147483648", true, -2147483648.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.stored);
        // The default state saves its shifts as 0, so the pattern looks for exactly that. The
        // assertion that the text changed keeps a case from passing on an unedited state.
        const std::string edited = std::regex_replace(text, std::regex(std::string("\"") + c.key + "\"\\s*:\\s*0"),
                                                      std::string("\"") + c.key + "\":" + c.stored);
        ASSERT_NE(edited, text);
        ::testing::internal::CaptureStdout();
        Ref<vk::IDataViewLayerState1> back = Deserialized(edited);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(c.taken, static_cast<bool>(back));
        // The check line must appear exactly when the state is refused; a value that is taken
        // prints none.
        EXPECT_EQ(!c.taken,
                  printed.find("QVL_RETURN_FAIL_IF: [shell/layers/BaseDataViewLayerState.cpp:") != std::string::npos)
            << printed;
        if (!c.taken)
            continue;
        // One shift component is edited per case; the other must still hold its default of 0.
        const bool x = std::string(c.key) == "base_rectshift_x";
        ExpectState(back.Get(), 255, x ? c.shift : 0, x ? 0 : c.shift, true);
        // Saving again has to give the same digits. 2147483520 survives the float because floats
        // in that range lie 128 apart and this is the last one below 2147483648.
        EXPECT_NE(Serialized(back.Get()).find(std::string("\"") + c.key + "\":" + c.stored), std::string::npos);
    }
}

// A shift set that no 32-bit integer holds, or that is no number at all, is
// refused and the state keeps its shift, which is saved as before.
TEST_F(LayerTest, StatesRefuseSetShiftsThatNoIntegerHolds)
{
    Ref<vk::IDataViewLayerState1> state(new CPictureDataViewLayerState);
    const float kept[2] = {3, -2};
    ASSERT_EQ(state.Get(), state->SetRectShift(kept));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Covers what a float to int32 conversion cannot take: NaN in either place, both infinities,
    // values far outside, and 2147483648, the first float past the upper end.
    const float refused[][2] = {{nan, 0}, {0, nan}, {inf, 0}, {-inf, 0}, {0, 1e30f}, {-1e30f, 0}, {2147483648.0f, 0}};
    for (const auto& shift : refused) {
        SCOPED_TRACE(std::to_string(shift[0]) + " " + std::to_string(shift[1]));
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(nullptr, state->SetRectShift(shift));
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("QVL_RETURN_NULL_IF: [shell/layers/BaseDataViewLayerState.cpp:"), std::string::npos)
            << printed;
        // Checked after each refusal, so a pair with one good and one bad component must not be
        // taken by halves.
        ExpectState(state.Get(), 255, 3, -2, true);
    }
    const std::string text = Serialized(state.Get());
    EXPECT_TRUE(std::regex_search(text, std::regex("\"base_rectshift_x\"\\s*:\\s*3[,}]"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("\"base_rectshift_y\"\\s*:\\s*-2[,}]"))) << text;
    // The two extreme floats that still fit. The range is uneven: -2147483648 is itself a valid
    // int32, while its positive counterpart is not.
    const float inside[2] = {2147483520.0f, -2147483648.0f};
    ASSERT_EQ(state.Get(), state->SetRectShift(inside));
    ExpectState(state.Get(), 255, 2147483520.0f, -2147483648.0f, true);
}

// The expected -4 is the result for a null pointer argument, tried once for the id output, once
// for the object output and once for the deserializer.
TEST_F(LayerTest, StateFactoriesAnswerTheirFormatAndRefuseNullArguments)
{
    Ref<CPictureDataViewLayerStateFactory> factory;
    CPictureDataViewLayerStateFactory::GetInstance(&factory);
    Ref<qvl::IString> id;
    ASSERT_EQ(0, factory->GetFormatId(id.OutParam()));
    EXPECT_STREQ("com.velquor.vk.client.CPictureDataViewLayerState/1.1", id->GetString());
    EXPECT_EQ(-4, factory->GetFormatId(nullptr));
    Ref<qvl::ISerializerFactory> json = shellcore::Import<qvl::ISerializerFactory>("SerializerFactory");
    Ref<qvl::IDeserializer> in;
    json->CreateDeserializer(in.OutParam());
    EXPECT_EQ(-4, factory->Deserialize(in.Get(), nullptr));
    Ref<qvl::IObject> out;
    EXPECT_EQ(-4, factory->Deserialize(nullptr, out.OutParam()));
    // The cast picks one base of the factory as the starting point; the query must lead from there
    // to the picture state factory interface.
    EXPECT_TRUE(
        qvl::QueryRef<vk::IPictureDataViewLayerStateFactory>(static_cast<qvl::IDeserializable*>(factory.Get())));
}

// The image is placed with half its size, cut to a whole number, left of and above the origin. For
// 5 x 3 that gives -2 and -1, for 1 x 1 it gives 0 and 0, so the odd sizes pin down the rounding.
TEST_F(LayerTest, PictureIsCentredConvertedToFourChannelsAndShiftedByItsState)
{
    struct Case {
        int w, h;
        vk::RectF rect;
    } cases[] = {{640, 480, {-320, -240, 640, 480}}, {5, 3, {-2, -1, 5, 3}}, {1, 1, {0, 0, 1, 1}}};
    for (const Case& c : cases) {
        Ref<qvl::IConstImage> source = MakeImage(c.w, c.h);
        Ref<CPictureDataViewLayer> layer = PictureLayer(source.Get());
        Ref<CContext> context(new CContext(4));
        Ref<qvl::IImage> out;
        vk::RectF rect{}, clip{};
        ASSERT_EQ(0, layer->Render(context.Get(), out.OutParam(), &rect, &clip));
        ASSERT_TRUE(out);
        EXPECT_EQ(c.rect.x, rect.x);
        EXPECT_EQ(c.rect.y, rect.y);
        EXPECT_EQ(c.rect.width, rect.width);
        EXPECT_EQ(c.rect.height, rect.height);
        EXPECT_EQ(qvl::IF_RGBA, out->GetFormat());
        // Every pixel is the source's, with an opaque alpha added.
        out->LockForRead();
        // The source has three bytes a pixel and the output four, and the two strides may differ,
        // so the two addresses are computed separately. Mismatches are counted and reported once,
        // not per pixel.
        const auto* rgba = static_cast<const uint8_t*>(out->GetConstData());
        const auto* rgb = static_cast<const uint8_t*>(source->GetData());
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const uint8_t* p = rgba + y * out->GetStride() + x * 4;
                const uint8_t* q = rgb + y * source->GetStride() + x * 3;
                wrong += p[0] != q[0] || p[1] != q[1] || p[2] != q[2] || p[3] != 255;
            }
        out->Unlock();
        EXPECT_EQ(0, wrong) << c.w << "x" << c.h;

        // The state's shift moves the image and clip rectangles.
        Ref<vk::IDataViewLayerState> state;
        ASSERT_EQ(0, layer->GetState(state.OutParam()));
        const float shift[2] = {10, -5};
        // SetRectShift hands back the state it changed, which goes straight into SetState. The
        // same context is rendered again, so a difference in the rectangles comes from the shift
        // alone.
        ASSERT_EQ(0, layer->SetState(state->SetRectShift(shift)));
        ASSERT_EQ(0, layer->Render(context.Get(), out.OutParam(), &rect, &clip));
        EXPECT_EQ(c.rect.x + 10, rect.x);
        EXPECT_EQ(c.rect.y - 5, rect.y);
        EXPECT_EQ(c.rect.x + 10, clip.x);
        EXPECT_EQ(c.rect.y - 5, clip.y);
        EXPECT_EQ(c.rect.width, clip.width);
    }
}

// A published state comes back through its text: the shift in whole units.
TEST_F(LayerTest, PublishedShiftComesBackInWholeCanvasUnits)
{
    // SetState takes the state through its text even without a cooperative session, so 2.5 and
    // -1.25 come back as 2 and -1. Opacity and visibility are set by later calls and must not
    // disturb the shift.
    Ref<CPictureDataViewLayer> layer = PictureLayer(MakeImage(8, 8).Get());
    Ref<vk::IDataViewLayerState> state;
    ASSERT_EQ(0, layer->GetState(state.OutParam()));
    const float shift[2] = {2.5f, -1.25f};
    ASSERT_EQ(0, layer->SetState(state->SetRectShift(shift)));
    ASSERT_EQ(0, layer->SetOpacity(100));
    ASSERT_EQ(0, layer->SetVisible(false));
    ASSERT_EQ(0, layer->GetState(state.OutParam()));
    ExpectState(qvl::QueryRef<vk::IDataViewLayerState1>(state.Get()).Get(), 100, 2.0f, -1.0f, false);
}

TEST_F(LayerTest, OpacityChangesAreRaisedPublishedAndAppliedBack)
{
    Ref<CPictureDataViewLayer> layer = PictureLayer(MakeImage(4, 4).Get());
    Ref<shelltest::CEventLog> recorder(new shelltest::CEventLog);
    layer->AlphaChanged(recorder.Get(), 1, true);
    layer->Updated(recorder.Get(), 2, true);
    layer->StateChanged(recorder.Get(), 3, true);
    // 255 is the value a new layer starts with, and setting the value already held raises no
    // event.
    EXPECT_EQ(0, layer->SetOpacity(255));
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(0, layer->SetOpacity(100));
    // The state comes straight back (no cooperative session): it is applied,
    // and "Updated" raised, while "StateChanged" is still being delivered.
    EXPECT_EQ((std::vector<std::string>{"AlphaChanged", "Updated", "StateChanged"}), recorder->events);
    uint8_t opacity = 0;
    layer->GetOpacity(&opacity);
    EXPECT_EQ(100, opacity);
    Ref<vk::IDataViewLayerState1> live;
    layer->GetStateObject(live.OutParam());
    ExpectState(live.Get(), 100, 0, 0, true);

    recorder->Clear();
    // Rotation works differently from opacity: the call returns 1 and raises "Updated" even when
    // the angle is the one already set.
    EXPECT_EQ(1, layer->SetRotation(0));
    EXPECT_EQ(1, layer->SetRotation(0));
    EXPECT_EQ((std::vector<std::string>{"Updated", "Updated"}), recorder->events);
    // Passing false removes the recorder again, so the layer no longer refers to it when both are
    // released at the end.
    layer->AlphaChanged(recorder.Get(), 0, false);
    layer->Updated(recorder.Get(), 0, false);
    layer->StateChanged(recorder.Get(), 0, false);
}

TEST_F(LayerTest, CooperativeStatesOfAnotherKindOrEmptyChangeNothing)
{
    Ref<CPictureDataViewLayer> layer = PictureLayer(MakeImage(4, 4).Get());
    Ref<shelltest::CEventLog> recorder(new shelltest::CEventLog);
    layer->Updated(recorder.Get(), 1, true);
    Ref<vk::IDataViewLayerState1> live;
    // The live state object is remembered by its address. A rejected state must leave that very
    // object in use, not an equal copy.
    layer->GetStateObject(live.OutParam());

    Ref<vk::IDataViewLayerState1> foreign(new CStereoPictureDataViewLayerState);
    foreign->SetOpacity(7);
    // Two inputs that must be ignored: a text with nothing in it, and a valid state of the stereo
    // layer. The foreign state carries opacity 7, so taking it by mistake would show in the
    // opacity.
    for (const std::string& text : {std::string(), Serialized(foreign.Get())}) {
        Ref<qvl::IString> string = Ref<qvl::IString>::Adopt(qvl::String::Create(text));
        qvl::NotifyData data{nullptr, coop::ICooperable::IID(), "StateChanged", string.Get(), 0};
        layer->SetCooperativeState(data);
    }
    Ref<vk::IDataViewLayerState1> after;
    layer->GetStateObject(after.OutParam());
    EXPECT_EQ(live.Get(), after.Get());
    uint8_t opacity = 0;
    layer->GetOpacity(&opacity);
    EXPECT_EQ(255, opacity);
    EXPECT_TRUE(recorder->events.empty());

    // A state of the layer's own kind is taken.
    Ref<vk::IDataViewLayerState1> own(new CPictureDataViewLayerState);
    own->SetOpacity(9);
    Ref<qvl::IString> string = Ref<qvl::IString>::Adopt(qvl::String::Create(Serialized(own.Get())));
    layer->SetCooperativeState(qvl::NotifyData{nullptr, coop::ICooperable::IID(), "StateChanged", string.Get(), 0});
    layer->GetOpacity(&opacity);
    EXPECT_EQ(9, opacity);
    EXPECT_EQ((std::vector<std::string>{"Updated"}), recorder->events);
    layer->Updated(recorder.Get(), 0, false);
}

// Pixel indices run from 0 to w - 1 but are spread over the full width w, so an index is scaled by
// w / (w - 1). With a width of 2 the rectangle starts at -1: pixel 0 maps to -1 and pixel 1 to -1
// + 1 * 2 / 1 = 1, the right edge.
TEST_F(LayerTest, ImageAndCanvasPointsMapPixelIndicesOntoTheWholeRenderedWidth)
{
    struct Case {
        int w, h;
        float rotation;
    } cases[] = {{2, 7, 0}, {640, 480, 0}, {640, 480, 30}, {5, 3, -90}};
    for (const Case& c : cases) {
        Ref<CPictureDataViewLayer> layer = PictureLayer(MakeImage(c.w, c.h).Get());
        layer->SetRotation(c.rotation);
        // The placement expected from the layer, with whole-number halves: a height of 7 starts at
        // -3, not -3.5.
        const vk::RectF rect = {static_cast<float>(-(c.w / 2)), static_cast<float>(-(c.h / 2)), float(c.w), float(c.h)};
        vk::PointF out{};
        // Before any render the layer measures its own image.
        ASSERT_EQ(0, layer->ImageToCanvas(nullptr, vk::PointF{0, 0}, &out));
        if (c.rotation == 0) {
            EXPECT_FLOAT_EQ(rect.x, out.x);
            EXPECT_FLOAT_EQ(rect.y, out.y);
            // The last pixel lands on the far corner.
            ASSERT_EQ(0, layer->ImageToCanvas(nullptr, vk::PointF{float(c.w - 1), float(c.h - 1)}, &out));
            EXPECT_FLOAT_EQ(rect.x + rect.width, out.x);
            EXPECT_FLOAT_EQ(rect.y + rect.height, out.y);
            vk::PointF back{};
            ASSERT_EQ(0, layer->CanvasToImage(nullptr, out, &back));
            EXPECT_NEAR(c.w - 1, back.x, 1e-3);
            EXPECT_NEAR(c.h - 1, back.y, 1e-3);
            // One pixel step spans w / (W - 1) canvas units.
            vk::PointF next{};
            layer->ImageToCanvas(nullptr, vk::PointF{1, 1}, &next);
            layer->ImageToCanvas(nullptr, vk::PointF{0, 0}, &out);
            EXPECT_NEAR(double(c.w) / (c.w - 1), next.x - out.x, 1e-4);
        } else {
            // Rotation turns about the image centre.
            const double t = c.rotation * M_PI / 180;
            const vk::PointF p{0, 0};
            ASSERT_EQ(0, layer->ImageToCanvas(nullptr, p, &out));
            // The turn is made in pixel units about the exact half size, and the scaling comes
            // after it. For 5 x 3 at -90 degrees, pixel (0, 0) is (-2.5, -1.5) from the centre and
            // turns to (1, 4); scaled and placed, that is -2 + 1 * 5 / 4 = -0.75 and -1 + 4 * 3 /
            // 2 = 5.
            const double dx = p.x - c.w / 2.0, dy = p.y - c.h / 2.0;
            const double rx = dx * std::cos(t) - dy * std::sin(t) + c.w / 2.0;
            const double ry = dx * std::sin(t) + dy * std::cos(t) + c.h / 2.0;
            EXPECT_NEAR(rect.x + rx * c.w / (c.w - 1), out.x, 1e-3);
            EXPECT_NEAR(rect.y + ry * c.h / (c.h - 1), out.y, 1e-3);
        }
        // Fractions and points outside the picture must survive the round trip as well: (3, 2)
        // lies beyond the picture that is 2 wide. The mappings therefore must not clamp.
        for (vk::PointF p : {vk::PointF{0.5f, 0.25f}, vk::PointF{float(c.w) - 0.5f, 0}, vk::PointF{3, 2}}) {
            vk::PointF canvas{}, back{};
            ASSERT_EQ(0, layer->ImageToCanvas(nullptr, p, &canvas));
            ASSERT_EQ(0, layer->CanvasToImage(nullptr, canvas, &back));
            EXPECT_TRUE(std::isfinite(canvas.x) && std::isfinite(canvas.y));
            EXPECT_NEAR(p.x, back.x, 1e-3);
            EXPECT_NEAR(p.y, back.y, 1e-3);
        }
    }
    // A picture one pixel wide or high has no span to map over: no division by zero.
    for (auto [w, h] : {std::pair{1, 1}, {1, 7}, {7, 1}}) {
        Ref<CPictureDataViewLayer> layer = PictureLayer(MakeImage(w, h).Get());
        vk::PointF out{};
        EXPECT_LT(layer->ImageToCanvas(nullptr, vk::PointF{0, 0}, &out), 0) << w << "x" << h;
        EXPECT_LT(layer->CanvasToImage(nullptr, vk::PointF{0, 0}, &out), 0) << w << "x" << h;
    }
}

// A layer without its picture fails its pass rather than draw nothing.
TEST_F(LayerTest, LayersWithoutAPictureFailTheirPass)
{
    Ref<CContext> context(new CContext(1));
    Ref<qvl::IImage> out;
    // Filled with values other than zero, so that a width of 0 afterwards proves that the failed
    // pass cleared the rectangle.
    vk::RectF rect{1, 2, 3, 4};
    Ref<CPictureDataViewLayer> empty(new CPictureDataViewLayer());
    EXPECT_EQ(-4, empty->Render(context.Get(), out.OutParam(), &rect, nullptr));
    EXPECT_FALSE(out);
    EXPECT_EQ(0, rect.width);
    vk::PointF point{};
    EXPECT_LT(empty->ImageToCanvas(nullptr, vk::PointF{0, 0}, &point), 0);

    // A stream before its first frame: the conversion to the display format
    // refuses the missing image.
    Ref<CStream> stream(new CStream);
    Ref<CVideoStreamDataViewLayer> live(new CVideoStreamDataViewLayer());
    ASSERT_EQ(0, live->SetVideoStream(stream.Get()));
    // The result differs from the picture layer's -4 because a stream is bound: fetching the frame
    // succeeds without an image, and the failure comes later, from the conversion.
    EXPECT_EQ(-7, live->Render(context.Get(), out.OutParam(), &rect, nullptr));
    EXPECT_FALSE(out);
    EXPECT_LT(live->ImageToCanvas(nullptr, vk::PointF{0, 0}, &point), 0);
    // A missing context gives the pointer error as well.
    EXPECT_EQ(-4, empty->Render(nullptr, out.OutParam(), &rect, nullptr));
}

TEST_F(LayerTest, StereoAndStreamLayersPickTheImageOfThePass)
{
    // The seeds 0 and 1 make the first bytes 0 and 1, so the first byte of a rendered picture
    // shows which eye was used.
    Ref<qvl::IConstImage> left = MakeImage(1001, 600, qvl::IF_RGB, 0);
    Ref<qvl::IConstImage> right = MakeImage(1001, 600, qvl::IF_RGB, 1);
    Ref<CStereo> stereo(new CStereo(left.Get(), right.Get()));
    Ref<CStereoPictureDataViewLayer> pair(new CStereoPictureDataViewLayer());
    ASSERT_EQ(0, pair->SetStereoImage(stereo.Get()));

    Ref<CStream> stream(new CStream);
    Ref<vk::server::IFramePileFactory2> piles = shellcore::Import<vk::server::IFramePileFactory2>("FramePileFactory");
    ASSERT_EQ(0, piles->CreateConstStereoStack(left.Get(), right.Get(), nullptr, stream->pile.OutParam()));
    Ref<CVideoStreamDataViewLayer> live(new CVideoStreamDataViewLayer());
    ASSERT_EQ(0, live->SetVideoStream(stream.Get()));

    const uint8_t leftFirst = static_cast<const uint8_t*>(left->GetData())[0];
    const uint8_t rightFirst = static_cast<const uint8_t*>(right->GetData())[0];
    // Codes 1, 3 and 4 show the left image, codes 2 and 5 the right one. Both layers go through
    // the same table, so a change to the choice of eye has to suit both.
    struct Case {
        int frame;
        int result;
        int firstByte;
    } cases[] = {{1, 0, leftFirst}, {3, 0, leftFirst}, {4, 0, leftFirst}, {2, 0, rightFirst}, {5, 0, rightFirst}};
    for (const Case& c : cases) {
        for (CBaseDataViewLayerImpl* layer :
             {static_cast<CBaseDataViewLayerImpl*>(pair.Get()), static_cast<CBaseDataViewLayerImpl*>(live.Get())}) {
            Ref<CContext> context(new CContext(c.frame));
            Ref<qvl::IImage> out;
            vk::RectF rect{};
            ASSERT_EQ(c.result, layer->Render(context.Get(), out.OutParam(), &rect, nullptr)) << c.frame;
            ASSERT_TRUE(out);
            // 1001 / 2 is cut to 500, so the odd width leaves the extra column on the right side
            // of the origin.
            EXPECT_EQ(-500, rect.x);
            EXPECT_EQ(-300, rect.y);
            EXPECT_EQ(1001, rect.width);
            out->LockForRead();
            EXPECT_EQ(c.firstByte, static_cast<const uint8_t*>(out->GetConstData())[0]) << c.frame;
            out->Unlock();
        }
    }
    // Code 0 names no eye. Rendering fails, but measuring succeeds and leaves the rectangle alone;
    // the 7s put in beforehand make that visible.
    Ref<CContext> none(new CContext(0));
    Ref<qvl::IImage> out;
    vk::RectF rect{7, 7, 7, 7};
    EXPECT_EQ(-4, pair->Render(none.Get(), out.OutParam(), &rect, nullptr));
    rect = vk::RectF{7, 7, 7, 7};
    EXPECT_EQ(0, pair->GetImageRect(none.Get(), &rect));
    EXPECT_EQ(7, rect.x);

    // An eye without its image (none given, or its conversion failed) fails
    // the pass.
    Ref<CStereo> blank(new CStereo(nullptr, nullptr));
    Ref<CStereoPictureDataViewLayer> empty(new CStereoPictureDataViewLayer());
    ASSERT_EQ(0, empty->SetStereoImage(blank.Get()));
    // Both eyes are tried, since a fallback from one eye to the other would hide a missing image
    // on one side.
    for (int frame : {1, 2}) {
        Ref<CContext> context(new CContext(frame));
        EXPECT_EQ(-4, empty->Render(context.Get(), out.OutParam(), &rect, nullptr)) << frame;
    }

    // The stereo layer hands both images out as one pile with the item's metadata.
    stereo->metadata->SetString("Note", "kept");
    Ref<vk::server::IConstFramePile> frame;
    ASSERT_EQ(0, pair->GetCurrentFrame(frame.OutParam()));
    EXPECT_EQ(2, frame->GetCount());
    Ref<qvl::ISimpleMap> map;
    qvl::QueryRef<vk::IMetadataContainer>(frame.Get())->GetMetadata(map.OutParam());
    ASSERT_TRUE(map);
    Ref<qvl::IString> note;
    EXPECT_GE(map->GetString("Note", note.OutParam()), 0);
}

namespace {

// A live stream that also offers its unconverted frames, each interface with
// a pile of its own.
class CRawStream : public CStream, public vk::IRAWVideoStream, public vk::IHonestRawVideoStream {
public:
    QVL_IMPLEMENT_OBJECT(CRawStream)
    int QueryInterface(const char* id, void** out) override
    {
        // Two more interfaces than CStream answers. The cast matters because the bases lie at
        // different addresses within the object, and the reference added here belongs to the
        // caller. Other ids go on to CStream.
        if (std::string(id) == vk::IRAWVideoStream::IID()) {
            *out = static_cast<vk::IRAWVideoStream*>(this);
            AddRef();
            return 0;
        }
        if (std::string(id) == vk::IHonestRawVideoStream::IID()) {
            *out = static_cast<vk::IHonestRawVideoStream*>(this);
            AddRef();
            return 0;
        }
        return CStream::QueryInterface(id, out);
    }
    // Registrations are ignored: the layer connects to FrameChangedEvent alone and asks for the
    // raw piles when that one fires.
    void RAWFrameChangedEvent(qvl::INotifiable3*, uintptr_t, bool) override {}
    // The temporary reference adds a count that Detach passes to the caller, so the stream keeps
    // its own hold on the pile.
    int GetCurrentRawFrame(vk::server::IConstFramePile** out) override
    {
        *out = Ref<vk::server::IConstFramePile>(raw).Detach();
        return 0;
    }
    void HonestRawFrameChangedEvent(qvl::INotifiable3*, uintptr_t, bool) override {}
    int GetCurrentHonestRawFrame(vk::server::IConstFramePile** out) override
    {
        *out = Ref<vk::server::IConstFramePile>(honest).Detach();
        return 0;
    }
    Ref<vk::server::IConstFramePile> raw;
    Ref<vk::server::IConstFramePile> honest;
};

}  // namespace

TEST_F(LayerTest, EveryFramePileOfANewStreamFrameIsStampedWithItsArrival)
{
    Ref<CRawStream> stream(new CRawStream);
    Ref<vk::server::IFramePileFactory2> piles = shellcore::Import<vk::server::IFramePileFactory2>("FramePileFactory");
    Ref<qvl::IConstImage> image = MakeImage(16, 8);
    Ref<qvl::CSimpleMapFactory> maps;
    qvl::CSimpleMapFactory::GetInstance(&maps);
    // Each pile gets a map of its own. With one shared map, a single stamp would show up in all
    // three and a skipped interface would go unnoticed.
    for (Ref<vk::server::IConstFramePile>* pile : {&stream->pile, &stream->raw, &stream->honest}) {
        Ref<qvl::IObject> map;
        static_cast<qvl::IFactory*>(maps.Get())->CreateObject(map.OutParam());
        ASSERT_EQ(
            0, piles->CreateConstStack(image.Get(), qvl::QueryRef<qvl::ISimpleMap>(map.Get()).Get(), pile->OutParam()));
    }
    Ref<CVideoStreamDataViewLayer> layer(new CVideoStreamDataViewLayer());
    ASSERT_EQ(0, layer->SetVideoStream(stream.Get()));
    // Frame notifications are delivered on the owner thread, so the test names its own thread as
    // owner and pumps the messages itself.
    layer->SetOwnerThreadId(qvl::platform::GetCurrentThreadId());
    Ref<shelltest::CEventLog> recorder(new shelltest::CEventLog);
    layer->FrameChangedEvent(recorder.Get(), 1, true);
    ASSERT_TRUE(qvl::platform::CreateThreadMessageQueue());
    // In the elapsed milliseconds of every other stamp of the frame.
    const auto clockMs = [] { return static_cast<int>(shellcore::ClockMs()); };
    // The clock is read before the frame fires and after its events arrived, so the stamp has to
    // lie between the two. Both readings are cut to int as the layer's stamp is, which makes them
    // comparable.
    const int before = clockMs();
    stream->FireFrame();
    // Waiting for the layer's own event is enough, because the piles are stamped before that event
    // is raised.
    ASSERT_TRUE(PumpUntil([&] { return !recorder->events.empty(); }));
    const int after = clockMs();
    for (auto* pile : {stream->pile.Get(), stream->raw.Get(), stream->honest.Get()}) {
        Ref<qvl::ISimpleMap> stamped;
        qvl::QueryRef<vk::IMetadataContainer>(pile)->GetMetadata(stamped.OutParam());
        ASSERT_TRUE(stamped);
        int stamp = -1;
        const int found = stamped->GetInt(CVideoStreamDataViewLayer::kFrameTimeKey, &stamp);
        // An absent key has a status of its own, which is tested beside the sign; looking at the
        // sign alone might take a missing stamp for a found one.
        EXPECT_TRUE(found >= 0 && found != qvl::STATUS_KEY_ABSENT) << found;
        EXPECT_LE(before, stamp);
        EXPECT_GE(after, stamp);
    }
    layer->FrameChangedEvent(recorder.Get(), 0, false);
}

// Checks three things together: frames fired on another thread are handled on the owner's, the
// events come in a fixed order, and a scale that hardly moved is not announced.
TEST_F(LayerTest, StreamFramesFromAWorkerReachTheLayerOnItsOwnThread)
{
    Ref<CStream> stream(new CStream);
    Ref<vk::server::IFramePileFactory2> piles = shellcore::Import<vk::server::IFramePileFactory2>("FramePileFactory");
    Ref<qvl::IConstImage> image = MakeImage(16, 8);
    Ref<CVideoStreamDataViewLayer> layer(new CVideoStreamDataViewLayer());
    ASSERT_EQ(0, layer->SetVideoStream(stream.Get()));
    layer->SetOwnerThreadId(qvl::platform::GetCurrentThreadId());
    Ref<shelltest::CEventLog> recorder(new shelltest::CEventLog);
    layer->Updated(recorder.Get(), 1, true);
    layer->FrameChangedEvent(recorder.Get(), 2, true);
    layer->MicronsInPixelsUpdated(recorder.Get(), 3, true);

    // Scale from the frames' zoom against the camera's calibration.
    stream->metadata->SetDouble("Hardware\\MicronsInPixelReference", 2.0);
    stream->metadata->SetDouble("Hardware\\ReferenceZoom", 4.0);
    // Reference zoom over reference scale times zoom: 2.0, 2.000005, 2.00002.
    const double zooms[] = {1.0, 1.0 / 1.0000025, 1.0 / 1.00001};
    size_t expected = 0;
    for (double zoom : zooms) {
        Ref<qvl::IObject> mapObject;
        Ref<qvl::CSimpleMapFactory> maps;
        qvl::CSimpleMapFactory::GetInstance(&maps);
        static_cast<qvl::IFactory*>(maps.Get())->CreateObject(mapObject.OutParam());
        Ref<qvl::ISimpleMap> map = qvl::QueryRef<qvl::ISimpleMap>(mapObject.Get());
        map->SetDouble("VK/1.0\\Optics\\Zoom", zoom);
        ASSERT_EQ(0, piles->CreateConstStack(image.Get(), map.Get(), stream->pile.OutParam()));
        ASSERT_TRUE(qvl::platform::CreateThreadMessageQueue());  // as the GUI thread has one
        std::thread worker([&] { stream->FireFrame(); });
        // The worker has ended before anything is pumped, so the events seen later cannot have
        // been delivered on it.
        worker.join();
        // A frame brings at least "Updated" and "FrameChanged"; the scale event may follow. The
        // extra rounds give it time to arrive, and the count is then taken afresh so that the next
        // frame waits for two new events.
        expected += 2;
        ASSERT_TRUE(PumpUntil([&] { return recorder->events.size() >= expected; }));
        PumpUntil([] { return false; }, 3);
        expected = recorder->events.size();
    }
    std::vector<std::string> events = recorder->events;
    // The middle frame has no scale event. In the other two it comes last, after the frame has
    // been announced.
    EXPECT_EQ((std::vector<std::string>{"Updated", "FrameChanged", "MicronsInPixelsUpdated", "Updated", "FrameChanged",
                                        "Updated", "FrameChanged", "MicronsInPixelsUpdated"}),
              events);
    for (uint32_t thread : recorder->threads)
        EXPECT_EQ(qvl::platform::GetCurrentThreadId(), thread);
    // The indices 2 and 7 are the places of the two scale events in the list above.
    EXPECT_NEAR(2.0, recorder->DoubleAt(2), 1e-9);
    EXPECT_NEAR(2.00002, recorder->DoubleAt(7), 1e-9);

    Ref<qvl::ISimpleMap> stamped;
    qvl::QueryRef<vk::IMetadataContainer>(stream->pile.Get())->GetMetadata(stamped.OutParam());
    int stamp = -1;
    const int found = stamped->GetInt(CVideoStreamDataViewLayer::kFrameTimeKey, &stamp);
    EXPECT_TRUE(found >= 0 && found != qvl::STATUS_KEY_ABSENT) << found;

    layer->Updated(recorder.Get(), 0, false);
    layer->FrameChangedEvent(recorder.Get(), 0, false);
    layer->MicronsInPixelsUpdated(recorder.Get(), 0, false);
}

// Walks through the order in which the scale is looked up: a scale stored with the item, then one
// stored with the frame, then one worked out from the item's calibration and the frame's zoom.
TEST_F(LayerTest, MicronsPerPixelComeFromTheItemThenTheFrame)
{
    // In the case "item scale zero wins", the calibration would give 4 / (2 x 1) = 2, yet the
    // stored 0 ends the search and the call fails. The long-key case gives 2 / (1.5 x 6) = 2 / 9.
    // When no scale can be had, the result is -1 and the output is set to -1.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, double>> item, frame;
        int result;
        double value;
    } cases[] = {
        {"item scale", {{"CommonSettings/1.0\\Image\\MicronsInPixels", 2.5}}, {}, 0, 2.5},
        {"item scale zero wins",
         {{"CommonSettings/1.0\\Image\\MicronsInPixels", 0},
          {"Hardware\\MicronsInPixelReference", 2},
          {"Hardware\\ReferenceZoom", 4}},
         {{"Zoom", 1}},
         -1,
         -1.0},
        {"frame scale", {}, {{"CommonSettings/1.0\\Image\\MicronsInPixels", 3}}, 0, 3},
        // Reference zoom over reference scale times zoom: 4 / (2 x 1).
        {"calibration",
         {{"Hardware\\MicronsInPixelReference", 2}, {"Hardware\\ReferenceZoom", 4}},
         {{"Zoom", 1}},
         0,
         2},
        {"calibration, long keys",
         {{"VK/1.0\\Hardware\\Calibration\\MicronsInPixelReference", 1.5},
          {"VK/1.0\\Hardware\\Calibration\\ReferenceZoom", 2}},
         {{"VK/1.0\\Optics\\Zoom", 6}},
         0,
         2.0 / 9.0},
        {"no zoom", {{"Hardware\\MicronsInPixelReference", 2}, {"Hardware\\ReferenceZoom", 4}}, {}, -1, -1.0},
        {"zero zoom",
         {{"Hardware\\MicronsInPixelReference", 2}, {"Hardware\\ReferenceZoom", 4}},
         {{"Zoom", 0}},
         -1,
         -1.0},
        {"no calibration", {}, {{"Zoom", 2}}, -1, -1.0},
    };
    Ref<vk::server::IFramePileFactory2> piles = shellcore::Import<vk::server::IFramePileFactory2>("FramePileFactory");
    Ref<qvl::IConstImage> image = MakeImage(4, 4);
    for (const Case& c : cases) {
        // A new stream and layer for each case, so keys from one case cannot leak into the next.
        Ref<CStream> stream(new CStream);
        for (auto& entry : c.item)
            stream->metadata->SetDouble(entry.first, entry.second);
        Ref<qvl::CSimpleMapFactory> maps;
        qvl::CSimpleMapFactory::GetInstance(&maps);
        Ref<qvl::IObject> mapObject;
        static_cast<qvl::IFactory*>(maps.Get())->CreateObject(mapObject.OutParam());
        Ref<qvl::ISimpleMap> map = qvl::QueryRef<qvl::ISimpleMap>(mapObject.Get());
        for (auto& entry : c.frame)
            map->SetDouble(entry.first, entry.second);
        ASSERT_EQ(0, piles->CreateConstStack(image.Get(), map.Get(), stream->pile.OutParam()));
        Ref<CVideoStreamDataViewLayer> layer(new CVideoStreamDataViewLayer());
        layer->SetVideoStream(stream.Get());
        // The 99 is no expected value, so a call that fails without writing its output is caught
        // too.
        double value = 99;
        EXPECT_EQ(c.result, layer->GetMicronsInPixel(&value)) << c.name;
        EXPECT_NEAR(c.value, value, 1e-12) << c.name;
    }
}

// Three stages: with no stream Play gives the pointer error, with a stream lacking IVideoStream1
// it gives -11 for "not supported", and attaching succeeds even then.
TEST_F(LayerTest, StreamPlaybackNeedsTheSecondStreamVersion)
{
    Ref<CStream> old(new CStream(false));
    Ref<CVideoStreamDataViewLayer> layer(new CVideoStreamDataViewLayer());
    EXPECT_EQ(-4, layer->Play());
    layer->SetVideoStream(old.Get());
    EXPECT_EQ(-11, layer->Play());
    EXPECT_EQ(0, layer->OnAttachedToView(nullptr));
    Ref<CStream> full(new CStream(true));
    // Binding a second stream replaces the first. The count of one play shows that attaching
    // started the new stream, and that binding alone did not.
    layer->SetVideoStream(full.Get());
    EXPECT_EQ(0, layer->OnAttachedToView(nullptr));
    EXPECT_EQ(1, full->plays);
}

namespace {

// A plug-in layer factory that answers with a placeholder layer or fails.
class CPluginFactory : public vk::IDataViewLayerFactory1, public qvl::ObjectImpl {
public:
    // The given result decides the behaviour: a negative one makes each request fail without an
    // output, any other hands out a placeholder layer. Failed requests are counted too, so a test
    // can tell "asked and refused" from "not asked".
    explicit CPluginFactory(int result) : result(result) {}
    QVL_IMPLEMENT_OBJECT(CPluginFactory)
    int QueryInterface(const char* id, void** out) override
    {
        // The entry for IObject goes through the same base as the first one, so a query for the
        // plain object has one definite answer.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDataViewLayerFactory1>(vk::IDataViewLayerFactory1::IID(), this),
                                    qvl::QueryPart<vk::IDataViewLayerFactory1>(qvl::IObject::IID(), this)});
    }
    int CreateLayer(vk::IData* data, vk::IDataViewLayer** out) override { return CreateLayerEx(data, nullptr, out); }
    int CreateLayerEx(vk::IData* data, qvl::IObject*, vk::IDataViewLayer** out) override
    {
        ++calls;
        if (result < 0)
            return result;
        // A placeholder is used because it does not answer as a single-image layer, which lets the
        // test tell it from a built-in one. Its reference is detached to the caller.
        Ref<CDummyViewLayer> layer(new CDummyViewLayer);
        layer->SetData(data);
        *out = static_cast<vk::IDataViewLayer2*>(layer.Detach());
        return result;
    }
    int result;
    int calls = 0;
};

bool IsA(vk::IDataViewLayer* layer, const char* id)
{
    // The query hands out a reference when it succeeds; holding it in a Ref releases it again, so
    // asking does not change the layer's lifetime.
    Ref<qvl::IObject> answered;
    return layer != nullptr && layer->QueryInterface(id, reinterpret_cast<void**>(answered.OutParam())) >= 0;
}

}  // namespace

TEST_F(LayerTest, FactoryAsksPluginFactoriesInOrderThenPicksByInterface)
{
    Ref<CPicture> item(new CPicture(MakeImage(4, 4).Get()));
    Ref<CDataViewLayerFactory> factory(new CDataViewLayerFactory);
    Ref<vk::IDataViewLayer> layer;

    // No plug-in factory: the picture layer.
    ASSERT_EQ(0, factory->CreateLayer(item->Data(), layer.OutParam()));
    EXPECT_TRUE(IsA(layer.Get(), vk::ISingleImageViewLayer::IID()));
    ASSERT_EQ(0, factory->CreateLayerEx(item->Data(), nullptr, layer.OutParam()));
    EXPECT_TRUE(IsA(layer.Get(), vk::ISingleImageViewLayer::IID()));

    // Four factories for four outcomes: one for a foreign interface that must not be asked, one
    // that refuses, one that answers, and one behind it that must not be reached.
    Ref<CPluginFactory> failing(new CPluginFactory(-1)), first(new CPluginFactory(0)), second(new CPluginFactory(0)),
        other(new CPluginFactory(0));
    pluginFactories->Add(
        Ref<qvl::IObject>(new CProxy(other.Get(), {{"interface", "com.velquor.test.IOther/1.0"}})).Get());
    pluginFactories->Add(Ref<qvl::IObject>(new CProxy(failing.Get(), {{"interface", vk::IPictureData::IID()}})).Get());
    // This entry names no interface at all. The same factory follows again with one, so its call
    // count covers both entries and has to come to one.
    pluginFactories->Add(Ref<qvl::IObject>(new CProxy(first.Get(), {})).Get());
    pluginFactories->Add(Ref<qvl::IObject>(new CProxy(first.Get(), {{"interface", vk::IData::IID()}})).Get());
    pluginFactories->Add(Ref<qvl::IObject>(new CProxy(second.Get(), {{"interface", vk::IData::IID()}})).Get());
    ASSERT_EQ(0, factory->CreateLayer(item->Data(), layer.OutParam()));
    EXPECT_FALSE(IsA(layer.Get(), vk::ISingleImageViewLayer::IID()));
    EXPECT_EQ(0, other->calls);
    // The refusal with -1 does not end the search: the next fitting factory is still asked. The
    // first answer does end it, so the second factory's count stays at 0.
    EXPECT_EQ(1, failing->calls);
    EXPECT_EQ(1, first->calls);
    EXPECT_EQ(0, second->calls);
    Ref<qvl::IString> title;
    ASSERT_EQ(0, layer->GetTitle(title.OutParam()));
    EXPECT_STREQ("! stone [Mono]", title->GetString());

    // Data of no known kind: -1 and the output untouched.
    pluginFactories->Clear();
    Ref<CProxy> unknown(new CProxy(nullptr));
    // A marker address that is compared but not read. A plain pointer is used because a Ref would
    // try to release it.
    vk::IDataViewLayer* untouched = reinterpret_cast<vk::IDataViewLayer*>(0x1);
    EXPECT_EQ(-1, factory->CreateLayer(reinterpret_cast<vk::IData*>(static_cast<qvl::IExportProxy*>(unknown.Get())),
                                       &untouched));
    EXPECT_EQ(reinterpret_cast<vk::IDataViewLayer*>(0x1), untouched);
    // Null data is a pointer error, kept apart from the -1 for data that no layer can show.
    EXPECT_EQ(-4, factory->CreateLayer(nullptr, layer.OutParam()));

    // Streams and stereo pictures get their own layers (the application
    // host makes layers through the same factory: see ShellFrameTests).
    Ref<CStream> stream(new CStream);
    Ref<vk::IDataViewLayer> made;
    ASSERT_EQ(0, factory->CreateLayer(static_cast<vk::IData*>(stream.Get()), made.OutParam()));
    EXPECT_TRUE(IsA(made.Get(), vk::IMeasuredDataViewLayer::IID()));
}

namespace {

// Gives null when the layer has no controller or the controller gives no state; callers that go on
// to use the state need a layer with a working controller.
Ref<vk::IVideoDataViewState> ControllerState(CVideoDataViewLayer* layer)
{
    Ref<qvl::IObject> controller;
    layer->GetController(controller.OutParam());
    Ref<vk::IVideoDataViewState> state;
    if (Ref<vk::IVideoDataController> c = qvl::QueryRef<vk::IVideoDataController>(controller.Get()))
        c->GetViewState(state.OutParam());
    return state;
}

Ref<vk::IVideoDataController2> ControllerOf(CVideoDataViewLayer* layer)
{
    Ref<qvl::IObject> controller;
    layer->GetController(controller.OutParam());
    return qvl::QueryRef<vk::IVideoDataController2>(controller.Get());
}

// Applies a state as one read back from a stored or received text would be.
void Apply(CVideoDataViewLayer* layer, bool play, int fps, int baseFrame = -1)
{
    // Starts from the controller's current state, so settings not named by the caller keep their
    // values.
    Ref<vk::IVideoDataViewState> state = ControllerState(layer);
    state->SetPlay(play);
    state->SetFps(fps);
    // With the default of -1 the base frame is left as the state has it, so play and rate can be
    // changed without asking for another position.
    if (baseFrame >= 0)
        state->SetBaseFrame(baseFrame, false);
    ASSERT_EQ(0, layer->ApplyState(qvl::QueryRef<vk::IDataViewLayerState1>(state.Get()).Get()));
}

// The test video carries the frame number in the first byte of its picture and the eye in the
// second. One byte holds 0 to 255, so the videos must stay within 256 frames. A failed pass and
// one without an image both give -1.
int ShownFrame(CVideoDataViewLayer* layer, int code, int* eye = nullptr)
{
    Ref<CContext> context(new CContext(code));
    Ref<qvl::IImage> out;
    vk::RectF rect{};
    if (layer->Render(context.Get(), out.OutParam(), &rect, nullptr) != 0 || !out)
        return -1;
    out->LockForRead();
    const auto* bytes = static_cast<const uint8_t*>(out->GetConstData());
    const int frame = bytes[0];
    if (eye != nullptr)
        *eye = bytes[1];
    out->Unlock();
    return frame;
}

}  // namespace

TEST_F(LayerTest, VideoClockFollowsTheAppliedStateWithinASaneRate)
{
    Ref<CVideo> video(new CVideo(images.Get(), 100));
    Ref<CVideoDataViewLayer> layer(new CVideoDataViewLayer(video->Video(), nullptr));
    // A layer just made has no clock running, even though its controller already exists.
    EXPECT_EQ(-1, layer->PlaybackInterval());
    // The interval is 1000 / fps cut to whole milliseconds: 30 gives 33, 20 gives 50, 25 gives 40.
    // A rate of 5000 is held at 120 and gives 8. A rate of 0 gives a very long interval instead of
    // a division by zero, and stopping gives -1. Applying the same state twice must not change
    // anything.
    struct Step {
        bool play;
        int fps;
        int interval;
    } steps[] = {{true, 30, 33},
                 {true, 30, 33},
                 {true, 20, 50},
                 {true, 25, 40},
                 // The state keeps its rate within 0 ... 120 itself.
                 {true, 5000, 8},
                 {true, 0, 0xFFFFFF},
                 {false, 25, -1}};
    for (const Step& s : steps) {
        Apply(layer.Get(), s.play, s.fps);
        EXPECT_EQ(s.interval, layer->PlaybackInterval()) << s.fps;
    }
}

TEST_F(LayerTest, VideoSeeksTheShortWayRoundAndAnnouncesOnlyTheEnd)
{
    // The cases of one video build on each other: a case's from is the expected frame of the one
    // before it, so inserting or reordering cases means adjusting their neighbours.
    struct Case {
        int from, to, expected;
        // The last step announces the end; a state naming a frame past the
        // end is announced once more when the controller takes it.
        size_t events;
    };
    // In the looping video of 100 frames a target past the end wraps: 5000 leaves 0 and 2147483647
    // leaves 47. The other video stops at frame 99. The two targets past the end give two events,
    // and the rest give one however many steps lie between.
    const struct {
        bool round;
        std::vector<Case> cases;
    } videos[] = {
        // A looping video goes the short way across its ends: 2 -> 98 is
        // 4 steps back; 10 -> 60 is 50 forward; a frame past the end of a
        // shorter movie lands where the walk would, after at most two rounds.
        {true,
         {{0, 2, 2, 1},
          {2, 98, 98, 1},
          {98, 10, 10, 1},
          {10, 60, 60, 1},
          {60, 5000, 0, 2},
          {0, std::numeric_limits<int>::max(), 47, 2}}},
        // Another one stops at its ends, so it walks straight to the frame.
        {false, {{0, 98, 98, 1}, {98, 2, 2, 1}, {2, 5000, 99, 2}}},
    };
    for (const auto& v : videos) {
        Ref<CVideo> video(new CVideo(images.Get(), 100));
        video->round = v.round;
        Ref<CVideoDataViewLayer> layer(new CVideoDataViewLayer(video->Video(), nullptr));
        Ref<vk::IVideoDataController2> controller = ControllerOf(layer.Get());
        ASSERT_TRUE(controller);
        Ref<shelltest::CEventLog> recorder(new shelltest::CEventLog);
        // The recorder listens to the controller itself, so single steps that were announced on
        // the way would be counted.
        controller->FrameIndexChangedEvent(recorder.Get(), 1, true);
        for (const Case& c : v.cases) {
            // A fatal check, because a wrong starting frame would make the remaining cases
            // meaningless.
            ASSERT_EQ(c.from, controller->GetFrameIndex()) << v.round;
            recorder->Clear();
            // Applied with playback off, so the clock cannot move the frame and the seek is the
            // sole cause of the events counted.
            Apply(layer.Get(), false, 25, c.to);
            EXPECT_EQ(c.expected, controller->GetFrameIndex()) << v.round << " " << c.to;
            EXPECT_EQ(c.events, recorder->events.size()) << v.round << " " << c.to;
            // Starts as true, so a getter that writes nothing fails the check. A seek has to leave
            // manual mode switched off when it is done.
            bool manual = true;
            controller->GetManualMode(&manual);
            EXPECT_FALSE(manual);
            // The controller's index and the picture drawn are checked separately; the picture
            // shows that the seek reached the frame itself.
            EXPECT_EQ(c.expected, ShownFrame(layer.Get(), 4)) << v.round << " " << c.to;
        }
        controller->FrameIndexChangedEvent(recorder.Get(), 0, false);
    }
}

// A state read back that names no frame (a base frame of -1 written by a
// state bound to no controller) leaves the view on its frame.
TEST_F(LayerTest, VideoStateNamingNoFrameDoesNotSeek)
{
    Ref<CVideo> video(new CVideo(images.Get(), 100));
    video->round = true;
    Ref<CVideoDataViewLayer> layer(new CVideoDataViewLayer(video->Video(), nullptr));
    // Moves the view off the start frame first; from frame 0 an unwanted jump to the start would
    // not be seen.
    Apply(layer.Get(), false, 25, 10);
    std::string text = Serialized(ControllerState(layer.Get()).Get());
    // The number is replaced in the text because the Apply helper leaves negative frames out. The
    // state then takes the same way as one that was stored.
    text = std::regex_replace(text, std::regex("\"baseFrame\"\\s*:\\s*[-0-9]+"), "\"baseFrame\":-1");
    Ref<vk::IDataViewLayerState1> stored = Deserialized(text);
    ASSERT_TRUE(stored) << text;
    ASSERT_EQ(0, layer->ApplyState(stored.Get()));
    EXPECT_EQ(10, ControllerOf(layer.Get())->GetFrameIndex());
}

// Five frames and ten ticks are enough to reach both ends. Without looping, the tick at an end
// turns the direction round but does not move, so 4 and 0 each appear twice in a row; with
// looping, 4 is followed by 0.
TEST_F(LayerTest, VideoBouncesAtTheEndsUnlessItLoops)
{
    for (bool round : {false, true}) {
        Ref<CVideo> video(new CVideo(images.Get(), 5));
        video->round = round;
        Ref<CVideoDataViewLayer> layer(new CVideoDataViewLayer(video->Video(), nullptr));
        Apply(layer.Get(), true, 25);
        std::vector<int> shown;
        for (int tick = 0; tick < 10; ++tick) {
            // Ticks are made by direct calls and no event loop runs in between, so the result does
            // not depend on the timer.
            layer->Tick();
            shown.push_back(ControllerOf(layer.Get())->GetFrameIndex());
        }
        const std::vector<int> expected =
            round ? std::vector<int>{1, 2, 3, 4, 0, 1, 2, 3, 4, 0} : std::vector<int>{1, 2, 3, 4, 4, 3, 2, 1, 0, 0};
        EXPECT_EQ(expected, shown) << round;
        // Deactivating the view must stop the clock although the applied state still says play.
        layer->OnViewDeactivated();
        EXPECT_EQ(-1, layer->PlaybackInterval());
    }
}

TEST_F(LayerTest, VideoPassesPickTheEyeAndFramesShiftTextsNameBoth)
{
    Ref<CVideo> video(new CVideo(images.Get(), 100));
    video->round = true;
    // In this mode the two eyes show two frames of the same video, here 10 apart. The partner
    // wraps in a looping video: 95 + 10 = 105 becomes frame 5.
    video->split = vk::VIDEO_SPLIT_FRAMES_SHIFT;
    video->shift = 10;
    Ref<CVideoDataViewLayer> layer(new CVideoDataViewLayer(video->Video(), nullptr));
    Apply(layer.Get(), false, 25, 95);
    for (int code : {1, 3, 4, 2, 5}) {
        int eye = -1;
        // The eye is read from the picture and the frame number is ignored. Codes 2 and 5 are the
        // right eye, as in the stereo and stream layers.
        ShownFrame(layer.Get(), code, &eye);
        EXPECT_EQ(code == 2 || code == 5 ? vk::VIDEO_FRAME_RIGHT : vk::VIDEO_FRAME_LEFT, eye) << code;
    }
    Ref<qvl::IString> text;
    // Texts count from 1, so frames 95 and 5 read as 96 and 6. The swapped form exchanges the two
    // numbers and nothing else.
    layer->GetFrameText(false, text.OutParam());
    EXPECT_STREQ("96:6", text->GetString());
    layer->GetFrameText(true, text.OutParam());
    EXPECT_STREQ("6:96", text->GetString());
    // A null output is accepted here with 0, unlike in GetController, which answers null with the
    // pointer error.
    EXPECT_EQ(0, layer->GetFrameText(false, nullptr));
}

// The video has one active controller at a time while each layer has its own. A layer therefore
// has to make its controller active before it reads a frame, or it would show the position of the
// layer that read last.
TEST_F(LayerTest, ViewsSharingAVideoKeepTheirOwnPositionsAndMakeTheirControllerActiveToRead)
{
    Ref<CVideo> video(new CVideo(images.Get(), 100));
    video->round = true;
    Ref<CVideoDataViewLayer> a(new CVideoDataViewLayer(video->Video(), nullptr));
    Ref<CVideoDataViewLayer> b(new CVideoDataViewLayer(video->Video(), nullptr));
    Apply(a.Get(), false, 25, 10);
    Apply(b.Get(), false, 25, 20);
    ASSERT_EQ(0, a->OnAttachedToView(nullptr));
    Ref<qvl::IObject> active;
    // Both sides are queried for the same interface before the addresses are compared, because
    // pointers to different interfaces of one object can differ.
    const auto activeIs = [&](CVideoDataViewLayer* layer) {
        video->GetController(active.OutParam());
        return ControllerOf(layer).Get() == qvl::QueryRef<vk::IVideoDataController2>(active.Get()).Get();
    };
    EXPECT_TRUE(activeIs(a.Get()));
    // Repeated in turn, so each pass starts with the other layer's controller active and has to
    // switch it back.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(10, ShownFrame(a.Get(), 1));
        EXPECT_TRUE(activeIs(a.Get()));
        EXPECT_EQ(20, ShownFrame(b.Get(), 1));
        EXPECT_TRUE(activeIs(b.Get()));
    }
    // A layer leaving its view gives the video its first controller back
    // (here the one of the layer made first).
    ASSERT_EQ(0, b->OnDetachedFromView(nullptr));
    EXPECT_TRUE(activeIs(a.Get()));
    // A detached layer can still render: it makes its controller active again and finds its old
    // position of 20.
    EXPECT_EQ(20, ShownFrame(b.Get(), 1));
    EXPECT_TRUE(activeIs(b.Get()));
    // Play and Pause act on the video through the layer's own controller.
    Ref<shelltest::CEventLog> recorder(new shelltest::CEventLog);
    b->OnPlayEvent(recorder.Get(), 1, true);
    b->OnPauseEvent(recorder.Get(), 2, true);
    ASSERT_EQ(0, b->Play());
    ASSERT_EQ(0, b->Pause());
    EXPECT_EQ((std::vector<std::string>{"OnPlay", "OnPause"}), recorder->events);
    EXPECT_TRUE(activeIs(b.Get()));
    b->OnPlayEvent(recorder.Get(), 0, false);
    b->OnPauseEvent(recorder.Get(), 0, false);
    // Leaving a view stops its playback and frees the video's cached frames.
    Apply(b.Get(), true, 25);
    // The count is read first and compared as a difference, since earlier steps may have cleared
    // the cache already. Playback was started just before so that there is a clock to stop.
    const int cleared = video->clearCacheCalls.load();
    ASSERT_EQ(0, b->OnViewDeactivated());
    EXPECT_EQ(-1, b->PlaybackInterval());
    EXPECT_EQ(cleared + 1, video->clearCacheCalls.load());
}

TEST_F(LayerTest, VideoLayerWithoutAControllerStaysAnEmptyLayer)
{
    // The import is removed before the layer is made, since the layer gets its controller from
    // that factory. TearDown clears the same name again, which does no harm.
    shellcore::SetImport("VideoDataControllerFactory", nullptr);
    Ref<CVideo> video(new CVideo(images.Get(), 10));
    Ref<CVideoDataViewLayer> layer(new CVideoDataViewLayer(video->Video(), nullptr));
    Ref<qvl::IObject> controller;
    // Having no controller is not an error for this call: it succeeds with a null output. A null
    // argument is the error.
    EXPECT_EQ(0, layer->GetController(controller.OutParam()));
    EXPECT_FALSE(controller);
    EXPECT_EQ(-4, layer->GetController(nullptr));
    Ref<CContext> context(new CContext(1));
    Ref<qvl::IImageBase> out;
    vk::RectF rect{};
    // Rendering and playing need the controller and fail with the pointer error, while the frame
    // text is still a valid string without content, so a caller can show it unchecked.
    EXPECT_EQ(-4, layer->GetRenderImage(context.Get(), out.OutParam(), &rect));
    EXPECT_FALSE(out);
    EXPECT_EQ(-4, layer->Play());
    Ref<qvl::IString> text;
    layer->GetFrameText(false, text.OutParam());
    EXPECT_STREQ("", text->GetString());

    // The factory makes a video layer for a video, before the stream layer.
    Ref<CDataViewLayerFactory> factory(new CDataViewLayerFactory);
    Ref<vk::IDataViewLayer> made;
    // The import is still missing here, so the choice of layer depends on the data's interface and
    // not on whether a controller can be made.
    ASSERT_EQ(0, factory->CreateLayer(video->Video(), made.OutParam()));
    EXPECT_TRUE(IsA(made.Get(), vk::IVideoDataViewLayer1::IID()));
}

namespace {

// A layer whose picture the test chooses (or none), placed where the test
// says; it refuses the states it is given when told to.
class CChosenPictureLayer : public CBaseOnlyStateLayer<CPictureDataViewLayerState> {
public:
    // ConnectOwnState is called in the constructor, as the stream layer does; the steps that set
    // and publish a state in the tests work on that connected state.
    CChosenPictureLayer() { ConnectOwnState(); }
    QVL_IMPLEMENT_OBJECT(CChosenPictureLayer)
    int QueryInterface(const char* id, void** out) override { return QuerySingleImage(id, out); }
    // Gives the same rectangle that GetRenderImage reports, so measuring and rendering cannot
    // disagree in these tests.
    int GetImageRect(vk::IContext*, vk::RectF* out) override
    {
        *out = placement;
        return 0;
    }
    int GetData(vk::IData** out) override
    {
        *out = nullptr;
        return 0;
    }
    // The rectangle is written even when there is no picture, so a test can tell whether the base
    // class ignores it in that case. The picture goes out with a reference of its own.
    int GetRenderImage(vk::IContext*, qvl::IImageBase** out, vk::RectF* rect) override
    {
        *rect = placement;
        *out = Ref<qvl::IImageBase>(picture).Detach();
        return 0;
    }
    int ApplyState(vk::IDataViewLayerState1* state) override
    {
        // A refusal returns before the base class sees the state, so nothing of it is applied.
        return refuseStates ? -1 : CBaseOnlyStateLayer<CPictureDataViewLayerState>::ApplyState(state);
    }
    Ref<qvl::IImageBase> picture;
    vk::RectF placement{0, 0, 640, 480};
    bool refuseStates = false;
};

// What a call prints on the console (the check lines).
template <class F>
std::string Printed(F&& call)
{
    // Google Test allows one capture of the standard output at a time, so the call passed in must
    // not start another.
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST_F(LayerTest, APassWithoutAPictureDrawsNothingAndKeepsTheLastPlacement)
{
    Ref<CChosenPictureLayer> layer(new CChosenPictureLayer);
    Ref<CContext> context(new CContext(4));
    // The point is reused through the test. The first two mappings are expected to fail with -1
    // and print nothing, since asking before the first pass is an ordinary case and not a broken
    // rule.
    vk::PointF point{};
    // Nothing rendered yet: the base mappings have no placement, and say so
    // by their result alone.
    const std::string before = Printed([&] {
        EXPECT_EQ(-1, layer->ImageToCanvas(nullptr, vk::PointF{0, 0}, &point));
        EXPECT_EQ(-1, layer->CanvasToImage(nullptr, vk::PointF{0, 0}, &point));
    });
    EXPECT_EQ("", before);

    layer->picture = MakeImage(640, 480).Get();
    Ref<vk::IDataViewLayerState> state;
    ASSERT_EQ(0, layer->GetState(state.OutParam()));
    const float shift[2] = {10, -5};
    ASSERT_EQ(0, layer->SetState(state->SetRectShift(shift)));
    Ref<qvl::IImage> out;
    vk::RectF rect{}, clip{};
    ASSERT_EQ(0, layer->Render(context.Get(), out.OutParam(), &rect, &clip));
    ASSERT_TRUE(out);
    EXPECT_EQ((std::vector<float>{10, -5, 640, 480}), (std::vector<float>{rect.x, rect.y, rect.width, rect.height}));
    EXPECT_EQ((std::vector<float>{10, -5, 640, 480}), (std::vector<float>{clip.x, clip.y, clip.width, clip.height}));
    // The placement starts at 0 and the shift adds 10 and -5. The last pixel, 639, maps to 10 +
    // 639 * 640 / 639 = 650, and 479 maps to -5 + 480 = 475.
    ASSERT_EQ(0, layer->ImageToCanvas(nullptr, vk::PointF{639, 479}, &point));
    EXPECT_FLOAT_EQ(650, point.x);
    EXPECT_FLOAT_EQ(475, point.y);
    vk::PointF back{};
    ASSERT_EQ(0, layer->CanvasToImage(nullptr, point, &back));
    EXPECT_NEAR(639, back.x, 1e-3);
    EXPECT_NEAR(479, back.y, 1e-3);

    // No picture: nothing to draw, empty outputs, and the placement of the
    // last pass stays.
    layer->picture = nullptr;
    rect = vk::RectF{1, 2, 3, 4};
    EXPECT_EQ(0, layer->Render(context.Get(), out.OutParam(), &rect, &clip));
    EXPECT_FALSE(out);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), (std::vector<float>{rect.x, rect.y, rect.width, rect.height}));
    // The same pixel as before must still give 650. If the pass had stored its empty rectangle,
    // points could no longer be mapped until the next picture.
    ASSERT_EQ(0, layer->ImageToCanvas(nullptr, vk::PointF{639, 479}, &point));
    EXPECT_FLOAT_EQ(650, point.x);

    // A state that is missing is the serializer utilities' refusal.
    EXPECT_EQ(-7, layer->SetState(nullptr));
}

TEST_F(LayerTest, AStateTheLayerCannotTakeIsOnlyLogged)
{
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    // This name is not in the list that TearDown clears, so the test removes the logger itself at
    // the end; otherwise later tests would go on writing to it.
    shelltest::CoreImport("Logger", logger.Get());
    Ref<CChosenPictureLayer> layer(new CChosenPictureLayer);
    layer->refuseStates = true;
    Ref<shelltest::CEventLog> recorder(new shelltest::CEventLog);
    layer->Updated(recorder.Get(), 1, true);
    Ref<vk::IDataViewLayerState1> other(new CPictureDataViewLayerState);
    // The opacity of 9 is the trace to look for: had any part of the refused state been taken, the
    // layer would no longer report 255.
    other->SetOpacity(9);
    Ref<qvl::IString> text = Ref<qvl::IString>::Adopt(qvl::String::Create(Serialized(other.Get())));
    layer->SetCooperativeState(qvl::NotifyData{nullptr, coop::ICooperable::IID(), "StateChanged", text.Get(), 0});
    uint8_t opacity = 0;
    layer->GetOpacity(&opacity);
    EXPECT_EQ(255, opacity);
    EXPECT_TRUE(recorder->events.empty());
    // Exactly one entry, so a refusal is neither passed over nor logged twice. The size is a fatal
    // check because the first entry is read next.
    ASSERT_EQ(1u, logger->entries.size());
    const auto& entry = logger->entries[0];
    EXPECT_EQ("Main", entry.channel);
    EXPECT_EQ(qvl::LOG_WARN, entry.level);
    EXPECT_EQ("CBaseDataViewLayerImpl::OnMasterStateChanged", entry.function);
    EXPECT_EQ("Cannot load layer data state", entry.message);
    layer->Updated(recorder.Get(), 0, false);
    shelltest::CoreImport("Logger", nullptr);
}

TEST_F(LayerTest, APictureIsCopiedAndFollowedOnItsOwnThread)
{
    ASSERT_TRUE(qvl::platform::CreateThreadMessageQueue());
    // The image is already RGBA, so no conversion is needed and a difference between the two
    // objects can come only from a copy.
    Ref<qvl::IConstImage> first = MakeImage(4, 2, qvl::IF_RGBA, 1);
    Ref<CPictureDataViewLayer> layer = PictureLayer(first.Get());
    layer->SetOwnerThreadId(qvl::platform::GetCurrentThreadId());
    Ref<CContext> context(new CContext(1));
    auto shown = [&] {
        Ref<qvl::IImageBase> image;
        vk::RectF rect{};
        EXPECT_EQ(0, layer->GetRenderImage(context.Get(), image.OutParam(), &rect));
        return image;
    };
    // A picture already in the display format is still copied.
    Ref<qvl::IImageBase> copy = shown();
    ASSERT_TRUE(copy);
    EXPECT_NE(static_cast<qvl::IImageBase*>(first.Get()), copy.Get());
    // A second call gives the same object: the copy is made once and reused until the picture
    // reports a change.
    EXPECT_EQ(copy.Get(), shown().Get());

    // The picture's new image shows only once it says so, on the layer's
    // thread, even when it says so on another.
    picture->image = MakeImage(6, 2, qvl::IF_RGBA, 2);
    EXPECT_EQ(4, shown()->GetWidth());
    Ref<shelltest::CEventLog> recorder(new shelltest::CEventLog);
    layer->Updated(recorder.Get(), 1, true);
    std::thread worker([&] { picture->Update(); });
    worker.join();
    // The worker has finished, yet nothing has arrived: its notification waits until this thread
    // pumps its messages.
    EXPECT_TRUE(recorder->events.empty());
    ASSERT_TRUE(PumpUntil([&] { return !recorder->events.empty(); }));
    EXPECT_EQ(qvl::platform::GetCurrentThreadId(), recorder->threads[0]);
    EXPECT_EQ(6, shown()->GetWidth());
    layer->Updated(recorder.Get(), 0, false);

    // Its frame: one image, with the picture's metadata when it has some.
    picture->metadata = nullptr;
    Ref<vk::server::IConstFramePile> frame;
    ASSERT_EQ(0, layer->GetCurrentFrame(frame.OutParam()));
    EXPECT_EQ(1, frame->GetCount());
    Ref<qvl::ISimpleMap> map;
    qvl::QueryRef<vk::IMetadataContainer>(frame.Get())->GetMetadata(map.OutParam());
    // Starts as true, so a pile without a map or without an iterator counts as having no metadata.
    // An existing iterator gives the real answer.
    bool empty = true;
    if (map) {
        Ref<qvl::ISimpleMapIterator> entries;
        map->GetIterator(entries.OutParam());
        if (entries)
            entries->IsEnd(&empty);
    }
    EXPECT_TRUE(empty);
    // A picture without an image gives the layer no frame to hand out.
    picture->image = nullptr;
    // Refreshes the layer directly, without the picture's notification, so no pumping is needed
    // before the frame is asked for.
    layer->UpdateImage();
    EXPECT_LT(layer->GetCurrentFrame(frame.OutParam()), 0);
}

// A picture layer measures its own image before any pass; stream and stereo layers do not, and
// answer a mapping with -1 until they have rendered.
TEST_F(LayerTest, StreamAndStereoLayersMeasureOnlyWhatTheyRendered)
{
    Ref<vk::server::IFramePileFactory2> piles = shellcore::Import<vk::server::IFramePileFactory2>("FramePileFactory");
    Ref<qvl::IConstImage> frame = MakeImage(1280, 1024, qvl::IF_RGBA);
    Ref<CStream> stream(new CStream);
    ASSERT_EQ(0, piles->CreateConstStack(frame.Get(), nullptr, stream->pile.OutParam()));
    Ref<CVideoStreamDataViewLayer> live(new CVideoStreamDataViewLayer());
    ASSERT_EQ(0, live->SetVideoStream(stream.Get()));
    Ref<CContext> context(new CContext(2));
    vk::PointF point{};
    // The stream already has a frame here, so the failure comes from the missing pass and not from
    // a missing image. It prints nothing.
    EXPECT_EQ("", Printed([&] { EXPECT_EQ(-1, live->ImageToCanvas(context.Get(), vk::PointF{0, 0}, &point)); }));
    // A frame in the display format goes to the pass as it is.
    Ref<qvl::IImageBase> image;
    vk::RectF rect{};
    ASSERT_EQ(0, live->GetRenderImage(context.Get(), image.OutParam(), &rect));
    // The very same object comes out: an RGBA frame is passed through without a copy, where the
    // picture layer would make one.
    EXPECT_EQ(static_cast<qvl::IImageBase*>(frame.Get()), image.Get());
    EXPECT_EQ((std::vector<float>{-640, -512, 1280, 1024}),
              (std::vector<float>{rect.x, rect.y, rect.width, rect.height}));
    // A layer that never got its stream fails its pass instead of reading it.
    Ref<CVideoStreamDataViewLayer> unbound(new CVideoStreamDataViewLayer());
    Ref<qvl::IImage> out;
    EXPECT_EQ(-4, unbound->Render(context.Get(), out.OutParam(), &rect, nullptr));

    // "Updated" comes before "FrameChanged" also when no scale can be had.
    ASSERT_TRUE(qvl::platform::CreateThreadMessageQueue());
    live->SetOwnerThreadId(qvl::platform::GetCurrentThreadId());
    Ref<shelltest::CEventLog> recorder(new shelltest::CEventLog);
    live->Updated(recorder.Get(), 1, true);
    live->FrameChangedEvent(recorder.Get(), 2, true);
    live->MicronsInPixelsUpdated(recorder.Get(), 3, true);
    // The stream has no scale or calibration in its metadata. The two frame events must come all
    // the same, and the scale event must stay away.
    stream->FireFrame();
    ASSERT_TRUE(PumpUntil([&] { return recorder->events.size() >= 2; }));
    // Three more rounds after the expected two events, so that a late scale event would still be
    // caught by the comparison below.
    PumpUntil([] { return false; }, 3);
    EXPECT_EQ((std::vector<std::string>{"Updated", "FrameChanged"}), recorder->events);
    live->Updated(recorder.Get(), 0, false);
    live->FrameChangedEvent(recorder.Get(), 0, false);
    live->MicronsInPixelsUpdated(recorder.Get(), 0, false);

    // A stereo picture without images: no rectangle, and no frame to hand out.
    Ref<CStereo> blank(new CStereo(nullptr, nullptr));
    blank->metadata = nullptr;
    Ref<CStereoPictureDataViewLayer> empty(new CStereoPictureDataViewLayer());
    ASSERT_EQ(0, empty->SetStereoImage(blank.Get()));
    rect = vk::RectF{7, 7, 7, 7};
    // Measuring without images succeeds and leaves the 7s in place, while asking for the frame
    // fails, since there is nothing to build a pile from.
    EXPECT_EQ(0, empty->GetImageRect(context.Get(), &rect));
    EXPECT_EQ(7, rect.x);
    Ref<vk::server::IConstFramePile> pile;
    EXPECT_LT(empty->GetCurrentFrame(pile.OutParam()), 0);
    EXPECT_EQ("", Printed([&] { EXPECT_EQ(-1, empty->CanvasToImage(context.Get(), vk::PointF{0, 0}, &point)); }));
    // With images and no metadata: a pile of both.
    Ref<CStereo> pair(new CStereo(MakeImage(8, 4).Get(), MakeImage(8, 4, qvl::IF_RGB, 3).Get()));
    // Metadata is optional: its absence must not keep the layer from building the pile of two
    // images.
    pair->metadata = nullptr;
    Ref<CStereoPictureDataViewLayer> stereo(new CStereoPictureDataViewLayer());
    ASSERT_EQ(0, stereo->SetStereoImage(pair.Get()));
    ASSERT_EQ(0, stereo->GetCurrentFrame(pile.OutParam()));
    EXPECT_EQ(2, pile->GetCount());
    // Its state holds the shared keys alone.
    Ref<vk::IDataViewLayerState1> live2;
    stereo->GetStateObject(live2.OutParam());
    const std::string text = Serialized(live2.Get());
    std::smatch keys;
    std::string rest = text;
    std::vector<std::string> names;
    while (std::regex_search(rest, keys, std::regex("\"([A-Za-z_]+)\"\\s*:"))) {
        // The name is copied out before rest is replaced, because the match holds iterators into
        // the old text.
        names.push_back(keys[1]);
        rest = keys.suffix();
    }
    EXPECT_EQ((std::vector<std::string>{"FormatVer", "Data", "obj", "serid", "base_opacity", "base_rectshift_x",
                                        "base_rectshift_y", "base_visible"}),
              names)
        << text;
}

TEST_F(LayerTest, VideoScaleChangesAttachAndFrameFailures)
{
    Ref<CVideo> video(new CVideo(images.Get(), 10));
    Ref<CVideoDataViewLayer> layer(new CVideoDataViewLayer(video->Video(), nullptr));
    Ref<shelltest::CEventLog> recorder(new shelltest::CEventLog);
    layer->MicronsInPixelsUpdated(recorder.Get(), 1, true);
    // Compared with the last value announced, the second scale differs by 0.000005 and is passed
    // over; the third differs by 0.00002 and is announced. Passing a null frame is enough to have
    // the scale looked at again.
    for (double scale : {2.0, 2.000005, 2.00002}) {
        video->metadata->SetDouble("CommonSettings/1.0\\Image\\MicronsInPixels", scale);
        EXPECT_EQ(0, layer->SetRenderedFrame(nullptr));
    }
    ASSERT_EQ(2u, recorder->events.size());
    EXPECT_NEAR(2.0, recorder->DoubleAt(0), 1e-12);
    EXPECT_NEAR(2.00002, recorder->DoubleAt(1), 1e-12);
    layer->MicronsInPixelsUpdated(recorder.Get(), 0, false);

    // A pass whose context cannot tell its frame fails with its check line.
    Ref<CContext> broken(new CContext(-1));
    Ref<qvl::IImageBase> image;
    vk::RectF rect{};
    const std::string lines =
        Printed([&] { EXPECT_EQ(-1, layer->GetRenderImage(broken.Get(), image.OutParam(), &rect)); });
    EXPECT_NE(std::string::npos, lines.find("QVL_RETURN_FAIL_IF: [shell/layers/VideoDataViewLayer.cpp:")) << lines;

    // A layer left without a controller gives the video its first one back
    // when it is attached.
    shellcore::SetImport("VideoDataControllerFactory", nullptr);
    Ref<CVideoDataViewLayer> bare(new CVideoDataViewLayer(video->Video(), nullptr));
    // Attaching succeeds without a controller. The active controller is then the first layer's,
    // because that layer was the first one made for this video.
    EXPECT_EQ(0, bare->OnAttachedToView(nullptr));
    Ref<qvl::IObject> active;
    video->GetController(active.OutParam());
    Ref<qvl::IObject> own;
    layer->GetController(own.OutParam());
    EXPECT_EQ(own.Get(), active.Get());
}
