// CReprojectionsRenderer: traces the stone's layers and the inclusions seen through
// them, outlines and highlights inclusions, renders layer masks, and keeps the last
// traced images and masks for repeated cameras.
#pragma once

#include "Renderer.h"
#include "SimpleImage.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class CImageRefVector final : public IVectorWrapper<IImageWrapper*> {
public:
    PVX_IMPLEMENT_REFCOUNT(CImageRefVector)
    void* QueryInterface(const pvxcom::GUID* iid) override;
    IImageWrapper* Get(std::int32_t index) override;
    std::uint64_t Size() override { return m_images.size(); }
    void Clear() override;
    void Append(IImageWrapper* image);

private:
    ~CImageRefVector() { Clear(); }
    std::vector<IImageWrapper*> m_images;
};

class CReprojectionsRenderer final : public IReprojectionsRenderer, public gem::CRenderer {
public:
    CReprojectionsRenderer();

    PVX_IMPLEMENT_REFCOUNT(CReprojectionsRenderer)
    void* QueryInterface(const pvxcom::GUID* iid) override;
    LT_IMPLEMENT_IMMERSION_RENDERER

    std::int32_t Render(IImageWrapper** image, const RenderCamera* camera) override;
    std::int32_t RenderInclusionMasks(IVectorWrapper<IImageWrapper*>** masks, const RenderCamera* camera,
                                      std::int32_t flags) override;
    std::int32_t RenderLayerMask(IImageWrapper** image, const RenderCamera* camera, std::int32_t layer) override;
    std::int32_t GetInclusionsInFocus(std::int32_t count, std::int32_t* inFocus) override;
    std::int32_t GetVoxelAtomicInclusionIndex(void*, void*, void*) override;
    void SetReflectionCount(std::int32_t count) override { m_reflectionCount = count; }
    std::int32_t GetReflectionCount() override { return m_reflectionCount; }

    // Replaces the tracer's fragment source for the next program build (tests use it
    // to see how a program that does not build is handled).
    void SetTracerSource(std::string source);

    // For tests: how many trace passes ran, and how many images each cache holds.
    int TraceCount() const { return m_traceCount; }
    std::size_t CachedImages() const { return m_imageCache.size(); }
    std::size_t CachedMasks() const { return m_maskCache.size(); }

    static constexpr std::size_t kCacheCapacity = 10;

private:
    using CameraKey = std::array<float, 18>;
    using MaskKey = std::tuple<CameraKey, std::int32_t, bool>;
    struct CacheEntry {
        std::int32_t stamp = 0;
        pvxcom::Ref<CSimpleImage> image;
    };

    ~CReprojectionsRenderer();
    bool initShaders() override;
    bool uploadGeometryToGPU() override;
    // Returns false when nothing can be traced (no context, or a program failed).
    bool prepareFrame(const RenderCamera& camera, bool cached, bool dofPrepass);
    bool updateDrawTextures();
    gem::ShaderProgram* TraceProgram(std::int32_t defines);
    gem::ShaderProgram* PostProcessProgram(std::int32_t defines);
    void TracePass(const RenderCamera& camera, bool dofPass);
    void DilatePass();
    // False when the variant in use did not build: nothing was drawn.
    bool PostProcessPass();
    void LayerMaskPass(std::int32_t layer);
    static CameraKey KeyOf(const RenderCamera& camera);
    template <class Key>
    static void Remember(std::map<Key, CacheEntry>& cache, const Key& key, CSimpleImage& image, std::int32_t& clock);
    void ClearCaches();

    std::unique_ptr<gem::Texture2D> m_colorTexture, m_maskTexture, m_dilateTexture, m_outputTexture;
    std::unique_ptr<gem::FrameBuffer> m_traceFBO, m_outputFBO, m_dilateFBO;
    std::unique_ptr<gem::ShaderProgram> m_dilateProgram, m_layerMaskProgram;
    std::map<std::int32_t, std::unique_ptr<gem::ShaderProgram>> m_postProcessPrograms;
    std::map<std::int32_t, std::pair<int, std::unique_ptr<gem::ShaderProgram>>> m_tracePrograms;
    std::uint64_t m_seenOptionRevision = 0xFFFFFFFFull;
    std::int32_t m_postProcessDefines = 0;
    std::int32_t m_reflectionCount = 0;
    std::int32_t m_appliedReflectionCount = 0;
    bool m_programsValid = false;
    bool m_texturesReady = false;
    bool m_haveLastCamera = false;
    RenderCamera m_lastCamera{};
    std::map<CameraKey, CacheEntry> m_imageCache;
    std::int32_t m_imageCacheClock = 0;
    std::map<MaskKey, CacheEntry> m_maskCache;
    std::int32_t m_maskCacheClock = 0;
    int m_traceCount = 0;
    std::unique_ptr<gem::TextureBuffer> m_focusBuffer;
    std::int32_t m_dofPassId = 0;
    std::vector<std::int32_t> m_focusCopy;
    std::int32_t m_focusCopyPassId = -1;
};
