/*
 * Turns the held scene into seven texture buffers for the shader programs of derived renderers.
 * EnsureContext runs Initialize on the first frame; a frame then calls updateGeometryData and
 * after it updateMaterialData, because a geometry upload invalidates the stored material revision.
 * Serial and revision numbers kept from the last successful upload decide whether either does any
 * work. Failures collect in one bounded text, which renderText paints over the picture. Apart from
 * Initialize and the destructor, the methods that issue OpenGL calls expect the context to be
 * current already.
 */
#include "Renderer.h"

#include "Log.h"

#include <stb/stb_easy_font.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace gem {
namespace {

// The overlay's program carries its own version line: it is built with no header.
const char* const kTextVertex = R"(
#version 330
in vec2 position;
uniform int uWinSizeX;
uniform int uWinSizeY;
void main()
{
    gl_Position = vec4(2.0 * position.x / float(uWinSizeX) - 1.0, 1.0 - 2.0 * position.y / float(uWinSizeY), 0.0, 1.0);
}
)";

const char* const kTextFragment = R"(
#version 330
out vec4 outColor;
uniform vec3 uTextColor;
void main() { outColor = vec4(uTextColor, 1.0); }
)";

// Two triangles that together cover clip space from -1 to 1, with z at 0. Eighteen floats make six
// vertices of three, the count and size that drawScreenQuad passes to OpenGL, so all three change
// together.
const float kQuad[18] = {-1, -1, 0, -1, 1, 0, 1, 1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0};

// The file and lines that this file's assertion records give.
const char* const kFile = "Code/Renderer";
enum RecordLine : int {
    kPrepareLine = 331,
    kUploadLine = 334,
    kMaterialLine = 380,
    kMeshTreeLine = 427,
    kNodeBuffersLine = 442,
    kGeometryBuffersLine = 456,
    kMeshLine = 477,
    kBvhOffsetLine = 482,
    kMeshNodesLine = 492,
    kVerticesOffsetLine = 498,
    kElementsOffsetLine = 509,
    kMeshWriteLine = 516,
    kContextLine = 604,
};

}  // namespace

// Right and up reach from the centre of the rectangle to its edges, so it is twice as wide and
// high as they are long. With origin (0, 0, 10), right (4, 0, 0) and up (0, 3, 0) the left-bottom
// corner is (-4, -3, 10) and the right-top one (4, 3, 10). The equal directions make the rays
// parallel: there is no perspective.
CameraCorners ComputeCorners(const RenderCamera& camera)
{
    CameraCorners corners;
    const float signs[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int c = 0; c < 4; ++c)
        for (int axis = 0; axis < 3; ++axis) {
            const float offset = signs[c][0] * camera.right[axis] + signs[c][1] * camera.up[axis];
            corners.origin[c][axis] = camera.origin[axis] + offset;
            corners.direction[c][axis] = camera.direction[axis];
        }
    return corners;
}

CRenderer::CRenderer() { m_shaders.AddShader("TextRenderer", kTextVertex, kTextFragment); }

// The result is not null even when the build failed; callers learn of the failure from Linked().
std::unique_ptr<ShaderProgram> CRenderer::BuildProgram(const std::string& header, const std::string& name)
{
    const auto sources = m_shaders.GetShader(name);
    auto program = std::make_unique<ShaderProgram>(sources.first, sources.second, header);
    if (!program->GetLog().empty())
        AppendError(program->GetLog() + "\n");
    return program;
}

CRenderer::~CRenderer()
{
    // Without a context nothing was made in OpenGL. Otherwise the objects are released by hand
    // here, because the members' own destructors run after this body, when the context is already
    // gone.
    if (m_context) {
        // GL objects belong to this context: delete them there, not in the caller's.
        ScopedContext scope(m_context.get());
        m_textProgram.reset();
        // The scene buffers from the materials back to the node records.
        for (auto buffer = m_sceneBuffers.rbegin(); buffer != m_sceneBuffers.rend(); ++buffer)
            buffer->reset();
        if (m_quadBuffer)
            glDeleteBuffers(1, &m_quadBuffer);
        if (m_vertexArray)
            glDeleteVertexArrays(1, &m_vertexArray);
    }
    // The inner block ends the scope first, since the scope works on the context that is destroyed
    // here.
    m_context.reset();
}

// A null scene, or one that does not answer with a CScene, empties the slot and returns kLtFail.
// Nothing is uploaded here: the next frame compares the serial number.
std::int32_t CRenderer::SetScene(IImmersionScene* scene)
{
    auto* own = scene ? static_cast<CScene*>(scene->QueryInterface(&lighttracer::kIID_Scene)) : nullptr;
    // Only our own scene class answers the identifier with a CScene.
    m_scene.Reset(dynamic_cast<CScene*>(static_cast<IImmersionScene*>(own)));
    return m_scene ? kLtOk : kLtFail;
}

// The revision grows with each call, even if no bit changes, and a derived renderer compares it in
// prepareFrame. From the initial 24, switching mask 8 off leaves 16, and switching mask 1 on then
// gives 17.
void CRenderer::SetOption(std::int32_t mask, bool on)
{
    m_options = on ? (m_options | mask) : (m_options & ~mask);
    ++m_optionRevision;
}

std::int32_t CRenderer::SetSize(std::int32_t width, std::int32_t height)
{
    m_width = width;
    m_height = height;
    return kLtOk;
}

std::int32_t CRenderer::Initialize(void* /*window*/)
{
    if (m_initialized)
        return kLtOk;
    std::string error;
    // An earlier call may have made the context and then failed to make it current; that context
    // is used again.
    if (!m_context)
        m_context = CreateOffscreenContext(error);
    if (!m_context) {
        LogError("Can't create an off-screen OpenGL context: %s\n", error.c_str());
        return kLtFail;
    }
    ScopedContext scope(m_context.get());
    if (!scope.Ok()) {
        LogError("Can't make the off-screen OpenGL context current\n");
        return kLtFail;
    }
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    LogInfo("OpenGL %d.%d\n", major, minor);
    LogInfo("  Vendor: %s\n", reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    LogInfo("  Renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    const bool programsBuilt = initShaders();
    // The overlay cannot show why its own program failed: that log goes to the output.
    const auto textSources = m_shaders.GetShader("TextRenderer");
    m_textProgram = std::make_unique<ShaderProgram>(textSources.first, textSources.second, "");
    if (!m_textProgram->GetLog().empty()) {
        std::fputs((m_textProgram->GetLog() + "\n").c_str(), stdout);
        std::fflush(stdout);
    }
    // One vertex array serves the quad and the text, so each draw sets the layout of attribute 0
    // anew.
    glGenVertexArrays(1, &m_vertexArray);
    glGenBuffers(1, &m_quadBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_initialized = true;
    (void)programsBuilt;  // a failed program is reported by the frame that needs it
    return kLtOk;
}

bool CRenderer::EnsureContext(const char* notInitialized)
{
    if (m_initialized)
        return true;
    LogError("%s", notInitialized);
    if (Initialize(nullptr) == kLtOk)
        return true;
    // Without OpenGL this renderer draws nothing, but the program that loaded it goes on.
    ReportAssertion("aGlInitialized", "Could not initialize off-screen OpenGL context", kFile, kContextLine,
                    "CRenderer::initOffscreenRendering");
    return false;
}

void CRenderer::AppendError(const std::string& text)
{
    // The overlay shows the latest messages; older ones are dropped line by line.
    AppendBounded(m_errorText, text, kMaxErrorText);
}

// Sets changed to true when an upload is attempted and otherwise leaves it alone, so the caller
// gives it a starting value. A renderer without a scene succeeds with nothing to do.
bool CRenderer::updateGeometryData(bool& changed)
{
    CScene* scene = m_scene.Get();
    if (!scene)
        return true;
    // Both numbers must match: another scene could stand at the same revision, say 3, as the one
    // uploaded before, and the serial is what tells them apart.
    if (scene->Serial() == m_uploadedSerial && scene->GeometryRevision() == m_uploadedGeometry)
        return true;
    changed = true;
    std::vector<const Mesh*> layers, inclusions;
    for (const auto& mesh : scene->Layers())
        layers.push_back(mesh.get());
    for (const auto& mesh : scene->Inclusions())
        inclusions.push_back(mesh.get());
    scene->UpdateRelativeIndices();
    m_uploadedMaterial = 0xFFFFFFFFull;  // a new tree order needs the materials again
    if (!m_geometry.Build(layers, inclusions))
        EndOnAssertion("m_geometry.Prepare()", "Error! Failed to prepare geometry data and/or BVH tree", kFile,
                       kPrepareLine, "CRenderer::updateGeometryData");
    // A GPU that cannot hold the scene fails this frame only: the revisions stay, so
    // the next frame tries again, and the overlay says why nothing is drawn.
    if (!uploadGeometryToGPU()) {
        ReportAssertion("uploadGeometryToGPU()", "Error! Failed to upload scene geometry data to the GPU", kFile,
                        kUploadLine, "CRenderer::updateGeometryData");
        AppendError("Failed to upload the scene to the GPU\n");
        return false;
    }
    m_uploadedSerial = scene->Serial();
    m_uploadedGeometry = scene->GeometryRevision();
    return true;
}

// Has to follow updateGeometryData in a frame. That method resets m_uploadedMaterial, so new
// geometry brings its materials along even if the scene's material revision stayed the same.
bool CRenderer::updateMaterialData(bool& changed)
{
    CScene* scene = m_scene.Get();
    if (!scene || scene->MaterialRevision() == m_uploadedMaterial)
        return true;
    changed = true;
    scene->UpdateRelativeIndices();
    // The meshes are those of the last geometry upload: a mesh is replaced only with a
    // new geometry revision, which uploads first.
    m_geometry.FillMaterials();
    // A mesh takes eight floats, so three meshes give 24 floats, and 24 / 4 = 6 texels of four
    // components. Slot 6 is filled here; slots 0 to 5 belong to uploadGeometryToGPU.
    const auto& materials = m_geometry.Arrays().materials;
    if (!m_sceneBuffers[6])
        m_sceneBuffers[6] = std::make_unique<TextureBuffer>();
    // Two four-float texels per mesh; without meshes the buffer stays as it was.
    if (!materials.empty() && !m_sceneBuffers[6]->InitFloat(materials.size() / 4, 4, materials.data())) {
        ReportAssertion("aResult", "Error! Failed to upload mesh material data to the GPU", kFile, kMaterialLine,
                        "CRenderer::updateMaterialData");
        return false;
    }
    m_uploadedMaterial = scene->MaterialRevision();
    return true;
}

// Counts the records of the meshes and the top tree, allocates the six buffers at that size, then
// copies slices from the arrays of m_geometry. A failure part way leaves buffers partly written;
// the caller then keeps the old revisions, and the next frame starts over.
bool CRenderer::uploadGeometryToGPU()
{
    static const char* const kFunction = "CRenderer::uploadGeometryToGPU";
    // Slots of m_sceneBuffers. The sampler names in the tracer's TracePass rely on this order,
    // with the materials in slot 6.
    enum { kNodeInfo, kMinPoint, kMaxPoint, kVertex, kNormal, kTriangle };
    for (const int first : {kNodeInfo, kVertex})
        if (!m_sceneBuffers[first])
            for (int k = first; k < first + 3; ++k)
                m_sceneBuffers[k] = std::make_unique<TextureBuffer>();
    TextureBuffer& nodeInfo = *m_sceneBuffers[kNodeInfo];
    TextureBuffer& minPoints = *m_sceneBuffers[kMinPoint];
    TextureBuffer& maxPoints = *m_sceneBuffers[kMaxPoint];
    TextureBuffer& vertices = *m_sceneBuffers[kVertex];
    TextureBuffer& normals = *m_sceneBuffers[kNormal];
    TextureBuffer& triangles = *m_sceneBuffers[kTriangle];

    std::size_t nodeCount = 0, vertexCount = 0, triangleCount = 0;
    for (std::int32_t p = 0; p < m_geometry.UploadedCount(); ++p) {
        const Mesh* mesh = m_geometry.UploadedMesh(p);
        if (!mesh->tree || !mesh->tree->m_QBVH)
            EndOnAssertion("aMesh->QuadBVH()", "Error! Failed to get bottom-level BVH of OpenGL element", kFile,
                           kMeshTreeLine, kFunction);
        nodeCount += mesh->tree->QuadBVH().NodeCount();
        vertexCount += static_cast<std::size_t>(mesh->VertexCount());
        triangleCount += static_cast<std::size_t>(mesh->TriangleCount());
    }
    const QuadTree& top = m_geometry.QuadBVH();
    // The top tree shares the node buffers with the mesh trees. Three top nodes and mesh trees of
    // 5 and 7 nodes need 3 + 5 + 7 = 15 records in each of them.
    nodeCount += top.NodeCount();

    // Storage of the exact sizes first, then every tree and mesh where the top
    // level's leaves say it lies.
    if (nodeCount > 0 && !(nodeInfo.InitInt(nodeCount, 4, nullptr) && minPoints.InitFloat(nodeCount, 3, nullptr) &&
                           maxPoints.InitFloat(nodeCount, 3, nullptr))) {
        ReportAssertion("aResult", "Error! Failed to upload buffers for bottom-level scene BVH", kFile,
                        kNodeBuffersLine, kFunction);
        return false;
    }
    bool result = true;
    if (triangleCount > 0)
        result = triangles.InitInt(triangleCount, 4, nullptr);
    if (vertexCount > 0)
        result = result && vertices.InitFloat(vertexCount, 3, nullptr) && normals.InitFloat(vertexCount, 3, nullptr);
    if (!result) {
        ReportAssertion("aResult", "Error! Failed to upload buffers for scene geometry", kFile, kGeometryBuffersLine,
                        kFunction);
        return false;
    }

    // The arrays hold every record where the buffers hold it.
    const GpuSceneArrays& a = m_geometry.Arrays();
    // First and count are in records, while the arrays are flat: with first = 3, node information
    // starts at int 4 * 3 = 12 and the corner points at float 3 * 3 = 9.
    const auto writeNodes = [&](std::size_t first, std::size_t count) {
        return nodeInfo.UpdateInt(first, count, a.nodeInfo.data() + 4 * first) &&
               minPoints.UpdateFloat(first, count, a.minPoints.data() + 3 * first) &&
               maxPoints.UpdateFloat(first, count, a.maxPoints.data() + 3 * first);
    };
    if (top.NodeCount() > 0)
        result = writeNodes(0, top.NodeCount());
    // Leaves of the top tree stand for meshes; inner nodes have none, and the copy above has
    // written them already.
    for (std::size_t node = 0; node < top.NodeCount(); ++node) {
        if (!top.IsLeaf(node))
            continue;
        const auto q = static_cast<std::int32_t>(node);
        const Mesh* mesh = m_geometry.GeometryAt(q);
        if (!mesh)
            EndOnAssertion("aMesh != NULL", "Error! Failed to get triangulation of OpenGL element", kFile, kMeshLine,
                           kFunction);
        const std::int32_t bvhOffset = m_geometry.BvhOffset(q);
        if (bvhOffset == GeometrySet::INVALID_OFFSET)
            EndOnAssertion("aBvhOffset != gem::GeometrySet::INVALID_OFFSET",
                           "Error! Failed to get offset for bottom-level BVH", kFile, kBvhOffsetLine, kFunction);
        const std::size_t meshNodes = mesh->tree->QuadBVH().NodeCount();
        if (meshNodes > 0)
            result = result && writeNodes(static_cast<std::size_t>(bvhOffset), meshNodes);
        if (!result) {
            ReportAssertion("aResult", "Error! Failed to upload buffers for bottom-level scene BVHs", kFile,
                            kMeshNodesLine, kFunction);
            return false;
        }
        const std::int32_t verticesOffset = m_geometry.VerticesOffset(q);
        if (verticesOffset == GeometrySet::INVALID_OFFSET)
            EndOnAssertion("aVerticesOffset != gem::GeometrySet::INVALID_OFFSET",
                           "Error! Failed to get offset for triangulation vertices of OpenGL element", kFile,
                           kVerticesOffsetLine, kFunction);
        // Normals use the same offset and count as the vertices, one normal for each vertex.
        const auto meshVertices = static_cast<std::size_t>(mesh->VertexCount());
        const auto firstVertex = static_cast<std::size_t>(verticesOffset);
        if (meshVertices > 0)
            result = result && vertices.UpdateFloat(firstVertex, meshVertices, a.vertices.data() + 3 * firstVertex) &&
                     normals.UpdateFloat(firstVertex, meshVertices, a.normals.data() + 3 * firstVertex);
        const std::int32_t elementsOffset = m_geometry.ElementsOffset(q);
        if (elementsOffset == GeometrySet::INVALID_OFFSET)
            EndOnAssertion("anElementsOffset != gem::GeometrySet::INVALID_OFFSET",
                           "Error! Failed to get offset for triangulation elements of OpenGL element", kFile,
                           kElementsOffsetLine, kFunction);
        const auto meshTriangles = static_cast<std::size_t>(mesh->TriangleCount());
        const auto firstTriangle = static_cast<std::size_t>(elementsOffset);
        if (meshTriangles > 0)
            result =
                result && triangles.UpdateInt(firstTriangle, meshTriangles, a.triangles.data() + 4 * firstTriangle);
        if (!result) {
            ReportAssertion("aResult", "Error! Failed to upload triangulation buffers for OpenGL element", kFile,
                            kMeshWriteLine, kFunction);
            return false;
        }
    }
    return true;
}

void CRenderer::drawScreenQuad() const
{
    glBindVertexArray(m_vertexArray);
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, m_quadBuffer);
    // The layout is set for each draw, because renderText leaves the shared vertex array with two
    // floats per vertex. Stride 0 means packed: 12 bytes per vertex.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableVertexAttribArray(0);
    glBindVertexArray(0);
}

// Slot k goes to texture unit 1 + k, so the seven buffers take units 1 to 7. Slots that were not
// made yet are skipped.
void CRenderer::BindSceneBuffers() const
{
    for (int k = 0; k < 7; ++k)
        if (m_sceneBuffers[k])
            m_sceneBuffers[k]->Bind(kFirstSceneUnit + k);
}

void CRenderer::UnbindSceneBuffers() const
{
    for (int k = 0; k < 7; ++k)
        if (m_sceneBuffers[k])
            m_sceneBuffers[k]->Unbind(kFirstSceneUnit + k);
    glActiveTexture(GL_TEXTURE0);
}

int OverlayGlyphs(const std::string& text, const float** vertices)
{
    // One buffer for the process, made once; what does not fit is cut.
    static std::vector<char> glyphs(kOverlayGlyphBytes);
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    // A glyph quad takes 4 * 16 = 64 bytes, so at most 500000 / 64 = 7812 quads fit; the library
    // stops adding quads at the size passed in.
    const int quads =
        stb_easy_font_print(500.0f, 10.0f, copy.data(), nullptr, glyphs.data(), static_cast<int>(glyphs.size()));
    *vertices = reinterpret_cast<const float*>(glyphs.data());
    return quads;
}

// Draws into the framebuffer that is bound. The text is not cleared afterwards, so it shows on
// later frames too.
void CRenderer::renderText()
{
    if (!m_textProgram || m_errorText.empty())
        return;
    const float* v = nullptr;
    const int quads = OverlayGlyphs(m_errorText, &v);
    // The quads as triangles: a core profile draws no GL_QUADS.
    std::vector<float> triangles;
    triangles.reserve(12 * static_cast<std::size_t>(quads));
    for (int q = 0; q < quads; ++q) {
        const float* c = v + 16 * q;  // four vertices of x, y, z, colour
        // Both triangles share the diagonal from corner 0 to corner 2. The z value and the packed
        // colour are dropped, since the program sets z to 0 and takes its colour from a uniform.
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int k : order) {
            triangles.push_back(c[4 * k]);
            triangles.push_back(c[4 * k + 1]);
        }
    }
    m_textProgram->Use();
    // The shader turns pixels, counted from the top left, into clip coordinates. At 1360 by 1024
    // the pen's start (500, 10) becomes x = 1000 / 1360 - 1 = -0.26 and y = 1 - 20 / 1024 = 0.98,
    // near the top.
    m_textProgram->Set("uWinSizeX", m_width);
    m_textProgram->Set("uWinSizeY", m_height);
    const float red[3] = {1.0f, 0.0f, 0.0f};
    m_textProgram->Set("uTextColor", red);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(float)), triangles.data(),
                 GL_STREAM_DRAW);
    glBindVertexArray(m_vertexArray);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size() / 2));
    glDisableVertexAttribArray(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    glUseProgram(0);
    // This picks up an error pending since the last check, not just one from the text. The message
    // is added after the drawing, so it appears with the next renderText.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        AppendError("OpenGL error (" + std::to_string(error) + ")!\n");
}

}  // namespace gem
