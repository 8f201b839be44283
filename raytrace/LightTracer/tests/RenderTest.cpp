// Pictures of the reprojections renderer, checked against the Embree reference, and
// the renderer's life: uploads, caches, contexts.
#include "GlContext.h"
#include "InterfaceFactory.h"
#include "ReferenceTracer.h"
#include "ReprojectionsRenderer.h"
#include "Scene.h"

#include <epoxy/egl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using gem::reference::Picture;
using gem::samples::Box;
using gem::samples::MakeScene;
using gem::samples::RoundStone;

constexpr int kSize = 64;

template <class T>
pvxcom::Ref<T> Adopt(T* object)
{
    return pvxcom::Ref<T>(object);  // the factory's objects come with the count 0
}

RenderCamera TopCamera(float spare, int size = kSize)
{
    return gem::samples::TopCamera(0.3f, -0.2f, 9.0f, 6.0f, 6.0f, size, size, spare);
}

// A round stone with two box inclusions; a finer stone and a row of small boxes give
// deep trees under a top level of many meshes.
gem::reference::Scene StoneWithInclusions(double index, int reflections, int segments = 16, int smallBoxes = 0)
{
    gem::reference::Scene scene;
    scene.layers = {RoundStone(segments, 5.0, 1.6, 4.3)};
    scene.refractiveIndices = {index};
    const double lo1[3] = {-1.5, -0.8, -1.6}, hi1[3] = {-0.4, 0.5, -0.5};
    const double lo2[3] = {0.6, 0.4, -1.1}, hi2[3] = {1.5, 1.2, -0.1};
    scene.inclusions = {Box(lo1, hi1), Box(lo2, hi2)};
    for (int k = 0; k < smallBoxes; ++k) {
        const double lo[3] = {-2.4 + 0.3 * k, 1.4 - 0.1 * k, -2.0 + 0.05 * k};
        const double hi[3] = {lo[0] + 0.2, lo[1] + 0.25, lo[2] + 0.3};
        scene.inclusions.push_back(Box(lo, hi));
    }
    scene.colours.assign(scene.inclusions.size(), {0.8f, 0.3f, 0.1f, 0.5f});  // one inclusion colour
    scene.reflections = reflections;
    return scene;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_factory.Reset(CreateInterfaceFactory());
        m_renderer = MakeRenderer();
    }

    pvxcom::Ref<CReprojectionsRenderer> MakeRenderer()
    {
        IReprojectionsRenderer* raw = nullptr;
        m_factory->CreateReprojectionsRenderer(&raw);
        auto* renderer = static_cast<CReprojectionsRenderer*>(raw);
        // Contours and highlights change pixels the reference does not draw.
        renderer->SetOption(lighttracer::kOptionInclusionContour | lighttracer::kOptionInclusionHighlight, false);
        return Adopt(renderer);
    }

    pvxcom::Ref<IImageWrapper> Render(const RenderCamera& camera, CReprojectionsRenderer* renderer = nullptr)
    {
        IImageWrapper* raw = nullptr;
        EXPECT_EQ((renderer ? renderer : m_renderer.Get())->Render(&raw, &camera), kLtOk);
        EXPECT_NE(raw, nullptr);
        return Adopt(raw);
    }

    pvxcom::Ref<IImmersionInterfaceFactory> m_factory;
    pvxcom::Ref<CReprojectionsRenderer> m_renderer;
};

void ExpectMatches(IImageWrapper& image, const Picture& reference)
{
    int checked = 0;
    EXPECT_EQ(gem::reference::Mismatches(image, reference, checked), 0)
        << "of " << checked << " pixels away from edges";
    EXPECT_GT(checked, reference.width * reference.height / 2);
}

int CountColoured(IImageWrapper& image)
{
    const auto* pixels = static_cast<const std::uint8_t*>(image.GetData());
    int coloured = 0;
    for (std::uint64_t p = 0; p < image.GetWidth() * image.GetHeight(); ++p)
        coloured += pixels[4 * p + 3] != 0;
    return coloured;
}

// The reprojections renderer's first frame makes its context and says so in its words.
TEST_F(RenderTest, FirstFrameLogsTheOffScreenContext)
{
    auto scene = gem::samples::MakeScene(*m_factory, StoneWithInclusions(2.419, 0));
    ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);
    ::testing::internal::CaptureStdout();
    Render(TopCamera(9.0f));
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("OpenGL is not initialized. Initializing off-screen context\n"), std::string::npos) << output;
    // No context was current before the frame: the renderer's own stays current.
    EXPECT_EQ(eglGetCurrentContext(), m_renderer->GetContext());
}

TEST_F(RenderTest, CubeOfIndexOneShowsTheBackgroundUnchanged)
{
    gem::reference::Scene source;
    const double lo[3] = {-3, -3, -3}, hi[3] = {3, 3, 3};
    source.layers = {Box(lo, hi)};
    source.refractiveIndices = {1.0};
    auto scene = MakeScene(*m_factory, source);
    m_renderer->SetReflectionCount(0);
    ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);
    for (float spare : {0.0f, 12.0f}) {
        auto image = Render(TopCamera(spare));
        EXPECT_EQ(CountColoured(*image), 0) << "spare field " << spare;
    }
}

struct PictureCase {
    const char* name;
    double index;
    int reflections;
    float spare;  // unread: the rays stay parallel whatever it holds
    int segments = 16;
    int smallBoxes = 0;
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

class RenderPictureTest : public RenderTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(RenderPictureTest, AgreesWithTheReferenceAwayFromEdges)
{
    const PictureCase& c = GetParam();
    const auto source = StoneWithInclusions(c.index, c.reflections, c.segments, c.smallBoxes);
    auto scene = MakeScene(*m_factory, source);
    m_renderer->SetReflectionCount(c.reflections);
    ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);
    const RenderCamera camera = TopCamera(c.spare);
    auto image = Render(camera);
    const Picture reference = gem::reference::Tracer(source).Render(camera);
    ExpectMatches(*image, reference);
    EXPECT_GT(CountColoured(*image), 20) << "the inclusions must show";
}

INSTANTIATE_TEST_SUITE_P(Stones, RenderPictureTest,
                         ::testing::Values(PictureCase{"ParallelIndexOne", 1.0, 0, 0.0f},
                                           PictureCase{"ParallelDiamond", 2.419, 0, 0.0f},
                                           PictureCase{"ParallelDiamondReflecting", 2.419, 2, 0.0f},
                                           PictureCase{"DiamondSpareFieldSet", 2.419, 1, 14.0f},
                                           PictureCase{"ParallelDiamondSixReflections", 2.419, 6, 0.0f},
                                           PictureCase{"FineDiamondManyInclusions", 2.419, 2, 14.0f, 160, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each inclusion is composited once per way through the stone over what the pixel holds,
// taking the share of its opacity in the new alpha: the later of two inclusions of half
// opacity weighs two thirds.
TEST_F(RenderTest, StackedInclusionsBlendInTheOrderTheWayMeetsThem)
{
    gem::reference::Scene source;
    source.layers = {RoundStone(16, 5.0, 1.6, 4.3)};
    source.refractiveIndices = {1.0};
    const double upperLo[3] = {-1.0, -1.0, -0.6}, upperHi[3] = {1.0, 1.0, 0.2};
    const double lowerLo[3] = {-1.0, -1.0, -2.0}, lowerHi[3] = {1.0, 1.0, -1.2};
    source.inclusions = {Box(lowerLo, lowerHi), Box(upperLo, upperHi)};
    source.colours = {{0.0f, 0.0f, 1.0f, 0.5f}, {1.0f, 0.0f, 0.0f, 0.5f}};
    auto scene = MakeScene(*m_factory, source);
    ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);
    const RenderCamera camera = TopCamera(0.0f);
    auto image = Render(camera);
    ExpectMatches(*image, gem::reference::Tracer(source).Render(camera));
    const auto* centre = static_cast<const std::uint8_t*>(image->GetData()) + 4 * (kSize / 2 * kSize + kSize / 2);
    const int expected[4] = {85, 0, 170, 191};  // red first, then blue weighing 2/3; alpha 0.5, then 0.75
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(centre[c], expected[c], 1) << "channel " << c;
}

// An inclusion met after one to four reflections shows the colour of that count,
// whatever its own, and in its own colour otherwise: a pixel that met one inclusion once
// (alpha one half) holds exactly one of these colours.
TEST_F(RenderTest, ReflectedInclusionsShowTheColourOfTheirReflectionCount)
{
    using Rgb = std::array<int, 3>;
    const Rgb own{204, 76, 26}, yellow{255, 255, 0}, red{255, 0, 0}, magenta{255, 0, 255}, white{255, 255, 255};
    const std::pair<int, std::set<Rgb>> cases[] = {{0, {own}},
                                                   {1, {own, yellow}},
                                                   {2, {own, yellow, red}},
                                                   {3, {own, yellow, red, magenta}},
                                                   {4, {own, yellow, red, magenta, white}},
                                                   {6, {own, yellow, red, magenta, white}}};
    for (const auto& [reflections, expected] : cases) {
        auto scene = MakeScene(*m_factory, StoneWithInclusions(2.419, reflections));
        m_renderer->SetReflectionCount(reflections);
        ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);
        auto image = Render(TopCamera(0.0f));
        const auto* pixels = static_cast<const std::uint8_t*>(image->GetData());
        std::set<Rgb> seenOnce;
        for (int p = 0; p < kSize * kSize; ++p)
            if (std::abs(pixels[4 * p + 3] - 128) <= 1)
                seenOnce.insert({pixels[4 * p], pixels[4 * p + 1], pixels[4 * p + 2]});
        EXPECT_EQ(seenOnce, expected) << reflections << " reflections";
    }
}

// The depth-of-field prepass marks which inclusions lie in the focal band (depths are
// apparent: a path inside the stone counts divided by its index), and the picture
// then shows only those.
TEST_F(RenderTest, DepthOfFieldShowsOnlyInclusionsInFocus)
{
    gem::reference::Scene source;
    source.layers = {RoundStone(16, 5.0, 1.6, 4.3)};
    source.refractiveIndices = {2.419};
    const double nearLo[3] = {-1.0, -1.0, 0.8}, nearHi[3] = {0.0, 0.2, 1.2};
    const double farLo[3] = {0.1, -0.5, -3.0}, farHi[3] = {0.9, 0.5, -2.6};
    source.inclusions = {Box(nearLo, nearHi), Box(farLo, farHi)};
    source.colours = {{0.8f, 0.3f, 0.1f, 0.5f}, {0.8f, 0.3f, 0.1f, 0.5f}};
    auto scene = MakeScene(*m_factory, source);
    ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);

    RenderCamera camera = TopCamera(0.0f);
    camera.depthOfField = 0.05f;
    struct Focus {
        float distance;
        std::int32_t expected[2];
    };
    // The table is 7.4 below the camera; the near box lies 0.4 to 0.8 and the far one
    // 4.2 to 4.6 deeper, each times 1 / 2.419.
    for (const Focus& focus : {Focus{7.65f, {1, 0}}, Focus{9.22f, {0, 1}}, Focus{6.0f, {0, 0}}}) {
        camera.focalDistance = focus.distance;
        auto image = Render(camera);
        std::int32_t inFocus[5] = {7, 7, 7, 7, 7};
        ASSERT_EQ(m_renderer->GetInclusionsInFocus(5, inFocus), kLtOk);
        EXPECT_EQ(inFocus[0], focus.expected[0]) << "focal distance " << focus.distance;
        EXPECT_EQ(inFocus[1], focus.expected[1]) << "focal distance " << focus.distance;
        EXPECT_EQ(inFocus[2], 7) << "only as many flags as inclusions";

        gem::reference::Scene shown = source;
        shown.inclusions.clear();
        shown.colours.clear();
        for (int k = 0; k < 2; ++k)
            if (focus.expected[k]) {
                shown.inclusions.push_back(source.inclusions[k]);
                shown.colours.push_back(source.colours[k]);
            }
        if (shown.inclusions.empty())
            EXPECT_EQ(CountColoured(*image), 0);
        else
            ExpectMatches(*image, gem::reference::Tracer(shown).Render(camera));
    }
    std::int32_t none = 0;
    EXPECT_EQ(m_renderer->GetInclusionsInFocus(0, &none), kLtFail);
}

// A stone without inclusions has no depth-of-field marks to keep: with depth of field
// it is drawn as without, and no inclusion is in focus.
TEST_F(RenderTest, DepthOfFieldWithoutInclusionsShowsTheStone)
{
    gem::reference::Scene source = StoneWithInclusions(2.419, 0);
    source.inclusions.clear();
    source.colours.clear();
    auto scene = MakeScene(*m_factory, source);
    ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);
    RenderCamera camera = TopCamera(0.0f);
    camera.depthOfField = 0.05f;
    camera.focalDistance = 8.0f;
    auto image = Render(camera);
    ExpectMatches(*image, gem::reference::Tracer(source).Render(camera));
    std::int32_t inFocus = 7;
    EXPECT_EQ(m_renderer->GetInclusionsInFocus(1, &inFocus), kLtOk);
    EXPECT_EQ(inFocus, 7) << "no inclusion, no flag";
    EXPECT_EQ(m_renderer->ErrorText(), "");
}

// A second stone whose revision counters equal the first one's is still uploaded.
TEST_F(RenderTest, SecondSceneWithTheSameRevisionsIsShown)
{
    auto first = StoneWithInclusions(2.419, 0);
    auto second = first;
    const double lo[3] = {-2.5, -2.5, -2.0}, hi[3] = {-1.0, -1.0, -0.5};
    second.inclusions[1] = Box(lo, hi);
    auto sceneA = MakeScene(*m_factory, first);
    auto sceneB = MakeScene(*m_factory, second);
    const RenderCamera camera = TopCamera(0.0f);
    ASSERT_EQ(m_renderer->SetScene(sceneA.Get()), kLtOk);
    Render(camera);
    ASSERT_EQ(m_renderer->SetScene(sceneB.Get()), kLtOk);
    auto image = Render(camera);
    ExpectMatches(*image, gem::reference::Tracer(second).Render(camera));
}

TEST_F(RenderTest, RepeatedCameraComesFromTheCacheUntilSomethingChanges)
{
    auto scene = MakeScene(*m_factory, StoneWithInclusions(2.419, 0));
    ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);
    RenderCamera camera = TopCamera(0.0f);
    Render(camera);
    const int traced = m_renderer->TraceCount();
    Render(camera);
    EXPECT_EQ(m_renderer->TraceCount(), traced);
    camera.reserved[3] = 7.0f;  // fields past the key are one entry
    Render(camera);
    EXPECT_EQ(m_renderer->TraceCount(), traced);
    EXPECT_EQ(m_renderer->CachedImages(), 1u);

    m_renderer->SetReflectionCount(2);
    Render(camera);
    EXPECT_EQ(m_renderer->TraceCount(), traced + 1);

    // Options change the post-processing: the cache must not answer with old pictures.
    m_renderer->SetOption(lighttracer::kOptionInclusionContour, true);
    Render(camera);
    EXPECT_EQ(m_renderer->CachedImages(), 1u);

    for (int k = 0; k < 11; ++k) {
        camera.origin[0] = 0.01f * k;
        Render(camera);
    }
    EXPECT_EQ(m_renderer->CachedImages(), CReprojectionsRenderer::kCacheCapacity);
}

TEST_F(RenderTest, MaskCacheIsEmptiedWhenTheSceneChanges)
{
    auto source = StoneWithInclusions(2.419, 0);
    source.layers.push_back(RoundStone(16, 3.0, 1.0, 2.5));
    source.refractiveIndices.push_back(1.5);
    auto scene = MakeScene(*m_factory, source);
    ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);
    const RenderCamera camera = TopCamera(0.0f);
    IImageWrapper* raw = nullptr;
    ASSERT_EQ(m_renderer->RenderLayerMask(&raw, &camera, 1), kLtOk);
    auto before = Adopt(raw);
    EXPECT_EQ(m_renderer->CachedMasks(), 1u);
    scene->RemoveLayer(1);
    ASSERT_EQ(m_renderer->RenderLayerMask(&raw, &camera, 1), kLtOk);
    auto after = Adopt(raw);
    EXPECT_GT(CountColoured(*before), 0);
    EXPECT_EQ(CountColoured(*after), 0) << "the removed layer must not come back from the cache";
}

// An empty layer entry is skipped, not read; the mask of a stone whose last entry is
// empty has no colour to draw.
TEST_F(RenderTest, EmptyLayerEntriesAreSkipped)
{
    const auto stone = RoundStone(16, 5.0, 1.6, 4.3);
    IImmersionScene* raw = nullptr;
    m_factory->CreateScene(&raw);
    auto scene = Adopt(raw);
    ASSERT_EQ(scene->SetLayerMesh(0, stone.vertices.data(), stone.VertexCount(), stone.triangles.data(),
                                  stone.TriangleCount()),
              kLtOk);
    ASSERT_EQ(scene->SetLayerMesh(2, stone.vertices.data(), stone.VertexCount(), stone.triangles.data(),
                                  stone.TriangleCount()),
              kLtOk);
    scene->RemoveLayer(2);
    scene->SetLayerMesh(3, stone.vertices.data(), stone.VertexCount(), stone.triangles.data(), stone.TriangleCount());
    scene->RemoveLayer(3);  // leaves entries 0 (a mesh), 1 and 2 (empty)
    ASSERT_EQ(scene->GetLayerCount(), 3);
    ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);
    const RenderCamera camera = TopCamera(0.0f);
    Render(camera);
    IImageWrapper* mask = nullptr;
    EXPECT_EQ(m_renderer->RenderLayerMask(&mask, &camera, 0), kLtOk);
    Adopt(mask);
}

// A tracer that does not build yields a failure, never a success without a picture.
TEST_F(RenderTest, FailedProgramBuildIsAFailure)
{
    auto scene = MakeScene(*m_factory, StoneWithInclusions(2.419, 0));
    ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);
    m_renderer->SetTracerSource("void main() { this does not compile }");
    IImageWrapper* image = nullptr;
    const RenderCamera camera = TopCamera(0.0f);
    EXPECT_EQ(m_renderer->Render(&image, &camera), kLtFail);
    EXPECT_EQ(image, nullptr);
    EXPECT_NE(m_renderer->ErrorText().find("error"), std::string::npos) << m_renderer->ErrorText();
    IImageWrapper* mask = nullptr;
    EXPECT_EQ(m_renderer->RenderLayerMask(&mask, &camera, 0), kLtFail);
    EXPECT_EQ(mask, nullptr);
}

// While it lives, an OpenGL entry point goes to a stand-in, which can call the
// real one. The entry point must have been used once, so that libepoxy has
// resolved it.
template <class Proc, Proc* Pointer>
class StandIn {
public:
    explicit StandIn(Proc standIn)
    {
        s_real = *Pointer;
        *Pointer = standIn;
    }
    ~StandIn() { *Pointer = s_real; }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;
    static Proc Real() { return s_real; }

private:
    static inline Proc s_real = nullptr;
};

// Every buffer allocation fails, as OpenGL fails one that the GPU cannot hold.
using BufferData = StandIn<PFNGLBUFFERDATAPROC, &epoxy_glBufferData>;
void EPOXY_CALLSPEC RefuseBuffer(GLenum target, GLsizeiptr, const void* data, GLenum usage)
{
    BufferData::Real()(target, -1, data, usage);  // refused with GL_INVALID_VALUE
}

std::string Record(const char* expression, const char* message, const char* file, int line)
{
    return std::string("*** GEM ASSERT: ") + expression + "\n  msg=" + message + "\n  file=" + file +
           "\n  line=" + std::to_string(line) + "\n";
}

// A scene the GPU cannot hold fails the frames that need it, with the record of
// what failed, and the program that renders goes on; a later frame uploads again.
TEST_F(RenderTest, AGpuThatCannotHoldTheSceneFailsTheFrameNotTheProgram)
{
    auto stone = StoneWithInclusions(2.419, 0);
    auto scene = MakeScene(*m_factory, stone);
    const RenderCamera camera = TopCamera(0.0f);
    ASSERT_EQ(m_renderer->Initialize(nullptr), kLtOk);  // its quad buffer resolves the entry point
    ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);
    IImageWrapper* image = nullptr;
    {
        BufferData refused(&RefuseBuffer);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(m_renderer->Render(&image, &camera), kLtFail);
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(image, nullptr);
        EXPECT_NE(output.find(Record("aResult", "Error! Failed to upload buffers for bottom-level scene BVH",
                                     "Code/Renderer", 442)),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find(Record("uploadGeometryToGPU()", "Error! Failed to upload scene geometry data to the GPU",
                                     "Code/Renderer", 334)),
                  std::string::npos)
            << output;
    }
    ExpectMatches(*Render(camera), gem::reference::Tracer(stone).Render(camera));

    // Materials alike: a new inclusion colour that cannot be uploaded fails the frame.
    stone.colours[0] = {0.1f, 0.7f, 0.2f, 0.5f};
    ASSERT_EQ(scene->SetInclusionColor(0, 0.1f, 0.7f, 0.2f, 0.5f), kLtOk);
    {
        BufferData refused(&RefuseBuffer);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(m_renderer->Render(&image, &camera), kLtFail);
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find(
                      Record("aResult", "Error! Failed to upload mesh material data to the GPU", "Code/Renderer", 380)),
                  std::string::npos)
            << output;
    }
    ExpectMatches(*Render(camera), gem::reference::Tracer(stone).Render(camera));
}

// With nothing to trace the picture is empty, not the one an earlier scene left in
// the renderer's output.
TEST_F(RenderTest, ASceneWithoutMeshesGivesAnEmptyPicture)
{
    auto stone = MakeScene(*m_factory, StoneWithInclusions(2.419, 0));
    const RenderCamera camera = TopCamera(0.0f);
    ASSERT_EQ(m_renderer->SetScene(stone.Get()), kLtOk);
    ASSERT_GT(CountColoured(*Render(camera)), 0);
    IImageWrapper* raw = nullptr;
    ASSERT_EQ(m_renderer->RenderLayerMask(&raw, &camera, 0), kLtOk);
    ASSERT_GT(CountColoured(*Adopt(raw)), 0);
    auto empty = MakeScene(*m_factory, gem::reference::Scene{});
    ASSERT_EQ(m_renderer->SetScene(empty.Get()), kLtOk);
    EXPECT_EQ(CountColoured(*Render(camera)), 0);
    // The layer mask alike, for a camera the mask cache has not seen.
    const RenderCamera other = TopCamera(2.0f);
    ASSERT_EQ(m_renderer->RenderLayerMask(&raw, &other, 0), kLtOk);
    EXPECT_EQ(CountColoured(*Adopt(raw)), 0);
}

// A new scene comes with no depth-of-field marks: until a frame with a depth of field
// has marked its inclusions, none of them is in focus, whatever the last scene's were.
TEST_F(RenderTest, ANewSceneHasNoInclusionsInFocusUntilItsFrameMarksThem)
{
    gem::reference::Scene source;
    source.layers = {RoundStone(16, 5.0, 1.6, 4.3)};
    source.refractiveIndices = {2.419};
    const double nearLo[3] = {-1.0, -1.0, 0.8}, nearHi[3] = {0.0, 0.2, 1.2};
    source.inclusions = {Box(nearLo, nearHi)};
    source.colours = {{0.8f, 0.3f, 0.1f, 0.5f}};
    auto first = MakeScene(*m_factory, source);
    ASSERT_EQ(m_renderer->SetScene(first.Get()), kLtOk);
    RenderCamera focused = TopCamera(0.0f);
    focused.depthOfField = 0.05f;
    focused.focalDistance = 7.65f;
    Render(focused);
    std::int32_t inFocus[3] = {7, 7, 7};
    ASSERT_EQ(m_renderer->GetInclusionsInFocus(3, inFocus), kLtOk);
    ASSERT_EQ(inFocus[0], 1);

    // Three inclusions, the first where the first scene's one was.
    source.inclusions = {Box(nearLo, nearHi), Box(nearLo, nearHi), Box(nearLo, nearHi)};
    source.colours.assign(3, {0.8f, 0.3f, 0.1f, 0.5f});
    auto second = MakeScene(*m_factory, source);
    ASSERT_EQ(m_renderer->SetScene(second.Get()), kLtOk);
    Render(TopCamera(0.0f));
    ASSERT_EQ(m_renderer->GetInclusionsInFocus(3, inFocus), kLtOk);
    EXPECT_EQ(inFocus[0], 0);
    EXPECT_EQ(inFocus[1], 0);
    EXPECT_EQ(inFocus[2], 0);
}

// Initialising again keeps the context the renderer made, and with it everything the
// frames uploaded: a new context would hold none of the scene's buffers.
TEST_F(RenderTest, InitializingAgainKeepsTheContextAndTheStone)
{
    const auto stone = StoneWithInclusions(2.419, 0);
    auto scene = MakeScene(*m_factory, stone);
    ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);
    Render(TopCamera(0.0f));
    void* context = m_renderer->GetContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(m_renderer->Initialize(nullptr), kLtOk);
    EXPECT_EQ(m_renderer->GetContext(), context);
    const RenderCamera other = TopCamera(1.0f);  // not answered by the image cache
    ExpectMatches(*Render(other), gem::reference::Tracer(stone).Render(other));
}

// The overlay writes its text from (500, 10), each line 12 pixels below the one before
// and starting at x = 500 again; what does not fit into the one glyph buffer is cut.
TEST(RendererOverlay, LinesStartAtTheSamePlaceTwelvePixelsApart)
{
    const float* v = nullptr;
    const int one = gem::OverlayGlyphs("Error 7", &v);
    ASSERT_GT(one, 0);
    const std::vector<float> line(v, v + 16 * one);
    const int two = gem::OverlayGlyphs("Error 7\nError 7", &v);
    ASSERT_EQ(two, 2 * one);
    float left = 1e9f;
    for (int k = 0; k < 4 * one; ++k) {
        EXPECT_EQ(v[4 * k], line[4 * k]) << k;
        EXPECT_EQ(v[4 * k + 1], line[4 * k + 1]) << k;
        EXPECT_EQ(v[16 * one + 4 * k], line[4 * k]) << "the second line starts where the first did";
        EXPECT_EQ(v[16 * one + 4 * k + 1], line[4 * k + 1] + 12.0f) << k;
        left = std::min(left, line[4 * k]);
    }
    EXPECT_GE(left, 500.0f);
    EXPECT_LT(left, 502.0f);
    const int all = gem::OverlayGlyphs(std::string(20000, '#'), &v);
    EXPECT_EQ(all, gem::kOverlayGlyphBytes / 64) << "four vertices of 16 bytes per quad";
}

// The overlay's text keeps the latest messages within a bound, whole lines only.
TEST(RendererErrorText, KeepsTheLatestLinesWithinItsBound)
{
    struct Probe : gem::CRenderer {
        using CRenderer::AppendError;
    } probe;
    for (int k = 0; k < 10000; ++k)
        probe.AppendError("line " + std::to_string(k) + "\n");
    EXPECT_LE(probe.ErrorText().size(), gem::CRenderer::kMaxErrorText);
    EXPECT_EQ(probe.ErrorText().rfind("line 9999\n"), probe.ErrorText().size() - 10);
    EXPECT_EQ(probe.ErrorText().compare(0, 5, "line "), 0);
}

TEST_F(RenderTest, WithoutASceneOrWithABadCameraRenderFails)
{
    IImageWrapper* image = nullptr;
    const RenderCamera camera = TopCamera(0.0f);
    EXPECT_EQ(m_renderer->Render(&image, &camera), kLtFail);
    auto scene = MakeScene(*m_factory, StoneWithInclusions(2.419, 0));
    ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);
    EXPECT_EQ(m_renderer->Render(&image, nullptr), kLtFail);
    RenderCamera empty = camera;
    empty.width = 0;
    EXPECT_EQ(m_renderer->Render(&image, &empty), kLtFail);
    // Beyond the GPU's texture limits the frame fails instead of reading old textures.
    RenderCamera huge = camera;
    huge.width = huge.height = 1 << 20;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(m_renderer->Render(&image, &huge), kLtFail);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("msg=Error! Failed to init OpenGL output textures\n  file=Code/ReprojectionsRenderer\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(image, nullptr);
    auto recovered = Render(camera);
    EXPECT_EQ(recovered->GetWidth(), static_cast<std::uint64_t>(kSize));
}

// Destroying a renderer deletes its GL objects in its own context and leaves the
// caller's context current and intact.
TEST_F(RenderTest, DestroyingARendererLeavesOtherContextsAlone)
{
    auto scene = MakeScene(*m_factory, StoneWithInclusions(2.419, 0));
    const RenderCamera camera = TopCamera(0.0f);
    ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);
    auto expected = Render(camera);

    std::string error;
    auto host = gem::CreateSurfacelessContext(error);
    ASSERT_TRUE(host) << error;
    ASSERT_TRUE(host->MakeCurrent());
    GLuint hostTexture = 0;
    glGenTextures(1, &hostTexture);
    glBindTexture(GL_TEXTURE_2D, hostTexture);
    glBindTexture(GL_TEXTURE_2D, 0);
    {
        auto other = MakeRenderer();
        ASSERT_EQ(other->SetScene(scene.Get()), kLtOk);
        Render(TopCamera(0.0f, 32), other.Get());
        EXPECT_TRUE(host->IsCurrent()) << "a render restores the caller's context";
    }
    EXPECT_TRUE(host->IsCurrent());
    EXPECT_TRUE(glIsTexture(hostTexture)) << "the host's objects survive";
    glDeleteTextures(1, &hostTexture);

    auto again = Render(camera);
    EXPECT_EQ(std::memcmp(again->GetData(), expected->GetData(), 4 * kSize * kSize), 0);
}

}  // namespace

namespace {

// Photorealistic renderers of a small stone, 4 x 2 pixels.
class PhotorealisticRendererTest : public ::testing::Test {
protected:
    PhotorealisticRendererTest() : m_factory(CreateInterfaceFactory())
    {
        gem::samples::StoneScene stone;
        stone.layers = {gem::samples::RoundStone(8, 1.0, 0.3, 0.8)};
        stone.refractiveIndices = {2.419};
        m_scene = gem::samples::MakeScene(*m_factory, stone);
    }
    pvxcom::Ref<IPhotorealisticRenderer> MakeRenderer()
    {
        IPhotorealisticRenderer* raw = nullptr;
        m_factory->CreatePhotorealisticRenderer(&raw);
        pvxcom::Ref<IPhotorealisticRenderer> renderer(raw);
        EXPECT_EQ(renderer->SetScene(m_scene.Get()), kLtOk);
        EXPECT_EQ(renderer->SetSize(4, 2), kLtOk);
        return renderer;
    }

    pvxcom::Ref<IImmersionInterfaceFactory> m_factory;
    pvxcom::Ref<IImmersionScene> m_scene;
};

// The photorealistic renderer paints each pixel's normalised position.
TEST_F(PhotorealisticRendererTest, PaintsThePositionGradient)
{
    auto renderer = MakeRenderer();
    EXPECT_EQ(renderer->QueryInterface(&lighttracer::kIID_Reprojections), nullptr);
    IImageWrapper* image = nullptr;
    // The first frame makes the context, and says so in the renderer's words.
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(renderer->Render(&image, nullptr), kLtOk);
    EXPECT_NE(
        ::testing::internal::GetCapturedStdout().find("OpenGL is not initialized. Initializing offscreen context\n"),
        std::string::npos);
    pvxcom::Ref<IImageWrapper> owned(image);
    ASSERT_EQ(image->GetWidth(), 4u);
    ASSERT_EQ(image->GetHeight(), 2u);
    const auto* pixels = static_cast<const std::uint8_t*>(image->GetData());
    const std::uint8_t first[4] = {32, 64, 0, 255}, last[4] = {223, 191, 0, 255};
    EXPECT_EQ(std::memcmp(pixels, first, 4), 0);
    EXPECT_EQ(std::memcmp(pixels + 4 * 7, last, 4), 0);

    // A size the GPU cannot hold fails that frame with the record, and the
    // renderer draws again at a size it can.
    ASSERT_EQ(renderer->SetSize(1 << 20, 1 << 20), kLtOk);
    IImageWrapper* none = nullptr;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(renderer->Render(&none, nullptr), kLtFail);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(output.find("*** GEM ASSERT: aResult\n  msg=Error! Failed to init OpenGL output textures\n"
                          "  file=Code/PhotorealisticRenderer\n  line=103\n"),
              std::string::npos)
        << output;
    ASSERT_EQ(renderer->SetSize(4, 2), kLtOk);
    ASSERT_EQ(renderer->Render(&image, nullptr), kLtOk);
    pvxcom::Ref<IImageWrapper> again(image);
    EXPECT_EQ(std::memcmp(static_cast<const std::uint8_t*>(image->GetData()) + 4 * 7, last, 4), 0);
}

// Every shader compiled is given a source that does not build.
using ShaderSource = StandIn<PFNGLSHADERSOURCEPROC, &epoxy_glShaderSource>;
void EPOXY_CALLSPEC BreakShader(GLuint shader, GLsizei, const GLchar* const*, const GLint*)
{
    const GLchar* broken = "#version 330\nvoid main() { this does not compile }\n";
    ShaderSource::Real()(shader, 1, &broken, nullptr);
}

// A program that did not build draws no frame: the call fails instead of
// handing out a picture that the program never drew.
TEST_F(PhotorealisticRendererTest, WithoutItsProgramAFrameFails)
{
    IImageWrapper* image = nullptr;
    auto working = MakeRenderer();  // its programs resolve the compiler's entry points
    ASSERT_EQ(working->Render(&image, nullptr), kLtOk);
    pvxcom::Ref<IImageWrapper> drawn(image);
    auto broken = MakeRenderer();
    image = nullptr;
    {
        ShaderSource shaders(&BreakShader);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(broken->Render(&image, nullptr), kLtFail);
        ::testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(broken->Render(&image, nullptr), kLtFail);
    EXPECT_EQ(image, nullptr);
}

// A post-processing variant that does not build fails the frames that need it, not
// those of the variants that built.
TEST_F(RenderTest, APostProcessVariantThatDoesNotBuildFailsOnlyItsFrames)
{
    const auto stone = StoneWithInclusions(2.419, 0);
    auto scene = MakeScene(*m_factory, stone);
    ASSERT_EQ(m_renderer->SetScene(scene.Get()), kLtOk);
    const RenderCamera camera = TopCamera(0.0f);
    Render(camera);  // its programs resolve the compiler's entry points
    IImageWrapper* image = nullptr;
    {
        ShaderSource shaders(&BreakShader);
        m_renderer->SetOption(lighttracer::kOptionStoneContour, true);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(m_renderer->Render(&image, &camera), kLtFail);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(image, nullptr);
    }
    m_renderer->SetOption(lighttracer::kOptionStoneContour, false);
    ExpectMatches(*Render(camera), gem::reference::Tracer(stone).Render(camera));
}

}  // namespace
