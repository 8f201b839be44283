// The render styles of the OpenSceneGraph renderer: the root's state for each
// mode, the two-pass wire frame with dimmed hidden lines, and the origin and
// axis node.
#include "OSGRenderer.h"

#include <opencv2/core.hpp>

#include <osg/CullFace>
#include <osg/LineWidth>
#include <osg/PolygonMode>
#include <osg/ShadeModel>

namespace {

// The source the renderer's check lines name, as their readers know it.
const char* const kFile = "COSGRenderer";

// The background of a volume drawn in the wire mode.
const osg::Vec4 kVolumeBackground(105.0f / 255.0f, 105.0f / 255.0f, 210.0f / 255.0f, 1.0f);
const osg::Vec4 kEmptyBackground(0.0f, 0.0f, 0.0f, 0.0f);
// Share of the hidden lines' intensity in the wire frame.
constexpr double kHiddenLineWeight = 0.6;

}  // namespace

// Looks up with find, so asking about a mode never adds an entry; a mode without one counts as
// having no option bits.
int32_t COSGRenderer::OptionsOf(int32_t mode) const
{
    auto found = m_renderModeOptions.find(mode);
    return found != m_renderModeOptions.end() ? found->second : 0;
}

// Tests the word of the current mode, whichever that is; either of the two bits is enough.
bool COSGRenderer::HasHiddenLineOption() const
{
    return (OptionsOf(m_renderMode) & (vk::kWireHiddenLines | vk::kWireHiddenLinesReset)) != 0;
}

// Rewrites the root's state set for the current mode. The root is inherited by the whole scene,
// and OVERRIDE marks the settings that must win over what the model's own nodes set. An unknown
// mode gets only the common settings made before the switch.
int COSGRenderer::ApplyRenderMode(bool reset)
{
    QVL_CHECK_PRECOND_AT(m_root.valid(), kFile, __LINE__);
    osg::StateSet* state = m_root->getOrCreateStateSet();
    state->setMode(GL_DEPTH_TEST, osg::StateAttribute::ON);
    state->setAttribute(new osg::ShadeModel(osg::ShadeModel::SMOOTH), osg::StateAttribute::OVERRIDE);
    const auto on = osg::StateAttribute::ON;
    const auto off = osg::StateAttribute::OFF;
    const auto override_ = osg::StateAttribute::OVERRIDE;

    // Cleared for every mode, so that the volume background of the wire mode does not outlast a
    // switch to another one.
    if (m_cameraRTI.valid())
        m_cameraRTI->setClearColor(kEmptyBackground);
    auto polygonMode = [state](osg::PolygonMode::Mode mode, osg::StateAttribute::OverrideValue value) {
        state->setAttribute(new osg::PolygonMode(osg::PolygonMode::FRONT_AND_BACK, mode), value);
    };
    switch (m_renderMode) {
    case vk::kRenderModePoints:
        polygonMode(osg::PolygonMode::POINT, on);
        state->setMode(GL_CULL_FACE, off);
        state->setTextureMode(0, GL_TEXTURE_2D, off | override_);
        state->setMode(GL_LIGHTING, off);
        break;
    case vk::kRenderModeWire:
        // Replaces the stored wire options, and has to come before HasHiddenLineOption is asked
        // below. With reset false the user's options are kept.
        if (reset)
            m_renderModeOptions[vk::kRenderModeWire] = vk::kWireHiddenLinesReset;
        polygonMode(osg::PolygonMode::LINE, on);
        // With hidden lines both sides of the faces are needed, so culling is off here and
        // RenderHiddenLineFrame sets it for each pass. Otherwise back faces are culled in the
        // usual way.
        state->setMode(GL_CULL_FACE, HasHiddenLineOption() ? off : on);
        if (!HasHiddenLineOption())
            state->setAttributeAndModes(new osg::CullFace(osg::CullFace::BACK), on);
        state->setTextureMode(0, GL_TEXTURE_2D, off | override_);
        state->setMode(GL_LIGHTING, off);
        if (m_isVolume && m_cameraRTI.valid())
            m_cameraRTI->setClearColor(kVolumeBackground);
        break;
    case vk::kRenderModeFlat:
    case vk::kRenderModeSmooth:
    case vk::kRenderModeTextured: {
        polygonMode(osg::PolygonMode::FILL, on | override_);
        state->setMode(GL_CULL_FACE, on | override_);
        // Back faces, as after a finished hidden-line frame: one that stopped
        // after its first picture left the front faces culled. A cull face of
        // the model's own still holds.
        state->setAttribute(new osg::CullFace(osg::CullFace::BACK), on);
        const bool flat = m_renderMode == vk::kRenderModeFlat;
        // Takes the place of the smooth shade model set at the top, since a state set holds one
        // attribute of this kind.
        state->setAttribute(new osg::ShadeModel(flat ? osg::ShadeModel::FLAT : osg::ShadeModel::SMOOTH), override_);
        const bool textured = m_renderMode == vk::kRenderModeTextured;
        state->setTextureMode(0, GL_TEXTURE_2D, (textured ? on : off) | override_);
        // The condition groups as (not textured, or lighting enabled). Flat and smooth are
        // therefore lit whatever the flag says, and textured is lit only when m_lightingEnabled is
        // true.
        state->setMode(GL_LIGHTING, !textured || m_lightingEnabled ? on : off);
        break;
    }
    default:
        break;
    }
    return qvl::STATUS_OK;
}

// Draws the scene twice with opposite culling and adds the two pictures. The root and the camera
// must be valid on entry. If MeasureFrame returns false after either pass, the method ends with
// STATUS_OK and copies no picture.
int COSGRenderer::RenderHiddenLineFrame(vk::RectF* out)
{
    osg::StateSet* state = m_root->getOrCreateStateSet();
    // First pass: only the lines of faces turned away, the hidden ones.
    state->setAttributeAndModes(new osg::CullFace(osg::CullFace::FRONT), osg::StateAttribute::ON);
    m_viewer->frame();
    if (!MeasureFrame(out))
        return qvl::STATUS_OK;
    const osg::Image* image = m_cameraRTI->GetImage();
    const int width = image->s();
    const int height = image->t();
    // Four bytes a pixel: 640 by 480 gives 1228800 bytes.
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (!m_backPassBufferReserved) {
        m_backPassBuffer.reserve(size);
        m_backPassBufferReserved = true;
    }
    if (m_backPassBuffer.size() != size)
        m_backPassBuffer.resize(size);
    // Both passes render through the same camera, so the first picture is saved before the second
    // frame is drawn.
    std::copy(image->data(), image->data() + size, m_backPassBuffer.begin());

    // Second pass: the visible lines.
    state->setAttributeAndModes(new osg::CullFace(osg::CullFace::BACK), osg::StateAttribute::ON);
    m_viewer->frame();
    if (!MeasureFrame(out))
        return qvl::STATUS_OK;
    const osg::Image* front = m_cameraRTI->GetImage();
    // A resize between the passes would leave the pictures unequal.
    if (front->s() != width || front->t() != height)
        return CopyRenderedImage(front->s(), front->t(), front->data());
    // Both matrices wrap existing memory without copying it. The const_cast is there for the
    // constructor's signature; the blend only reads from the picture.
    cv::Mat hidden(height, width, CV_8UC4, m_backPassBuffer.data());
    cv::Mat visible(height, width, CV_8UC4, const_cast<unsigned char*>(front->data()));
    cv::Mat blended;
    // Each channel becomes visible + 0.6 × hidden, capped at 255. A hidden line of 200 over black
    // gives 120, while 200 on top of 200 gives 320 and is stored as 255.
    cv::addWeighted(visible, 1.0, hidden, kHiddenLineWeight, 0.0, blended);
    return CopyRenderedImage(width, height, blended.data);
}

// Builds three lines from a common origin; x, y and z are offsets from it, not end points.
osg::ref_ptr<osg::Geometry> COSGRenderer::BuildAxisGeometry(const osg::Vec3& origin, const osg::Vec3& x,
                                                            const osg::Vec3& y, const osg::Vec3& z)
{
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    for (const osg::Vec3& axis : {x, y, z}) {
        vertices->push_back(origin);
        vertices->push_back(origin + axis);
    }
    osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array(osg::Array::BIND_PER_VERTEX);
    // Colours are bound per vertex, so each is pushed twice to keep its line in one colour:
    // vertices 0 and 1 red for x, 2 and 3 green for y, 4 and 5 blue for z.
    for (const osg::Vec4& colour : {osg::Vec4(1, 0, 0, 1), osg::Vec4(0, 1, 0, 1), osg::Vec4(0, 0, 1, 1)}) {
        colours->push_back(colour);
        colours->push_back(colour);
    }
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(vertices.get());
    geometry->setColorArray(colours.get(), osg::Array::BIND_PER_VERTEX);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_LINES, 0, 6));
    osg::StateSet* state = geometry->getOrCreateStateSet();
    state->setAttributeAndModes(new osg::LineWidth(5.0f), osg::StateAttribute::ON);
    // Unlit, so the axes show their plain colours in the lit modes too.
    state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    state->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
    return geometry;
}

int COSGRenderer::ShowAxis(bool show, bool notify)
{
    QVL_CHECK_PRECOND_AT(m_root.valid() && m_axisGeode.valid(), kFile, __LINE__);
    // An unchanged setting returns early, which keeps the geode from being added to the root twice
    // and sends no update.
    if (show == m_axisDisplay)
        return qvl::STATUS_OK;
    m_axisDisplay = show;
    if (show)
        m_root->addChild(m_axisGeode.get());
    else
        m_root->removeChild(m_axisGeode.get());
    if (notify)
        FireUpdated(nullptr);
    return qvl::STATUS_OK;
}

int COSGRenderer::SetAxisDisplay(bool show) { return ShowAxis(show, true); }

int COSGRenderer::GetAxisDisplay(bool* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    *out = m_axisDisplay;
    return qvl::STATUS_OK;
}

// A refused mode leaves everything as it was. Choosing the current mode again still reapplies the
// state and sends an update, unlike ShowAxis.
int COSGRenderer::SetRenderMode(int32_t mode)
{
    if (!IsModeAvailable(mode))
        return vk::kRendererCannotServe;
    m_renderMode = mode;
    ApplyRenderMode(false);
    FireUpdated(nullptr);
    return qvl::STATUS_OK;
}

int COSGRenderer::GetRenderMode(int32_t* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    *out = m_renderMode;
    return qvl::STATUS_OK;
}

int COSGRenderer::SetRenderModeOptions(int32_t mode, int32_t options)
{
    if (!IsModeAvailable(mode))
        return vk::kRendererCannotServe;
    m_renderModeOptions[mode] = options;
    // Options for another mode are only stored, without an update; they take effect once that mode
    // is selected.
    if (mode == m_renderMode) {
        ApplyRenderMode(false);
        FireUpdated(nullptr);
    }
    return qvl::STATUS_OK;
}

// Does not check availability: a mode with nothing stored reports 0 and STATUS_OK.
int COSGRenderer::GetRenderModeOptions(int32_t mode, int32_t* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    *out = OptionsOf(mode);
    return qvl::STATUS_OK;
}
