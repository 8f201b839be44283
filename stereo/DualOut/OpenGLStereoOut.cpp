/*
 * Draws lists of layered stereo pictures with fixed-function OpenGL and then the overlays of
 * registered renderers. BeginFrame opens a frame on the mode setter, AddImageList draws into it
 * and EndFrame closes it; Render runs all three. AddImageList first matches the texture pairs to
 * the list, then has BuildPasses turn list kind and view mode into eye passes for DrawLayers and
 * DrawOverlays. A mode setter and a viewport with some area must be in place before a frame opens.
 * Layer index i ties the list to m_texturePairs, so both must agree before RenderLayer uploads.
 */
#include "OpenGLStereoOut.h"

#include "BitmapFont.h"
#include "OpenGLStereoOutClass.h"

#include <qvl/ScopeGuard.h>
#include <qvl/interfaces/ICollection.h>

#include <GL/gl.h>

#include <cmath>

namespace stereoout {
namespace {

// The source its check and log lines name, as the readers of those lines know it.
const char* const kFile = "src/OpenGLStereoOut";

const char* const kSetViewPortScope = "stereoout::COpenGLStereoOut::SetViewPort";
const char* const kProjectionScope = "stereoout::COpenGLStereoOut::SetProjectionMatrix";
// DrawLayers and DrawOverlays use this scope too, so their messages appear under AddImageList.
const char* const kAddImageListScope = "stereoout::COpenGLStereoOut::AddImageList";
const char* const kRenderLayerScope = "stereoout::COpenGLStereoOut::RenderLayer";
const char* const kReconcileScope = "stereoout::COpenGLStereoOut::ReconcileTextures";

// Setter mode of each view mode.
int SetterModeOf(int viewMode)
{
    switch (viewMode) {
    case VIEW_MODE_ANAGLYPH:
        return stereomodesetter::SETTER_MODE_ANAGLYPH;
    case VIEW_MODE_ROW_INTERLACED:
        return stereomodesetter::SETTER_MODE_STENCIL_ROWS;
    case VIEW_MODE_QUAD_BUFFER:
        return stereomodesetter::SETTER_MODE_QUAD_BUFFER;
    // Side by side and over-under land here with mono, because they part the eyes by viewport and
    // need nothing from the setter.
    default:
        return stereomodesetter::SETTER_MODE_MONO;
    }
}

// The left (entry 0) and right (entry 1) pictures of a layer.
struct LayerImages {
    qvl::Ref<qvl::IImageBase> left;
    qvl::Ref<qvl::IImageBase> right;
};

// Looks at no more than the first two entries. One entry or one picture may be missing, which
// leaves that side null, but a layer with neither picture fails.
int ReadLayerImages(qvl::ICollection* layer, LayerImages* images)
{
    const int count = layer->GetCount();
    QVL_RETURN_FAIL_IF_AT(count <= 0, kFile, __LINE__);
    qvl::Ref<ILayerRenderingData> entries[2];
    for (int j = 0; j < 2 && j < count; ++j)
        entries[j] = layer->GetItemRef<ILayerRenderingData>(j);
    QVL_RETURN_FAIL_IF_AT(!entries[0] && !entries[1], kFile, __LINE__);
    if (entries[0])
        QVL_FORWARD_FAILURE_AT(entries[0]->GetImage(images->left.OutParam()), kFile, __LINE__);
    if (entries[1])
        QVL_FORWARD_FAILURE_AT(entries[1]->GetImage(images->right.OutParam()), kFile, __LINE__);
    QVL_RETURN_FAIL_IF_AT(!images->left && !images->right, kFile, __LINE__);
    return qvl::STATUS_OK;
}

// Pixels of an image kind: const images give them freely, mutable images
// under their read lock, which the caller releases with Unlock.
const void* PixelsOf(qvl::IImageBase* image, qvl::Ref<qvl::IImage>* locked)
{
    // The const kind is tried first, so an image that offers both is read without a lock. The
    // local reference ends on return, so the caller's own hold on the image must outlast the
    // pointer.
    if (qvl::Ref<qvl::IConstImage> constImage = qvl::QueryRef<qvl::IConstImage>(image))
        return constImage->GetData();
    if (qvl::Ref<qvl::IImage> mutableImage = qvl::QueryRef<qvl::IImage>(image)) {
        mutableImage->LockForRead();
        *locked = mutableImage;
        return mutableImage->GetConstData();
    }
    // An image of neither kind gives null, which RenderLayer turns into a failure.
    return nullptr;
}

// One rectangle as a quad, the texture spread over it corner to corner; the
// caller chooses filled or outlined.
void Quad(float x, float y, float width, float height)
{
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x, y);
    glTexCoord2f(1, 0);
    glVertex2f(x + width, y);
    glTexCoord2f(1, 1);
    glVertex2f(x + width, y + height);
    glTexCoord2f(0, 1);
    glVertex2f(x, y + height);
    glEnd();
}

}  // namespace

COpenGLStereoOut::~COpenGLStereoOut()
{
    // The font bases number display lists, so the context that owns them must be current when the
    // output is destroyed.
    CBitmapFont::Delete(m_nFont20Base);
    CBitmapFont::Delete(m_nFont11Base);
    m_setter.Reset();
    m_externalRenderers.clear();
    m_texturePairs.clear();
}

int COpenGLStereoOut::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<IStereoOut2>(IStereoOut2::IID(), this), qvl::QueryPart<IStereoOut2>(IStereoOut::IID(), this),
         qvl::QueryPart<IStereoOut2>(qvl::IObject::IID(), this),
         qvl::QueryPart<IStereoOut2>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<IBasic2DRenderer>(IBasic2DRenderer::IID(), this)});
}

int COpenGLStereoOut::SetStereoMode(int mode)
{
    QVL_RETURN_FAIL_IF_NULL_AT(m_setter, kFile, __LINE__);
    if (mode < VIEW_MODE_MONO || mode > VIEW_MODE_OVER_UNDER)
        return qvl::STATUS_NOT_SUPPORTED;
    QVL_FORWARD_FAILURE_AT(m_setter->SetMode(SetterModeOf(mode)), kFile, __LINE__);
    // Stored only after the setter has accepted the mode, so a failed switch leaves the old one in
    // force. It also keeps what the setter cannot tell: side by side reaches the setter as plain
    // mono.
    m_nStereoMode = mode;
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::GetStereoMode(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, __LINE__);
    QVL_RETURN_FAIL_IF_NULL_AT(m_setter, kFile, __LINE__);
    int setterMode = 0;
    QVL_FORWARD_FAILURE_AT(m_setter->GetMode(&setterMode), kFile, __LINE__);
    *out = VIEW_MODE_MONO;
    switch (setterMode) {
    // The setter's mono stands for several view modes, so the remembered one decides. After
    // SetStereoMode(VIEW_MODE_SIDE_BY_SIDE) the setter reports mono and this returns side by side.
    // For the modes below, the setter's own answer counts.
    case stereomodesetter::SETTER_MODE_MONO:
        *out = m_nStereoMode;
        break;
    case stereomodesetter::SETTER_MODE_ANAGLYPH:
        *out = VIEW_MODE_ANAGLYPH;
        break;
    case stereomodesetter::SETTER_MODE_STENCIL_ROWS:
        *out = VIEW_MODE_ROW_INTERLACED;
        break;
    case stereomodesetter::SETTER_MODE_QUAD_BUFFER:
        *out = VIEW_MODE_QUAD_BUFFER;
        break;
    default:
        break;
    }
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::SetViewPort(unsigned x, unsigned y, unsigned width, unsigned height)
{
    QVL_RETURN_NOINTERFACE_IF_NULL_AT(m_setter, kFile, __LINE__);
    // The values are kept as well as sent to GL, because each eye pass later replaces the GL
    // viewport with its own part of this one.
    m_fViewportX = static_cast<float>(x);
    m_fViewportY = static_cast<float>(y);
    m_fViewportWidth = static_cast<float>(width);
    m_fViewportHeight = static_cast<float>(height);
    glViewport(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    STEREO_CHECK_GL(kSetViewPortScope);
    int mode = 0;
    QVL_FORWARD_FAILURE_AT(GetStereoMode(&mode), kFile, __LINE__);
    // Row interlacing assigns window rows to eyes, so the setter must learn where the viewport
    // lies each time it moves. The other modes do not depend on the position.
    if (mode == VIEW_MODE_ROW_INTERLACED)
        QVL_FORWARD_FAILURE_AT(m_setter->SetRowParity(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                                                      static_cast<int>(height)),
                               kFile, __LINE__);
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::SetCanvasShift(float dx, float dy)
{
    // Only stored here; AddImageList applies it inside the scale, so the shift on screen grows
    // with the scale.
    m_fCanvasShiftX = dx;
    m_fCanvasShiftY = dy;
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::GetCanvasShift(float* dx, float* dy)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(dx, kFile, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(dy, kFile, __LINE__);
    *dx = m_fCanvasShiftX;
    *dy = m_fCanvasShiftY;
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::SetScale(float scale)
{
    // Zero would flatten the picture to a point and a negative scale would turn it around. NaN
    // fails this comparison as well.
    QVL_CHECK_PRECOND_AT(scale > 0.0f, kFile, __LINE__);
    m_fScale = scale;
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::GetScale(float* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, __LINE__);
    *out = m_fScale;
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::Render(qvl::IObject* imageList, int listKind)
{
    QVL_FORWARD_FAILURE_AT(BeginFrame(), kFile, __LINE__);
    // Made only after BeginFrame has succeeded, so a frame that never opened is not closed, while
    // a failure in AddImageList still ends the frame. The result of EndFrame is dropped here.
    qvl::ScopeGuard close([this] { EndFrame(); });
    QVL_FORWARD_FAILURE_AT(AddImageList(imageList, listKind), kFile, __LINE__);
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::AddExternalRenderer(IExternalRenderer* renderer, int order)
{
    // The map holds a reference, so the renderer lives at least until it is removed. Nothing stops
    // a second registration, and a renderer added twice runs twice per pass.
    QVL_CHECK_PRECOND_AT(renderer != nullptr, kFile, __LINE__);
    // Equal orders run in the order of registration.
    m_externalRenderers.emplace_hint(m_externalRenderers.upper_bound(order), order,
                                     qvl::Ref<IExternalRenderer>(renderer));
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::RemoveExternalRenderer(IExternalRenderer* renderer)
{
    QVL_CHECK_PRECOND_AT(renderer != nullptr, kFile, __LINE__);
    // Takes out the first match in ascending order and stops: a renderer registered under 1 and 5
    // keeps the 5. A renderer that is not found still gives success.
    for (auto it = m_externalRenderers.begin(); it != m_externalRenderers.end(); ++it) {
        if (it->second.Get() == renderer) {
            // The reference is moved out first, so the release, which may destroy the renderer,
            // happens after the map has finished its erase.
            qvl::Ref<IExternalRenderer> released = std::move(it->second);
            m_externalRenderers.erase(it);
            break;
        }
    }
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::BeginFrame()
{
    // Cleared before the checks, so after a failed begin AddImageList refuses to draw instead of
    // relying on an earlier frame.
    m_bFrameOpen = false;
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_setter, kFile, __LINE__);
    // The viewport starts as 0 by 0, so this also catches a frame begun before SetViewPort. Even a
    // 1 by 1 viewport passes.
    if (std::fabs(m_fViewportWidth * m_fViewportHeight) < 1e-6f)
        QVL_FORWARD_FAILURE_AT(qvl::STATUS_NOT_SUPPORTED, kFile, __LINE__);
    // The data view puts the pictures in eye order itself.
    QVL_FORWARD_FAILURE_AT(m_setter->BeginFrame(false), kFile, __LINE__);
    m_bFrameOpen = true;
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::EndFrame()
{
    // Cleared before the setter is asked, so the frame counts as closed even if the setter fails.
    m_bFrameOpen = false;
    QVL_RETURN_EPOINTER_IF_NULL_AT(m_setter, kFile, __LINE__);
    QVL_FORWARD_FAILURE_AT(m_setter->EndFrame(), kFile, __LINE__);
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::GetHorizontalShift(float* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    *out = m_fHorizontalShift;
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::SetHorizontalShift(float shift)
{
    m_fHorizontalShift = shift;
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::SetProjectionMatrix(float width, float height)
{
    // Works on the current matrix, so the caller must have selected GL_PROJECTION. A zero side
    // would give glOrtho an empty range, which GL rejects.
    QVL_CHECK_PRECOND_AT(width * height != 0.0f, kFile, __LINE__);
    glLoadIdentity();
    STEREO_CHECK_GL(kProjectionScope);
    // The origin is the centre and y runs upward. A viewport of 800 by 600 spans -400 to 400 and
    // -300 to 300, one unit per pixel.
    glOrtho(-width / 2, width / 2, -height / 2, height / 2, -10000, 10000);
    STEREO_CHECK_GL(kProjectionScope);
    return qvl::STATUS_OK;
}

// Pass order matters: DrawLayers gives entry j of a layer to pass j, so the left pass must come
// before the right. The eyes get shifts of opposite sign, so a shift of 5 sets the pictures 10
// units apart.
std::vector<COpenGLStereoOut::EyePass> COpenGLStereoOut::BuildPasses(int listKind, int viewMode,
                                                                     const float viewport[4], float shift)
{
    const float x = viewport[0], y = viewport[1], w = viewport[2], h = viewport[3];
    // Only the two-pane mono list splits the width: 800 gives panes at x and x + 400.
    const float halfW = listKind == LIST_MONO_BOTH ? w / 2 : w;
    switch (listKind) {
    case LIST_MONO_LEFT:
        return {{0, listKind, x, y, halfW, h, PASS_MONO_LEFT, 0}};
    case LIST_MONO_RIGHT:
        return {{0, listKind, x, y, halfW, h, PASS_MONO_RIGHT, 0}};
    case LIST_MONO_BOTH:
        return {{0, listKind, x, y, halfW, h, PASS_MONO_LEFT, 0},
                {0, listKind, x + halfW, y, halfW, h, PASS_MONO_RIGHT, 0}};
    case LIST_STEREO:
        switch (viewMode) {
        // Eye 0 goes with passes that the setter need not keep apart. For a viewport of 800 by 600
        // at the origin, the left eye gets x from 0 to 400 and the right eye 400 to 800.
        case VIEW_MODE_SIDE_BY_SIDE:
            return {{0, listKind, x, y, w / 2, h, PASS_STEREO_LEFT, shift},
                    {0, listKind, x + w / 2, y, w / 2, h, PASS_STEREO_RIGHT, -shift}};
        case VIEW_MODE_OVER_UNDER:
            // GL window coordinates start at the bottom, so y + h / 2 puts the left eye in the
            // upper half.
            return {{0, listKind, x, y + h / 2, w, h / 2, PASS_STEREO_LEFT, shift},
                    {0, listKind, x, y, w, h / 2, PASS_STEREO_RIGHT, -shift}};
        default:
            // Both eyes cover the whole viewport here, so keeping them apart rests on the setter
            // through the eye given to SelectEye.
            return {{stereomodesetter::EYE_LEFT, listKind, x, y, w, h, PASS_STEREO_LEFT, shift},
                    {stereomodesetter::EYE_RIGHT, listKind, x, y, w, h, PASS_STEREO_RIGHT, -shift}};
        }
    // An unknown list kind has no passes; AddImageList then draws nothing and reports no failure
    // for it.
    default:
        return {};
    }
}

int COpenGLStereoOut::AddImageList(qvl::IObject* imageList, int listKind)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(imageList, kFile, __LINE__);
    qvl::Ref<qvl::ICollection> list = qvl::QueryRef<qvl::ICollection>(imageList);
    QVL_RETURN_EPOINTER_IF_NULL_AT(list, kFile, __LINE__);
    // Must come before drawing, since RenderLayer only replaces texels in textures that already
    // have the picture's size.
    QVL_FORWARD_FAILURE_AT(ReconcileTextures(list.Get()), kFile, __LINE__);
    QVL_CHECK_PRECOND_AT(m_bFrameOpen, kFile, __LINE__);

    glEnable(GL_BLEND);
    STEREO_CHECK_GL(kAddImageListScope);

    // The model-view matrix is restored first, then the projection, on every
    // exit.
    bool projectionPushed = false;
    glMatrixMode(GL_MODELVIEW);
    STEREO_CHECK_GL(kAddImageListScope);
    glPushMatrix();
    STEREO_CHECK_GL(kAddImageListScope);
    // The flag is captured by reference and read when the guard runs, so the projection stack is
    // popped only if it was pushed.
    qvl::ScopeGuard restore([&projectionPushed] {
        glMatrixMode(GL_MODELVIEW);
        STEREO_CHECK_GL("stereoout::COpenGLStereoOut::AddImageList::<lambda_restore_modelview>");
        glPopMatrix();
        STEREO_CHECK_GL("stereoout::COpenGLStereoOut::AddImageList::<lambda_restore_modelview>");
        if (projectionPushed) {
            glMatrixMode(GL_PROJECTION);
            STEREO_CHECK_GL("stereoout::COpenGLStereoOut::AddImageList::<lambda_restore_projection>");
            glPopMatrix();
            STEREO_CHECK_GL("stereoout::COpenGLStereoOut::AddImageList::<lambda_restore_projection>");
        }
    });
    glLoadIdentity();
    STEREO_CHECK_GL(kAddImageListScope);
    // Scale is set before the translation, so it multiplies the shift too: with scale 2 and shift
    // 10, a point at x = 5 lands at 2 * (5 + 10) = 30.
    glScalef(m_fScale, m_fScale, 1.0f);
    STEREO_CHECK_GL(kAddImageListScope);
    glTranslatef(m_fCanvasShiftX, m_fCanvasShiftY, 0.0f);
    STEREO_CHECK_GL(kAddImageListScope);

    glMatrixMode(GL_PROJECTION);
    STEREO_CHECK_GL(kAddImageListScope);
    glPushMatrix();
    STEREO_CHECK_GL(kAddImageListScope);
    projectionPushed = true;

    // Two-pane mono halves the projection along with the viewport, so pictures keep their
    // proportions. Side by side keeps the full width: 800 units go into 400 pixels, which squeezes
    // each eye's picture to half its width.
    const float width = listKind == LIST_MONO_BOTH ? m_fViewportWidth / 2 : m_fViewportWidth;
    QVL_FORWARD_FAILURE_AT(SetProjectionMatrix(width, m_fViewportHeight), kFile, __LINE__);

    int viewMode = 0;
    QVL_FORWARD_FAILURE_AT(GetStereoMode(&viewMode), kFile, __LINE__);
    const float viewport[4] = {m_fViewportX, m_fViewportY, m_fViewportWidth, m_fViewportHeight};
    const std::vector<EyePass> passes = BuildPasses(listKind, viewMode, viewport, m_fHorizontalShift);

    // Overlays come second so that they lie on top of the layers.
    QVL_FORWARD_FAILURE_AT(DrawLayers(list.Get(), passes), kFile, __LINE__);
    QVL_FORWARD_FAILURE_AT(DrawOverlays(passes), kFile, __LINE__);
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::DrawLayers(qvl::ICollection* list, const std::vector<EyePass>& passes)
{
    // Layers are drawn in list order and blended, so a later layer covers an earlier one.
    for (int i = 0; i < list->GetCount(); ++i) {
        qvl::Ref<qvl::ICollection> layer = list->GetItemRef<qvl::ICollection>(i);
        QVL_RETURN_EPOINTER_IF_NULL_AT(layer, kFile, __LINE__);
        for (int j = 0; j < layer->GetCount(); ++j) {
            qvl::Ref<ILayerRenderingData> entry = layer->GetItemRef<ILayerRenderingData>(j);
            // A null entry is passed over but keeps its index, so a right picture in entry 1 still
            // goes to pass 1.
            if (!entry)
                continue;
            qvl::Ref<qvl::IImageBase> image;
            QVL_FORWARD_FAILURE_AT(entry->GetImage(image.OutParam()), kFile, __LINE__);
            QVL_RETURN_EPOINTER_IF_NULL_AT(image, kFile, __LINE__);
            uint8_t opacity = 255;
            QVL_FORWARD_FAILURE_AT(entry->GetOpacity(&opacity), kFile, __LINE__);
            RectF rect{};
            QVL_FORWARD_FAILURE_AT(entry->GetImageRect(&rect), kFile, __LINE__);
            // Entry j belongs to pass j; a list kind with fewer passes than a
            // layer has entries leaves the surplus entries undrawn.
            if (static_cast<size_t>(j) >= passes.size())
                continue;
            const EyePass& pass = passes[static_cast<size_t>(j)];
            // Chosen anew for each entry, because the entries of one layer alternate between eyes.
            QVL_FORWARD_FAILURE_AT(m_setter->SelectEye(pass.eye), kFile, __LINE__);
            glViewport(static_cast<GLint>(pass.x), static_cast<GLint>(pass.y), static_cast<GLsizei>(pass.width),
                       static_cast<GLsizei>(pass.height));
            STEREO_CHECK_GL(kAddImageListScope);
            float rotation = 0.0f;
            // Only entries with the newer interface carry a rotation; the others are drawn at 0
            // degrees.
            if (qvl::Ref<ILayerRenderingData1> rotated = qvl::QueryRef<ILayerRenderingData1>(entry.Get()))
                QVL_FORWARD_FAILURE_AT(rotated->GetRotation(&rotation), kFile, __LINE__);

            glMatrixMode(GL_MODELVIEW);
            STEREO_CHECK_GL(kAddImageListScope);
            glPushMatrix();
            STEREO_CHECK_GL(kAddImageListScope);
            qvl::ScopeGuard pop([] {
                glMatrixMode(GL_MODELVIEW);
                STEREO_CHECK_GL("stereoout::COpenGLStereoOut::AddImageList::<lambda_restore_entry>");
                glPopMatrix();
                STEREO_CHECK_GL("stereoout::COpenGLStereoOut::AddImageList::<lambda_restore_entry>");
            });
            // Applied outside the rotation that RenderLayer adds, so the eye shift stays
            // horizontal however far the picture is turned.
            glTranslatef(pass.shift, 0.0f, 0.0f);
            STEREO_CHECK_GL(kAddImageListScope);
            // The texture follows the pass kind and not j. A right mono list draws entry 0 in its
            // only pass but with texture 1, which takes entry 0's size when the layer has no
            // second entry.
            const size_t texture = (pass.passKind == PASS_STEREO_LEFT || pass.passKind == PASS_MONO_LEFT) ? 0 : 1;
            QVL_FORWARD_FAILURE_AT(RenderLayer(static_cast<size_t>(i), texture, image.Get(), rect, opacity, rotation),
                                   kFile, __LINE__);
        }
    }
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::DrawOverlays(const std::vector<EyePass>& passes)
{
    // Saves the colour, the viewport, the enable flags and the blend and alpha test settings, so
    // what the passes and the renderers change in them does not outlast this method.
    glPushAttrib(GL_CURRENT_BIT | GL_VIEWPORT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    qvl::ScopeGuard pop([] { glPopAttrib(); });
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const EyePass& pass : passes) {
        QVL_FORWARD_FAILURE_AT(m_setter->SelectEye(pass.eye), kFile, __LINE__);
        glViewport(static_cast<GLint>(pass.x), static_cast<GLint>(pass.y), static_cast<GLsizei>(pass.width),
                   static_cast<GLsizei>(pass.height));
        STEREO_CHECK_GL(kAddImageListScope);
        const float rect[4] = {pass.x, pass.y, pass.width, pass.height};
        // A copy: a renderer may remove itself while it runs.
        const std::multimap<int, qvl::Ref<IExternalRenderer>> renderers = m_externalRenderers;
        // Runs in ascending order. The copy also holds references, so a renderer removed during
        // the loop stays alive and may still run in this pass; the next pass copies the map afresh
        // and leaves it out.
        for (const auto& entry : renderers) {
            // A failing renderer is logged and the loop goes on, so it cannot keep the others from
            // drawing. The rectangle it receives is in window pixels, not canvas units.
            if (entry.second->RenderOverlays(static_cast<IBasic2DRenderer*>(this), pass.listKind, pass.passKind, rect) <
                0)
                qvl::internal::LogStream<COpenGLStereoOutClass>("Main", qvl::LOG_ERROR, kAddImageListScope, kFile,
                                                                __LINE__)
                        .Stream()
                    << "External render is failed";
        }
    }
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::RenderLayer(size_t layer, size_t texture, qvl::IImageBase* image, const RectF& rect,
                                  uint8_t opacity, float rotation)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(image, kFile, __LINE__);
    // The layer index is also the index of the texture pair, which holds only after
    // ReconcileTextures has succeeded for this list.
    QVL_CHECK_PRECOND_AT(layer < m_texturePairs.size(), kFile, __LINE__);
    const C2TexturesContainer& pair = *m_texturePairs[layer];
    // A picture the GL could not hold was named when its pair was made; it
    // leaves its place empty, frame after frame, without a word more.
    if (!pair.GetRefusal(texture).empty())
        return qvl::STATUS_OK;
    const std::vector<C2TexturesContainer::Tile>& tiles = pair.GetTiles(texture);
    QVL_RETURN_FAIL_IF_AT(tiles.empty() || tiles.front().name == 0, kFile, __LINE__);
    const int width = pair.GetWidth(texture);
    const int height = pair.GetHeight(texture);
    // The sizes were read when the pair was matched to the list. A picture of another size would
    // not fit the textures, as glTexSubImage2D cannot resize them.
    QVL_CHECK_PRECOND_AT(image->GetWidth() == width && image->GetHeight() == height, kFile, __LINE__);
    // The upload reads width * height RGBA pixels of 8 bits.
    QVL_CHECK_PRECOND_AT(image->GetPixelSize() == 4 && image->GetStride() == width * 4, kFile, __LINE__);

    glMatrixMode(GL_MODELVIEW);
    STEREO_CHECK_GL(kRenderLayerScope);
    glPushMatrix();
    STEREO_CHECK_GL(kRenderLayerScope);
    qvl::ScopeGuard restore([] {
        glMatrixMode(GL_MODELVIEW);
        STEREO_CHECK_GL("stereoout::COpenGLStereoOut::RenderLayer::<lambda_restore>");
        glPopMatrix();
        STEREO_CHECK_GL("stereoout::COpenGLStereoOut::RenderLayer::<lambda_restore>");
    });
    // Turns by degrees about the z axis through the shifted canvas origin, not about the centre of
    // the picture's rectangle.
    glRotatef(rotation, 0.0f, 0.0f, 1.0f);
    STEREO_CHECK_GL(kRenderLayerScope);

    // Brings back the enable flags only. The blend function, the bound texture and the current
    // colour stay as this method leaves them.
    glPushAttrib(GL_ENABLE_BIT);
    qvl::ScopeGuard popAttributes([] { glPopAttrib(); });
    glEnable(GL_BLEND);
    STEREO_CHECK_GL(kRenderLayerScope);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    STEREO_CHECK_GL(kRenderLayerScope);
    glDisable(GL_DEPTH_TEST);
    STEREO_CHECK_GL(kRenderLayerScope);
    glDisable(GL_CULL_FACE);
    STEREO_CHECK_GL(kRenderLayerScope);
    glEnable(GL_TEXTURE_2D);
    STEREO_CHECK_GL(kRenderLayerScope);
    glBindTexture(GL_TEXTURE_2D, tiles.front().name);
    STEREO_CHECK_GL(kRenderLayerScope);
    glDisable(GL_LIGHTING);
    STEREO_CHECK_GL(kRenderLayerScope);

    qvl::Ref<qvl::IImage> locked;
    const void* pixels = PixelsOf(image, &locked);
    // Set up before the null check, so a locked image that yields no pixels is unlocked too. The
    // lock lasts until the method returns, as GL reads the pixels during each upload.
    qvl::ScopeGuard unlock([&locked] {
        if (locked)
            locked->Unlock();
    });
    QVL_RETURN_EPOINTER_IF_NULL_AT(pixels, kFile, __LINE__);
    // White leaves the texture's colours alone under the default modulating texture environment,
    // while alpha scales by the opacity: 128 gives about 0.5.
    glColor4f(1.0f, 1.0f, 1.0f, static_cast<float>(opacity) / 255.0f);
    if (tiles.size() == 1) {
        // Rows of 4-byte pixels need no unpack alignment of their own; the
        // pair set it to 1 when it was made.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, pair.GetFormat(), GL_UNSIGNED_BYTE, pixels);
        STEREO_CHECK_GL(kRenderLayerScope);
        // A picture with a single tile needs no unpack offsets, and its texture is already bound
        // above.
        DrawTile(tiles.front().part, width, height, image->GetOrientation() == qvl::IO_TOPLEFT, rect);
        return qvl::STATUS_OK;
    }
    // Each tile reads its part straight from the picture's rows, so nothing
    // of the picture is copied; the caller's unpack state comes back after.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    qvl::ScopeGuard popClient([] { glPopClientAttrib(); });
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The row length is that of the whole picture, so GL steps over the pixels beside a tile to
    // reach its next row.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
    STEREO_CHECK_GL(kRenderLayerScope);
    for (const C2TexturesContainer::Tile& tile : tiles) {
        glBindTexture(GL_TEXTURE_2D, tile.name);
        STEREO_CHECK_GL(kRenderLayerScope);
        // The skips move the start of reading to the tile. In a picture 1500 pixels wide, a tile
        // held from x = 1000, y = 0 starts at pixel 1000, and its second row at 2500.
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, tile.part.heldX);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, tile.part.heldY);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tile.part.heldWidth, tile.part.heldHeight, pair.GetFormat(),
                        GL_UNSIGNED_BYTE, pixels);
        STEREO_CHECK_GL(kRenderLayerScope);
        DrawTile(tile.part, width, height, image->GetOrientation() == qvl::IO_TOPLEFT, rect);
    }
    return qvl::STATUS_OK;
}

void COpenGLStereoOut::DrawTile(const TextureTile& tile, int width, int height, bool topDown, const RectF& rect)
{
    // The tile's share of the rectangle, and where its drawn part lies in
    // its texture; a picture's first row in memory is its top row when it is
    // kept top-down.
    const double x0 = static_cast<double>(tile.x) / width;
    // Both edges come from whole pixel positions over the full size, so the end of one tile and
    // the start of the next give the same value and no gap opens between them.
    const double x1 = static_cast<double>(tile.x + tile.width) / width;
    const double y0 = static_cast<double>(tile.y) / height;
    const double y1 = static_cast<double>(tile.y + tile.height) / height;
    // The texture may hold more than the tile draws, so its coordinates need not run from 0 to 1.
    // With x = 100, width = 100, heldX = 99 and heldWidth = 102, s goes from 1/102 to 101/102.
    const double s0 = static_cast<double>(tile.x - tile.heldX) / tile.heldWidth;
    const double s1 = static_cast<double>(tile.x + tile.width - tile.heldX) / tile.heldWidth;
    const double t0 = static_cast<double>(tile.y - tile.heldY) / tile.heldHeight;
    const double t1 = static_cast<double>(tile.y + tile.height - tile.heldY) / tile.heldHeight;
    static const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_QUADS);
    for (const auto& corner : corners) {
        const float u = corner[0];
        const float v = corner[1];
        // v runs up the rectangle; the memory row at height v of the tile.
        const bool first = topDown ? v == 1 : v == 0;
        // Take a top-down picture of 100 rows and a tile with rows 0 to 50. The corner at v = 1
        // gets row 0 and up = 1, the one at v = 0 gets row 0.5 and up = 0.5, so the tile fills the
        // upper half. Kept bottom-up, the same rows fill the lower half.
        const double row = first ? y0 : y1;
        const double up = topDown ? 1.0 - row : row;
        const double across = u == 0 ? x0 : x1;
        // The texture row must follow the same choice as the vertex row, or each tile would be
        // upside down within its own share.
        glTexCoord2d(u == 0 ? s0 : s1, first ? t0 : t1);
        glVertex2d(rect.x + across * rect.width, rect.y + up * rect.height);
    }
    glEnd();
}

int COpenGLStereoOut::ReconcileTextures(qvl::ICollection* list)
{
    struct Sizes {
        int w0, h0, w1, h1;
    };
    // The sizes of layer i: the left picture's and the right's, each
    // standing in for the other when it is missing.
    auto sizesOf = [list](int i, Sizes* sizes) -> int {
        qvl::Ref<qvl::ICollection> layer = list->GetItemRef<qvl::ICollection>(i);
        QVL_RETURN_EPOINTER_IF_NULL_AT(layer, kFile, __LINE__);
        LayerImages images;
        QVL_FORWARD_FAILURE_AT(ReadLayerImages(layer.Get(), &images), kFile, __LINE__);
        // ReadLayerImages has made sure that at least one side is there, so neither pointer is
        // null. A layer with only a left picture of 800 by 600 counts as 800 by 600 on both sides.
        qvl::IImageBase* left = images.left ? images.left.Get() : images.right.Get();
        qvl::IImageBase* right = images.right ? images.right.Get() : images.left.Get();
        *sizes = {left->GetWidth(), left->GetHeight(), right->GetWidth(), right->GetHeight()};
        return qvl::STATUS_OK;
    };

    const int layers = list->GetCount();
    // The textures are kept when the count and all four sizes of each layer match, so repeated
    // lists of the same shape allocate nothing. Only sizes are compared, since RenderLayer uploads
    // the pixels anew each time.
    if (static_cast<size_t>(std::max(layers, 0)) == m_texturePairs.size()) {
        bool same = true;
        for (int i = 0; i < layers && same; ++i) {
            Sizes s{};
            QVL_FORWARD_FAILURE_AT(sizesOf(i, &s), kFile, __LINE__);
            const C2TexturesContainer& pair = *m_texturePairs[static_cast<size_t>(i)];
            same = s.w0 == pair.GetWidth(0) && s.h0 == pair.GetHeight(0) && s.w1 == pair.GetWidth(1) &&
                   s.h1 == pair.GetHeight(1);
        }
        if (same)
            return qvl::STATUS_OK;
    }

    // One change rebuilds all pairs. They are added one by one, so a failure partway leaves fewer
    // pairs than layers, and the next call with the same list sees the differing count and
    // rebuilds.
    m_texturePairs.clear();
    // Zero means not read yet. The limit is asked for here, where a context is current, and not in
    // the constructor.
    if (layers > 0 && m_nTextureLimit == 0)
        m_nTextureLimit = C2TexturesContainer::TextureLimit();
    for (int i = 0; i < layers; ++i) {
        Sizes s{};
        QVL_FORWARD_FAILURE_AT(sizesOf(i, &s), kFile, __LINE__);
        qvl::Ref<C2TexturesContainer> pair(new C2TexturesContainer());
        QVL_FORWARD_FAILURE_AT(pair->CreateTextures(s.w0, s.h0, s.w1, s.h1, m_nTextureLimit), kFile, __LINE__);
        TellRefusals(*pair);
        m_texturePairs.push_back(pair);
    }
    return qvl::STATUS_OK;
}

void COpenGLStereoOut::TellRefusals(const C2TexturesContainer& pair)
{
    for (size_t k = 0; k < 2; ++k) {
        const std::string& refusal = pair.GetRefusal(k);
        // An empty text means the picture was not refused, and it never enters the set. The insert
        // fails for a text already there, so equal texts are logged once even for different
        // layers.
        if (refusal.empty() || !m_toldRefusals.insert(refusal).second)
            continue;
        qvl::internal::LogStream<COpenGLStereoOutClass>("Main", qvl::LOG_ERROR, kReconcileScope, kFile, __LINE__)
                .Stream()
            << refusal;
    }
}

// Immediate 2D drawing.

int COpenGLStereoOut::SetColor4f(float r, float g, float b, float a)
{
    // The colour is GL state and stays for later shapes and text until it is set again;
    // DrawOverlays restores the earlier one at its end.
    glColor4f(r, g, b, a);
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::SetColor3f(float r, float g, float b)
{
    glColor3f(r, g, b);
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::Reserved() { return qvl::STATUS_NOT_IMPLEMENTED; }

int COpenGLStereoOut::FillRect(float x, float y, float width, float height)
{
    // Quad sends texture coordinates, so with texturing on the fill would take colours from the
    // bound texture. It stays off after this call.
    glDisable(GL_TEXTURE_2D);
    Quad(x, y, width, height);
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::DrawRect(float x, float y, float width, float height)
{
    // The polygon mode is put back right after the outline, or later calls to FillRect would draw
    // only borders.
    glPushAttrib(GL_POLYGON_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    Quad(x, y, width, height);
    glPopAttrib();
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::DrawLines(const float* coordinates, unsigned count)
{
    // The count is of floats, not of points: 4 floats make one line, from (c0, c1) to (c2, c3).
    // With 6 floats the third point has no partner, and GL drops it.
    QVL_RETURN_EPOINTER_IF_NULL_AT(coordinates, kFile, __LINE__);
    glDisable(GL_TEXTURE_2D);
    // Comparing i + 1 with the count, instead of i with count - 1, keeps a count of 0 from
    // wrapping around in unsigned arithmetic.
    glBegin(GL_LINES);
    // A last coordinate without a partner is ignored.
    for (unsigned i = 0; i + 1 < count; i += 2)
        glVertex2f(coordinates[i], coordinates[i + 1]);
    glEnd();
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::DrawText(float x, float y, const char* text)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(text, kFile, __LINE__);
    // GL takes the current colour along with the raster position, so SetColor must come before
    // DrawText. The position goes through the current matrices and is set even when no font is
    // loaded.
    glRasterPos2f(x, y);
    glDisable(GL_TEXTURE_2D);
    // Without a font the text is left out and the call still succeeds, so overlays keep working.
    if (m_nFont11Base == 0)
        return qvl::STATUS_OK;
    const std::string codes = CBitmapFont::MapText(text);
    if (codes.empty())
        return qvl::STATUS_OK;
    glPushAttrib(GL_LIST_BIT);
    // GL adds each byte to the list base, so taking off kFirstCode makes the first code call the
    // font's first list. With a base of 1000, the code kFirstCode + 5 calls list 1005.
    glListBase(m_nFont11Base - CBitmapFont::kFirstCode);
    glCallLists(static_cast<GLsizei>(codes.size()), GL_UNSIGNED_BYTE, codes.data());
    glPopAttrib();
    return qvl::STATUS_OK;
}

int COpenGLStereoOut::DrawCircle(float cx, float cy, float radius)
{
    // The step is an angle in radians that gives arcs about half a unit long: radius 50 gives 0.01
    // and about 629 segments. The limits take over below radius 2.5 and above 250, and a radius of
    // 0, whose step is infinite, ends at 0.2.
    float step = 1.0f / (2.0f * radius);
    if (step < 0.002f)
        step = 0.002f;
    if (step > 0.2f)
        step = 0.2f;
    std::vector<float> points;
    float t = 0.0f;
    for (;;) {
        // Each segment adds both of its ends because DrawLines joins points in pairs, not in a
        // strip. The last segment may run past the full turn by less than one step, which closes
        // the circle with a small overlap.
        const float next = t + step;
        points.push_back(cx + radius * std::cos(t));
        points.push_back(cy + radius * std::sin(t));
        points.push_back(cx + radius * std::cos(next));
        points.push_back(cy + radius * std::sin(next));
        if (static_cast<double>(next) < 6.283185307179586)
            t = next;
        else
            break;
    }
    QVL_FORWARD_FAILURE_AT(DrawLines(points.data(), static_cast<unsigned>(points.size())), kFile, __LINE__);
    return qvl::STATUS_OK;
}

}  // namespace stereoout
