// An image factory that hands out again the pixel buffers of frozen images
// that every user has released, so that steady playback reuses the same
// buffers instead of allocating and clearing new ones for every frame.
//
// Stand-in until the image pool plug-in is wired in: it serves the two
// operations the frame path asks of that pool (CreateImage, ToConstImage)
// through the image factory interface, and keeps at most its byte limit of
// free buffers.
#pragma once

#include <qvl/Helpers/Ref.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IImage.h>

#include <cstdint>
#include <list>
#include <mutex>

namespace clipsource {

class StandInImagePool : public qvl::IImageFactory, public qvl::ObjectImpl {
public:
    StandInImagePool(qvl::IImageFactory* factory, uint64_t maxFreeBytes = 83886080u);

    QVL_IMPLEMENT_OBJECT(StandInImagePool)
    int QueryInterface(const char* id, void** out) override;

    int CreateImage(int width, int height, int format, int repres, int orientation, qvl::IImage** out) override;
    int CreateImageCopy(qvl::IConstImage* source, qvl::IImage** out) override;
    int CreateConstImageCopy(qvl::IConstImage* source, qvl::IConstImage** out) override;
    int ToConstImage(qvl::IImage* image, qvl::IConstImage** out) override;
    int ToImage(qvl::IConstImage* image, qvl::IImage** out) override;

    void SetMaxFreeBytes(uint64_t bytes);
    uint64_t GetMaxFreeBytes();
    // Images handed out again instead of made new.
    uint64_t GetReuseCount();

private:
    void TrimFree();

    qvl::Ref<qvl::IImageFactory> m_factory;
    std::recursive_mutex m_mutex;
    std::list<qvl::Ref<qvl::IConstImage>> m_handedOut;  // newest last
    uint64_t m_maxFreeBytes;
    uint64_t m_reused = 0;
};

}  // namespace clipsource
