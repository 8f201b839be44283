// The stereo output of one widget: per repaint it uploads each layer's
// pictures into the layer's texture pair (in tiles where a picture is past
// the context's texture limit), draws them once per eye pass into
// the part of the window the stereo mode gives that eye, has the mode setter
// keep the eyes apart, and lets the registered external renderers draw their
// overlays through the immediate 2D drawing interface. It owns no GL context:
// every call comes with the widget's context current.
#pragma once

#include "2TexturesContainer.h"

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ICollection.h>
#include <vk/stereo/ILayerRenderingData.h>
#include <vk/stereo/IStereoModeSetter.h>
#include <vk/stereo/IStereoOut.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace stereoout {

class COpenGLStereoOut : public IStereoOut2, public IBasic2DRenderer, public qvl::ObjectImpl {
public:
    COpenGLStereoOut() = default;
    virtual ~COpenGLStereoOut();

    QVL_IMPLEMENT_OBJECT(COpenGLStereoOut)
    int QueryInterface(const char* id, void** out) override;

    // IStereoOut
    int SetStereoMode(int mode) override;
    int GetStereoMode(int* out) override;
    int SetViewPort(unsigned x, unsigned y, unsigned width, unsigned height) override;
    int SetCanvasShift(float dx, float dy) override;
    int GetCanvasShift(float* dx, float* dy) override;
    int SetScale(float scale) override;
    int GetScale(float* out) override;
    int Render(qvl::IObject* imageList, int listKind) override;
    int AddExternalRenderer(IExternalRenderer* renderer, int order) override;
    int RemoveExternalRenderer(IExternalRenderer* renderer) override;
    // IStereoOut1
    int BeginFrame() override;
    int AddImageList(qvl::IObject* imageList, int listKind) override;
    int EndFrame() override;
    // IStereoOut2
    int GetHorizontalShift(float* out) override;
    int SetHorizontalShift(float shift) override;

    // IBasic2DRenderer
    int SetColor4f(float r, float g, float b, float a) override;
    int SetColor3f(float r, float g, float b) override;
    int Reserved() override;
    int FillRect(float x, float y, float width, float height) override;
    int DrawRect(float x, float y, float width, float height) override;
    int DrawLines(const float* coordinates, unsigned count) override;
    int DrawText(float x, float y, const char* text) override;
    int DrawCircle(float cx, float cy, float radius) override;

    // Set up by the class object before the output is handed out.
    void SetModeSetter(stereomodesetter::IStereoModeSetter* setter) { m_setter = setter; }
    void SetFontBases(GLuint base20, GLuint base11)
    {
        m_nFont20Base = base20;
        m_nFont11Base = base11;
    }

    // One eye pass of a list.
    struct EyePass {
        int eye;
        int listKind;
        float x, y, width, height;
        int passKind;
        float shift;
    };
    // The passes of a list kind in a view mode over a viewport (x, y, w, h).
    static std::vector<EyePass> BuildPasses(int listKind, int viewMode, const float viewport[4], float shift);

    // The texture pairs, for tests of their reconciliation.
    const std::vector<qvl::Ref<C2TexturesContainer>>& TexturePairs() const { return m_texturePairs; }

private:
    int SetProjectionMatrix(float width, float height);
    int ReconcileTextures(qvl::ICollection* list);
    int DrawLayers(qvl::ICollection* list, const std::vector<EyePass>& passes);
    int DrawOverlays(const std::vector<EyePass>& passes);
    int RenderLayer(size_t layer, size_t texture, qvl::IImageBase* image, const RectF& rect, uint8_t opacity,
                    float rotation);
    // One textured quad: the part of a picture of width by height pixels
    // that `tile` draws, over its share of `rect`, from the bound texture.
    static void DrawTile(const TextureTile& tile, int width, int height, bool topDown, const RectF& rect);
    // Logs each picture that its new pair cannot draw, once per output.
    void TellRefusals(const C2TexturesContainer& pair);

    float m_fViewportX = 0, m_fViewportY = 0, m_fViewportWidth = 0, m_fViewportHeight = 0;
    bool m_bFrameOpen = false;
    float m_fScale = 1.0f;
    float m_fCanvasShiftX = 0, m_fCanvasShiftY = 0;
    GLuint m_nFont20Base = 0;
    GLuint m_nFont11Base = 0;
    int m_nStereoMode = VIEW_MODE_MONO;
    qvl::Ref<stereomodesetter::IStereoModeSetter> m_setter;
    std::vector<qvl::Ref<C2TexturesContainer>> m_texturePairs;
    std::multimap<int, qvl::Ref<IExternalRenderer>> m_externalRenderers;
    float m_fHorizontalShift = 0.0f;
    // The texture limit of the widget's context, read with its first pairs.
    int m_nTextureLimit = 0;
    // The refusals already logged: a rebuild of the pairs says no more.
    std::set<std::string> m_toldRefusals;
};

}  // namespace stereoout
