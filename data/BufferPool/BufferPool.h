// The image pool export: wraps another image factory and keeps every image it
// hands out, so that the video path reuses frame buffers of equal shape.
#pragma once

#include <BufferPool/IBufferPool.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>
#include <qvl/ObjectImpl.h>

#include <cstdint>
#include <list>
#include <mutex>

namespace BufferPool {

class CBufferPool : public IBufferPool1,
                    public IBufferPoolTestInerface,
                    public qvl::Singleton<CBufferPool, qvl::IImageFactory>,
                    public qvl::IImportsContainer,
                    public qvl::ImportsContainerImpl<CBufferPool>,
                    public qvl::ObjectImpl {
public:
    CBufferPool() = default;
    ~CBufferPool() override;

    QVL_IMPLEMENT_OBJECT(CBufferPool)
    QVL_IMPLEMENT_IMPORTS_STORAGE(CBufferPool)
    QVL_CLASS_ID("com.velquor.general.CBufferPool/1.0")
    int QueryInterface(const char* id, void** out) override;
    int OnImportsLoaded() override { return InitializeInternal(); }
    int OnShutdown() override { return qvl::STATUS_OK; }

    static qvl::Ref<qvl::ILogger> Logger() { return GetImport<qvl::ILogger>("Logger"); }

    int CreateImage(int width, int height, int format, int repres, int orientation, qvl::IImage** out) override;
    int CreateImageCopy(qvl::IConstImage* source, qvl::IImage** out) override;
    int CreateConstImageCopy(qvl::IConstImage* source, qvl::IConstImage** out) override;
    int ToConstImage(qvl::IImage* image, qvl::IConstImage** out) override;
    int ToImage(qvl::IConstImage* image, qvl::IImage** out) override;

    void ClearUnused() override;
    int GetMaxPoolSize(int* out) override;
    int SetMaxPoolSize(int bytes) override;
    int GetPoolSize(int* out) override;

    int GetImagesCount() override;

    // Finds the wrapped factory among the "ImageFactories" imports.
    int InitializeInternal();
    // Gives a pool made outside the plug-in frame its wrapped factory.
    void SetImageFactory(qvl::IImageFactory* factory);

private:
    // One kept image, mutable or frozen; its bytes are counted as they were
    // when it entered, so that leaving subtracts exactly what was added.
    struct Entry {
        qvl::Ref<qvl::IImage> image;
        qvl::Ref<qvl::IConstImage> frozen;
        uint64_t size = 0;
        qvl::IImageBase* Base() const
        {
            return image ? static_cast<qvl::IImageBase*>(image.Get()) : static_cast<qvl::IImageBase*>(frozen.Get());
        }
        const void* Identity() const
        {
            return image ? static_cast<const void*>(image.Get()) : static_cast<const void*>(frozen.Get());
        }
    };

    static uint64_t SizeOf(qvl::IImageBase* image);
    static bool IsFree(const Entry& entry) { return entry.Base()->IsUnique(); }
    void AddToPool(qvl::Ref<qvl::IImage> image);
    void AddToPool(qvl::Ref<qvl::IConstImage> image);
    void Insert(Entry entry);
    void MakeRoom(uint64_t needed);
    bool RemoveOldestFree();
    void RemoveFromPool(const void* identity);
    qvl::Ref<qvl::IImageFactory> Factory();
    // Freezes or thaws through the wrapped factory; the result replaces the
    // image in the pool.
    template <class From, class To>
    int Convert(From* image, To** out, int (qvl::IImageFactory::*convert)(From*, To**));

    qvl::Ref<qvl::IImageFactory> m_imageFactory;
    std::list<Entry> m_images;
    std::recursive_mutex m_mutex;
    // Kept in 64 bits: a 32-bit sum of a limit near 4 GiB and the counted
    // bytes would wrap and keep everything. The limit itself is always a
    // 32-bit value, the one SetMaxPoolSize was given.
    uint64_t m_poolSize = 0;
    uint64_t m_maxPoolSize = 83886080;
};

}  // namespace BufferPool
