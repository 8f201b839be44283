/*
 * Renders camera views of the scene in several GPU passes and caches the resulting pictures.
 * TracePass writes a colour and a mask texture, DilatePass derives a third from the mask, and
 * PostProcessPass combines them. Render and RenderLayerMask both go through prepareFrame, which
 * uploads what changed, empties outdated caches and decides whether to trace; both look into their
 * cache before that call and again after it. With depth of field, a first trace marks inclusions
 * under a pass number, which GetInclusionsInFocus reads back. Trace and post-processing programs
 * are kept in maps by their define bits and built when first needed.
 */
#include "ReprojectionsRenderer.h"

#include "Log.h"
#include "Shaders.h"

#include <cstring>
#include <string>

using gem::LogError;

namespace {

// Bits that combine into the key of m_tracePrograms; TraceDefines turns each into one #define of
// the tracer's source.
constexpr std::int32_t kTraceSmoothNormals = 1;
constexpr std::int32_t kTraceInclusionsInDof = 2;
constexpr std::int32_t kTraceFilterInclusions = 4;
constexpr std::int32_t kTraceForceReflect = 8;
constexpr std::int32_t kPostStoneContour = 1;
constexpr std::int32_t kPostInclusionContour = 2;
constexpr std::int32_t kPostInclusionHighlight = 4;

// A main pass with one layer and depth of field has 4 + 8 = 12, which gives FILTER_INCLUSIONS and
// FORCE_REFLECT. Zero gives an empty string.
std::string TraceDefines(std::int32_t defines)
{
    std::string lines;
    if (defines & kTraceSmoothNormals)
        lines += "#define SMOOTH_NORMALS\n";
    if (defines & kTraceInclusionsInDof)
        lines += "#define INCLUSIONS_IN_DOF\n";
    if (defines & kTraceFilterInclusions)
        lines += "#define FILTER_INCLUSIONS\n";
    if (defines & kTraceForceReflect)
        lines += "#define FORCE_REFLECT\n";
    return lines;
}

std::string PostProcessDefines(std::int32_t defines)
{
    std::string lines;
    if (defines & kPostStoneContour)
        lines += "#define STONE_CONTOUR\n";
    if (defines & kPostInclusionContour)
        lines += "#define INCL_CONTOUR\n";
    if (defines & kPostInclusionHighlight)
        lines += "#define INCL_HIGHLIGHT\n";
    return lines;
}

}  // namespace

void* CImageRefVector::QueryInterface(const pvxcom::GUID* iid)
{
    if (iid && (*iid == lighttracer::kIID_Image || *iid == pvxcom::kIID_IObjectBase))
        return static_cast<IVectorWrapper<IImageWrapper*>*>(this);
    return nullptr;
}

IImageWrapper* CImageRefVector::Get(std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_images.size())
        return nullptr;
    return m_images[index];
}

void CImageRefVector::Clear()
{
    for (IImageWrapper* image : m_images)
        image->Release();
    m_images.clear();
}

// Takes one reference, which Clear gives back. The image must not be null.
void CImageRefVector::Append(IImageWrapper* image)
{
    image->AddRef();
    m_images.push_back(image);
}

// Runs before the base destructor, which destroys the context, so these objects can still be
// deleted in it. Members left to their own destructors would go after this scope has ended.
CReprojectionsRenderer::~CReprojectionsRenderer()
{
    gem::ScopedContext scope(Context());  // our GL objects go in our context
    ClearCaches();
    m_tracePrograms.clear();
    m_postProcessPrograms.clear();
    m_layerMaskProgram.reset();
    m_dilateProgram.reset();
    m_focusBuffer.reset();
    m_traceFBO.reset();
    m_outputFBO.reset();
    m_dilateFBO.reset();
    m_colorTexture.reset();
    m_maskTexture.reset();
    m_dilateTexture.reset();
    m_outputTexture.reset();
}

void* CReprojectionsRenderer::QueryInterface(const pvxcom::GUID* iid)
{
    if (iid && (*iid == lighttracer::kIID_Reprojections || *iid == lighttracer::kIID_Renderer ||
                *iid == pvxcom::kIID_IObjectBase))
        return static_cast<IReprojectionsRenderer*>(this);
    return nullptr;
}

CReprojectionsRenderer::CReprojectionsRenderer()
{
    using namespace gem::shaders;
    Shaders().AddShader("ReprojectionRenderer", kQuadVertex, kTracerFragment);
    Shaders().AddShader("PostProcessProgram", kQuadVertex, kPostProcessFragment);
    Shaders().AddShader("DilateProgram", kQuadVertex, kDilateFragment);
    Shaders().AddShader("LayerMaskProgram", kQuadVertex, kLayerMaskFragment);
}

// Dropping the built variants makes the next TraceProgram call compile the new source; without
// that the map would go on returning the old programs.
void CReprojectionsRenderer::SetTracerSource(std::string source)
{
    Shaders().AddShader("ReprojectionRenderer", gem::shaders::kQuadVertex, std::move(source));
    m_tracePrograms.clear();
}

// Builds the two programs that have no variants; the trace and post-processing programs wait until
// a frame asks for them. m_programsValid carries the result to prepareFrame, since Initialize goes
// on after a failure.
bool CReprojectionsRenderer::initShaders()
{
    const std::string header = "#version 330\n";
    m_dilateProgram = BuildProgram(header, "DilateProgram");
    m_layerMaskProgram = BuildProgram(header, "LayerMaskProgram");
    m_programsValid = m_dilateProgram->Linked() && m_layerMaskProgram->Linked();
    return m_programsValid;
}

bool CReprojectionsRenderer::uploadGeometryToGPU()
{
    if (!CRenderer::uploadGeometryToGPU())
        return false;
    // Every upload forgets the depth-of-field marks: -1 is no pass number.
    if (!m_focusBuffer)
        m_focusBuffer = std::make_unique<gem::TextureBuffer>();
    // Three ints per inclusion: four inclusions give twelve entries, and inclusion k owns 3k to 3k
    // + 2.
    const std::vector<std::int32_t> unmarked(3 * static_cast<std::size_t>(Scene()->GetInclusionCount()), -1);
    if (!m_focusBuffer->InitInt(unmarked.size(), 1, unmarked.data())) {
        gem::ReportAssertion("aResult", "Error! Failed to initialize TBO for storing inclusions in focus",
                             "Code/ReprojectionsRenderer", __LINE__, "CReprojectionsRenderer::uploadGeometryToGPU");
        return false;
    }
    m_focusCopyPassId = -1;
    return true;
}

// True means that the textures were set up anew and hold no picture, so the frame has to trace
// again. It does not mean success: that is told by m_texturesReady, which stays false after a
// failed allocation or an incomplete framebuffer.
bool CReprojectionsRenderer::updateDrawTextures()
{
    if (!m_colorTexture) {
        m_colorTexture = std::make_unique<gem::Texture2D>(GL_TEXTURE_2D);
        m_maskTexture = std::make_unique<gem::Texture2D>(GL_TEXTURE_2D);
        m_dilateTexture = std::make_unique<gem::Texture2D>(GL_TEXTURE_2D);
        m_outputTexture = std::make_unique<gem::Texture2D>(GL_TEXTURE_2D);
        m_traceFBO = std::make_unique<gem::FrameBuffer>();
        m_outputFBO = std::make_unique<gem::FrameBuffer>();
        m_dilateFBO = std::make_unique<gem::FrameBuffer>();
    }
    // The four textures share one size, so the colour texture speaks for the others. The flag is
    // tested too, because a failed attempt may have left the right size behind.
    if (m_colorTexture->Width() == m_width && m_colorTexture->Height() == m_height && m_texturesReady)
        return false;
    m_texturesReady = false;
    const bool allocated = m_outputTexture->InitUnsignedByte(m_width, m_height, 4, nullptr) &&
                           m_colorTexture->InitUnsignedByte(m_width, m_height, 4, nullptr) &&
                           m_maskTexture->InitInt(m_width, m_height, 2, nullptr) &&
                           m_dilateTexture->InitInt(m_width, m_height, 1, nullptr);
    if (!allocated) {
        gem::ReportAssertion("aResult", "Error! Failed to init OpenGL output textures", "Code/ReprojectionsRenderer",
                             __LINE__, "CReprojectionsRenderer::updateDrawTextures");
        gem::FrameBuffer::Unbind();
        return true;
    }
    m_traceFBO->Init();
    m_dilateFBO->Init();
    m_outputFBO->Init();
    m_traceFBO->Attach(GL_COLOR_ATTACHMENT0, m_colorTexture.get());
    m_traceFBO->Attach(GL_COLOR_ATTACHMENT1, m_maskTexture.get());
    m_dilateFBO->Attach(GL_COLOR_ATTACHMENT0, m_dilateTexture.get());
    m_outputFBO->Attach(GL_COLOR_ATTACHMENT0, m_outputTexture.get());
    if (!m_traceFBO->IsComplete() || !m_dilateFBO->IsComplete() || !m_outputFBO->IsComplete())
        gem::ReportAssertion("aResult", "Error! OpenGL FBO is not complete", "Code/ReprojectionsRenderer", __LINE__,
                             "CReprojectionsRenderer::updateDrawTextures");
    else
        m_texturesReady = true;
    gem::FrameBuffer::Unbind();
    return true;
}

// A program that did not link stays in the map as well, so it is not compiled again on each frame;
// PostProcessPass reports it through Linked().
gem::ShaderProgram* CReprojectionsRenderer::PostProcessProgram(std::int32_t defines)
{
    auto found = m_postProcessPrograms.find(defines);
    if (found != m_postProcessPrograms.end())
        return found->second.get();
    // A variant that does not build fails the frames that need it, not those of the
    // other variants: its log is in the overlay.
    auto program = BuildProgram("#version 330\n" + PostProcessDefines(defines), "PostProcessProgram");
    return (m_postProcessPrograms[defines] = std::move(program)).get();
}

// The stack size is fixed at compile time. A tree that needs 5 gets a program with 8, which serves
// until a tree needs more than 8; one built for 12 is kept when the need falls to 10. Unlike a
// post-processing variant, a failed one clears m_programsValid, and later frames then draw the
// overlay alone.
gem::ShaderProgram* CReprojectionsRenderer::TraceProgram(std::int32_t defines)
{
    const int stackSize = std::max(8, Geometry().StackSize());
    auto found = m_tracePrograms.find(defines);
    if (found != m_tracePrograms.end() && found->second.first >= Geometry().StackSize())
        return found->second.second.get();
    const std::string header = "#version 330\n#extension GL_ARB_shader_image_load_store : require\n" +
                               TraceDefines(defines) + "#define STACK_SIZE " + std::to_string(stackSize) + "\n";
    auto program = BuildProgram(header, "ReprojectionRenderer");
    if (!program->Linked())
        m_programsValid = false;
    auto& slot = m_tracePrograms[defines];
    slot = {stackSize, std::move(program)};
    return slot.second.get();
}

CReprojectionsRenderer::CameraKey CReprojectionsRenderer::KeyOf(const RenderCamera& camera)
{
    CameraKey key;
    std::memcpy(key.data(), &camera, sizeof(key));  // width and height compare by their bits
    return key;
}

void CReprojectionsRenderer::ClearCaches()
{
    m_imageCache.clear();
    m_maskCache.clear();
}

// Evicts the entry used least recently: Render and RenderLayerMask renew the stamp of an entry
// they return, and a new entry gets the highest stamp. With stamps 5, 9 and 7 the entry with 5
// goes first. The cache holds an image object of its own, apart from the one the caller receives.
template <class Key>
void CReprojectionsRenderer::Remember(std::map<Key, CacheEntry>& cache, const Key& key, CSimpleImage& image,
                                      std::int32_t& clock)
{
    CacheEntry& entry = cache[key];
    entry.stamp = clock++;
    entry.image.Reset(new CSimpleImage(image));
    while (cache.size() > kCacheCapacity) {
        auto oldest = cache.begin();
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (it->second.stamp < oldest->second.stamp)
                oldest = it;
        cache.erase(oldest);
    }
}

// False means that the caller must fail, because no usable picture can come from this frame.
// dofPrepass asks for the marking pass ahead of the main trace, and it has an effect only with a
// depth of field of 0 or more.
bool CReprojectionsRenderer::prepareFrame(const RenderCamera& camera, bool cached, bool dofPrepass)
{
    // Errors left by earlier OpenGL calls are drained first, or renderText would report them as
    // this frame's. OpenGL hands out one error flag per call, hence the loop.
    GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        LogError("OpenGL error cleared (%d)!\n", static_cast<int>(error));
    while (glGetError() != GL_NO_ERROR) {
    }
    m_width = camera.width;
    m_height = camera.height;
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    if (!m_programsValid) {
        glClear(GL_COLOR_BUFFER_BIT);
        glViewport(0, 0, m_width, m_height);
        renderText();
        return false;
    }

    bool changed = false;
    // Geometry goes first: the material upload works on the meshes of the latest geometry, and the
    // && below skips it when the geometry failed.
    const bool geometryOk = updateGeometryData(changed);
    const bool materialOk = geometryOk && updateMaterialData(changed);
    if (!geometryOk || !materialOk)
        return false;
    // updateDrawTextures stands on the left so that it runs in any case; behind changed || it
    // would be skipped on just those frames that changed the scene.
    changed = updateDrawTextures() || changed;
    if (!m_texturesReady)
        return false;  // no picture can be drawn at this size
    if (OptionRevision() != m_seenOptionRevision) {
        m_postProcessDefines = (IsOption(lighttracer::kOptionInclusionContour) ? kPostInclusionContour : 0) |
                               (IsOption(lighttracer::kOptionInclusionHighlight) ? kPostInclusionHighlight : 0) |
                               (IsOption(lighttracer::kOptionStoneContour) ? kPostStoneContour : 0);
        // Cached images were post-processed for the earlier options.
        if (m_seenOptionRevision != 0xFFFFFFFFull)
            ClearCaches();
        m_seenOptionRevision = OptionRevision();
    }
    // The reflection count is a uniform of the tracer, so another count outdates the traced
    // textures and cached pictures just as a new scene does.
    changed = changed || m_reflectionCount != m_appliedReflectionCount;
    if (changed) {
        m_appliedReflectionCount = m_reflectionCount;
        ClearCaches();
    }
    if (cached && !changed)
        return true;
    const bool depthOfField = camera.depthOfField >= 0.0f;
    if (!changed && m_haveLastCamera && std::memcmp(&camera, &m_lastCamera, 14 * 4) == 0 &&
        (camera.depthOfField <= 0.0f || std::memcmp(&camera, &m_lastCamera, 19 * 4) == 0))
        return true;

    if (Geometry().MeshCount() > 0) {
        m_traceFBO->Bind();
        glViewport(0, 0, m_width, m_height);
        if (depthOfField && dofPrepass) {
            // Numbers run from 0 to 2147483645 and then start at 0 again, so the sum does not
            // overflow and no pass has the number -1 of an unmarked entry.
            m_dofPassId = (m_dofPassId + 1) % 2147483646;
            TracePass(camera, true);
            // Makes the image writes of the first pass visible to the image reads of the second;
            // OpenGL does not order them by itself.
            glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
        }
        TracePass(camera, false);
        gem::FrameBuffer::Unbind();
        if (!m_programsValid)
            return false;
    }
    m_lastCamera = camera;
    m_haveLastCamera = true;
    return true;
}

void CReprojectionsRenderer::TracePass(const RenderCamera& camera, bool dofPass)
{
    const gem::CameraCorners corners = gem::ComputeCorners(camera);
    const int layers = Scene()->GetLayerCount();
    // With one layer the key is 8, plus 2 in the marking pass or 4 in a main pass with depth of
    // field. Two layers and no depth of field give 0.
    std::int32_t defines = layers == 1 ? kTraceForceReflect : 0;
    if (dofPass)
        defines |= kTraceInclusionsInDof;
    else if (camera.depthOfField >= 0.0f)
        defines |= kTraceFilterInclusions;
    gem::ShaderProgram* program = TraceProgram(defines);
    if (!m_programsValid)
        LogError("Error! Failed to switch to appropriate ray-tracing OpenGL/GLSL program");
    program->Use();
    const char* origins[4] = {"uOriginLB", "uOriginRB", "uOriginLT", "uOriginRT"};
    const char* directions[4] = {"uDirectLB", "uDirectRB", "uDirectLT", "uDirectRT"};
    for (int c = 0; c < 4; ++c) {
        program->Set(origins[c], corners.origin[c].data());
        program->Set(directions[c], corners.direction[c].data());
    }
    program->Set("uCameraRight", camera.right);
    program->Set("uFocalDist", camera.focalDistance);
    program->Set("uFocalAngle", camera.focalAngle);
    program->Set("uCameraDOF", camera.depthOfField);
    program->Set("uWinSizeX", m_width);
    program->Set("uWinSizeY", m_height);
    const char* buffers[7] = {"uBvhNodeInfoTexture",    "uBvhMinPointTexture",    "uBvhMaxPointTexture",
                              "uGeometryVertexTexture", "uGeometryNormalTexture", "uGeometryTriangTexture",
                              "uObjectMaterialTexture"};
    // The samplers get the units that BindSceneBuffers uses, 1 to 7, so the names have to stay in
    // slot order.
    for (int k = 0; k < 7; ++k)
        program->Set(buffers[k], kFirstSceneUnit + k);
    program->Set("uLayerBvhOffset", Geometry().LayerRoot());
    program->Set("uOtherBvhOffset", Geometry().OtherRoot());
    // The last layer is the stone: three layers give index 2, and a scene without layers gives -1.
    program->Set("uStoneLayer", layers - 1);
    program->Set("uNbReflects", m_appliedReflectionCount);
    if (dofPass || camera.depthOfField >= 0.0f) {
        // Both passes of a frame get the same number. Marks from earlier passes carry other
        // numbers, so the buffer is not cleared between frames.
        program->Set("uPrevDofPassID", m_dofPassId);
        m_focusBuffer->BindImage(0, GL_READ_WRITE);
    }
    program->Set("uInclusionInDOF", 0);
    BindSceneBuffers();
    drawScreenQuad();
    UnbindSceneBuffers();
    glUseProgram(0);
    glFinish();
    // Counts passes, not frames: a frame with a marking pass adds two.
    ++m_traceCount;
}

void CReprojectionsRenderer::DilatePass()
{
    glClear(GL_COLOR_BUFFER_BIT);
    m_maskTexture->Bind(1);
    m_dilateProgram->Use();
    m_dilateProgram->Set("uWinSizeX", m_width);
    m_dilateProgram->Set("uWinSizeY", m_height);
    m_dilateProgram->Set("uMaskTexture", 1);
    drawScreenQuad();
}

// Writes to whatever framebuffer the caller has bound. The result is the link state of the chosen
// variant, so that Render does not hand out a picture from a program that failed to build.
bool CReprojectionsRenderer::PostProcessPass()
{
    glClear(GL_COLOR_BUFFER_BIT);
    m_colorTexture->Bind(1);
    m_maskTexture->Bind(2);
    m_dilateTexture->Bind(3);
    gem::ShaderProgram* program = PostProcessProgram(m_postProcessDefines);
    if (!m_programsValid)
        LogError("Error! Failed to switch to appropriate image processing OpenGL/GLSL program");
    program->Use();
    program->Set("uRgbaTexture", 1);
    program->Set("uMaskTexture", 2);
    program->Set("uDilateTexture", 3);
    program->Set("uWinSizeX", m_width);
    program->Set("uWinSizeY", m_height);
    drawScreenQuad();
    return program->Linked();
}

void CReprojectionsRenderer::LayerMaskPass(std::int32_t layer)
{
    glClear(GL_COLOR_BUFFER_BIT);
    m_maskTexture->Bind(1);
    m_layerMaskProgram->Use();
    m_layerMaskProgram->Set("uMaskTexture", 1);
    m_layerMaskProgram->Set("uGetContour", IsOption(lighttracer::kOptionStoneContour) ? 1 : 0);
    m_layerMaskProgram->Set("uLayerIndex", layer);
    // The stone colour is the last layer's; an empty entry there has none to give.
    const auto& layers = Scene()->Layers();
    if (!layers.empty() && layers.back())
        m_layerMaskProgram->Set4("uStoneColor", layers.back()->material.data() + 4);
    m_layerMaskProgram->Set("uWinSizeX", m_width);
    m_layerMaskProgram->Set("uWinSizeY", m_height);
    drawScreenQuad();
}

// With out, the picture is read back into an image and cached. With a null out it is drawn,
// together with the error overlay, to the context's default framebuffer, and nothing is cached.
std::int32_t CReprojectionsRenderer::Render(IImageWrapper** out, const RenderCamera* camera)
{
    if (!Scene() || !camera || camera->width <= 0 || camera->height <= 0)
        return kLtFail;
    if (!EnsureContext("OpenGL is not initialized. Initializing off-screen context\n"))
        return kLtFail;
    gem::ScopedContext scope(Context());
    if (!scope.Ok())
        return kLtFail;
    const CameraKey key = KeyOf(*camera);
    auto cached = m_imageCache.find(key);
    if (!prepareFrame(*camera, cached != m_imageCache.end(), camera->depthOfField >= 0.0f))
        return kLtFail;
    cached = m_imageCache.find(key);  // a change of the scene empties the cache
    if (out && cached != m_imageCache.end()) {
        // A hit renews the stamp, which keeps pictures in use from being evicted first, and hands
        // out a new image object.
        cached->second.stamp = m_imageCacheClock++;
        *out = new CSimpleImage(*cached->second.image.Get());
        return kLtOk;
    }
    glClearColor(0, 0, 0, 0);
    if (Geometry().MeshCount() > 0) {
        m_dilateFBO->Bind();
        DilatePass();
        gem::FrameBuffer::Unbind();
        if (!out) {
            // On screen the picture is blended over the white that PostProcessPass clears to: pure
            // red with alpha 0.5 becomes (1, 0.5, 0.5).
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glClearColor(1, 1, 1, 1);
            const bool drawn = PostProcessPass();
            renderText();
            return m_programsValid && drawn ? kLtOk : kLtFail;
        }
        // For an image, blending stays off, as prepareFrame left it, and the clear colour is
        // transparent black, so the alpha reaches the texture as the shader wrote it.
        m_outputFBO->Bind();
        const bool drawn = PostProcessPass();
        gem::FrameBuffer::Unbind();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(1, 1, 1, 1);
        if (!drawn) {
            glUseProgram(0);
            return kLtFail;  // the picture was never post-processed
        }
    } else if (out) {
        // Nothing to trace: the picture is empty, not what an earlier frame left.
        m_outputFBO->Bind();
        glClear(GL_COLOR_BUFFER_BIT);
        gem::FrameBuffer::Unbind();
    }
    glUseProgram(0);
    if (!m_programsValid)
        return kLtFail;
    if (!out) {
        renderText();
        return kLtOk;
    }
    // The checks above have returned by now if a program failed, so such a frame is not cached.
    // The cache stores a second image object and the caller receives this one.
    CSimpleImage* image = m_outputTexture->ReadImage(0, 4);
    Remember(m_imageCache, key, *image, m_imageCacheClock);
    *out = image;
    return kLtOk;
}

std::int32_t CReprojectionsRenderer::RenderLayerMask(IImageWrapper** out, const RenderCamera* camera,
                                                     std::int32_t layer)
{
    if (!Scene() || !camera || camera->width <= 0 || camera->height <= 0)
        return kLtFail;
    const bool contour = IsOption(lighttracer::kOptionStoneContour);
    if (Scene()->GetLayerCount() == 1 && contour && out) {
        *out = new CSimpleImage(0, static_cast<std::uint64_t>(camera->width),
                                static_cast<std::uint64_t>(camera->height), 4);
        return kLtOk;
    }
    if (!EnsureContext("OpenGL is not initialized. Initializing off-screen context\n"))
        return kLtFail;
    gem::ScopedContext scope(Context());
    if (!scope.Ok())
        return kLtFail;
    // The layer and the contour option change the mask for the same camera, so both belong to the
    // key.
    const MaskKey key{KeyOf(*camera), layer, contour};
    auto cached = m_maskCache.find(key);
    if (!prepareFrame(*camera, cached != m_maskCache.end(), false))
        return kLtFail;
    cached = m_maskCache.find(key);
    if (out && cached != m_maskCache.end()) {
        cached->second.stamp = m_maskCacheClock++;
        *out = new CSimpleImage(*cached->second.image.Get());
        return kLtOk;
    }
    glClearColor(0, 0, 0, 0);
    m_outputFBO->Bind();
    if (Geometry().MeshCount() > 0)
        LayerMaskPass(layer);
    else
        glClear(GL_COLOR_BUFFER_BIT);
    gem::FrameBuffer::Unbind();
    glUseProgram(0);
    if (out) {
        CSimpleImage* image = m_outputTexture->ReadImage(0, 4);
        Remember(m_maskCache, key, *image, m_maskCacheClock);
        *out = image;
    }
    return kLtOk;
}

// Fails until a context exists. Entries of inFocus past the number of inclusions are left as they
// were: with count 10 and four inclusions, 0 to 3 are written.
std::int32_t CReprojectionsRenderer::GetInclusionsInFocus(std::int32_t count, std::int32_t* inFocus)
{
    if (count < 1 || !inFocus || !GetContext())
        return kLtFail;
    const int n = std::min(count, Scene() ? Scene()->GetInclusionCount() : 0);
    // Reading back waits for the GPU, so it happens once per pass number and later calls use the
    // copy.
    if (m_focusBuffer && m_focusCopyPassId != m_dofPassId) {
        gem::ScopedContext scope(Context());
        if (!scope.Ok())
            return kLtFail;
        const std::unique_ptr<std::uint8_t[]> block = m_focusBuffer->Read();
        if (!block)
            return kLtFail;
        m_focusCopy.assign(m_focusBuffer->Count(), -1);
        std::memcpy(m_focusCopy.data(), block.get(), m_focusCopy.size() * sizeof(std::int32_t));
        m_focusCopyPassId = m_dofPassId;
    }
    for (int k = 0; k < n; ++k) {
        // The copy may be empty or shorter than the scene's present inclusion list; inclusion k
        // needs index 3k + 2, and without it the answer is 0.
        const bool marked = 3 * static_cast<std::size_t>(k) + 2 < m_focusCopy.size();
        // In focus means that the first entry holds the current pass number, or that both others
        // do. In pass 7 the entries (7, -1, -1) and (3, 7, 7) give 1, while (3, 7, 6) gives 0.
        inFocus[k] = marked && (m_focusCopy[3 * k] == m_dofPassId ||
                                (m_focusCopy[3 * k + 1] == m_dofPassId && m_focusCopy[3 * k + 2] == m_dofPassId))
                         ? 1
                         : 0;
    }
    return kLtOk;
}

std::int32_t CReprojectionsRenderer::GetVoxelAtomicInclusionIndex(void*, void*, void*)
{
    LogError("GetVoxelAtomicInclusionIndex not implemented\n");
    return kLtOk;
}

std::int32_t CReprojectionsRenderer::RenderInclusionMasks(IVectorWrapper<IImageWrapper*>** masks, const RenderCamera*,
                                                          std::int32_t)
{
    if (!Scene())
        return kLtFail;
    LogError("RenderInclusionMasks not implemented\n");
    auto* vector = new CImageRefVector;  // count 0: the caller's first AddRef owns it
    for (int k = 0; k < Scene()->GetInclusionCount(); ++k) {
        auto* image = new CSimpleImage;
        image->Reset(0, 128, 128, 1, nullptr, nullptr, k);
        vector->Append(image);
    }
    if (masks) {
        *masks = vector;
    } else {
        vector->AddRef();
        vector->Release();
    }
    return kLtOk;
}
