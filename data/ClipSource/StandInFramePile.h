// A read-only image stack for ClipSource until the image-stack plug-in's
// factory is wired in: holds the images it is given and never copies them.
#pragma once

#include <vk/server/IFramePile.h>

#include <qvl/Helpers/Ref.h>
#include <qvl/ObjectImpl.h>
#include <qvl/Result.h>
#include <qvl/interfaces/ISimpleMap.h>

#include <vector>

namespace clipsource {

// The number of images decides how the pile presents itself: exactly two make a stereo pair, with
// index 0 as left and index 1 as right, and any other count is not stereo. The vector is filled at
// construction and no method changes it afterwards, so count, order and stereo answer stay the
// same for the life of the object.
class StandInFramePile : public vk::server::IConstFramePile1, public qvl::ObjectImpl {
public:
    explicit StandInFramePile(std::vector<qvl::Ref<qvl::IConstImage>> images, qvl::ISimpleMap* metadata = nullptr)
        : m_images(std::move(images)), m_metadata(metadata)
    {
    }

    // The frame's metadata map, shared, not copied (null when the frame has none).
    qvl::ISimpleMap* Metadata() const { return m_metadata.Get(); }

    QVL_IMPLEMENT_OBJECT(StandInFramePile)
    int QueryInterface(const char* id, void** out) override
    {
        // All five ids are answered through the same IConstFramePile1 base, so the base interfaces
        // lead to one and the same part of the object.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::server::IConstFramePile1>(IConstFramePile1::IID(), this),
                                    qvl::QueryPart<vk::server::IConstFramePile1>(IConstFramePile::IID(), this),
                                    qvl::QueryPart<vk::server::IConstFramePile1>(IFramePileBase::IID(), this),
                                    qvl::QueryPart<vk::server::IConstFramePile1>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::server::IConstFramePile1>(qvl::IObjectBase::IID(), this)});
    }

    int GetCount() override { return static_cast<int>(m_images.size()); }
    int GetImageBase(int index, qvl::IImageBase** out) override
    {
        // Valid indices run from 0 to GetCount() - 1; an empty pile therefore refuses every index.
        QVL_CHECK_PRECOND(out != nullptr && index >= 0 && index < GetCount());
        qvl::Ref<qvl::IImageBase> image(static_cast<qvl::IImageBase*>(m_images[index].Get()));
        *out = image.Detach();
        return 0;
    }
    int GetRecordedHardwareAttributes(vk::server::RecordedHardwareAttributes*) override
    {
        return qvl::STATUS_NOT_SUPPORTED;
    }
    int GetConstImage(int index, qvl::IConstImage** out) override
    {
        QVL_CHECK_PRECOND(out != nullptr && index >= 0 && index < GetCount());
        // The local Ref takes a reference of its own and Detach passes it to the caller, who must
        // release it; the pile's reference in m_images stays untouched.
        qvl::Ref<qvl::IConstImage> image = m_images[index];
        *out = image.Detach();
        return 0;
    }
    int IsStereo(bool* out) override
    {
        QVL_CHECK_PRECOND(out != nullptr);
        *out = GetCount() == 2;
        return 0;
    }
    int IsStereo(int* out) override
    {
        QVL_CHECK_PRECOND(out != nullptr);
        *out = GetCount() == 2 ? 1 : 0;
        return 0;
    }
    int GetStereoPair(int pairIndex, qvl::IConstImage** left, qvl::IConstImage** right) override
    {
        // Two images form one pair, so 0 is the only pair index accepted; a pile of one, three or
        // more images fails here before any output is written.
        QVL_CHECK_PRECOND(GetCount() == 2 && pairIndex == 0);
        QVL_FORWARD_FAILURE(GetConstImage(0, left));
        QVL_FORWARD_FAILURE(GetConstImage(1, right));
        return 0;
    }
    int GetStereoPair(qvl::IConstImage** left, qvl::IConstImage** right) override
    {
        return GetStereoPair(0, left, right);
    }

private:
    std::vector<qvl::Ref<qvl::IConstImage>> m_images;
    // May be null; Metadata() lends this pointer without passing a reference to the caller.
    qvl::Ref<qvl::ISimpleMap> m_metadata;
};

}  // namespace clipsource
