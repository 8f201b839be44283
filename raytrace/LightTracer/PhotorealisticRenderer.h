// CPhotorealisticRenderer: a renderer that keeps and uploads the scene like the others
// but paints only each pixel's normalised position.
#pragma once

#include "Renderer.h"

#include <memory>

class CPhotorealisticRenderer final : public IPhotorealisticRenderer, public gem::CRenderer {
public:
    // Only registers the shader sources by name; initShaders later builds the program under that
    // same name.
    CPhotorealisticRenderer();
    PVX_IMPLEMENT_REFCOUNT(CPhotorealisticRenderer)
    void* QueryInterface(const pvxcom::GUID* iid) override;
    LT_IMPLEMENT_IMMERSION_RENDERER

    std::int32_t Render(IImageWrapper** image, const RenderCamera* camera) override;
    // This and the setters below accept a value and drop it: the status ones report kLtOk, and the
    // picture doesn't change.
    std::int32_t SetLightSettings(void*) override { return kLtOk; }
    std::int32_t SetBackground(void*) override { return kLtOk; }
    std::int32_t SetExposure(float) override { return kLtOk; }
    void SetToneMapping(int) override {}
    std::int32_t SetSampleCount(int) override { return kLtOk; }
    void ResetAccumulation() override {}
    void SetDenoise(bool) override {}
    std::int32_t SetEnvironment(void*) override { return kLtOk; }
    std::int32_t SetDispersion(float) override { return kLtOk; }

private:
    ~CPhotorealisticRenderer();
    bool initShaders() override;
    // Needs the renderer's context current. It reallocates only when the size differs from the
    // texture's, and false makes Render fail.
    bool updateDrawTextures();

    // These three own GL objects, so the destructor resets them inside a ScopedContext instead of
    // leaving them to member destruction, which would run after that scope has ended.
    std::unique_ptr<gem::ShaderProgram> m_program;
    std::unique_ptr<gem::FrameBuffer> m_raytraceFBO;
    std::unique_ptr<gem::Texture2D> m_outputTexture;
};
