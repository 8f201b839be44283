// The image stacks: a fixed list of images and one metadata map. CFramePile
// hands its images out as mutable images, CConstFramePile as read-only ones.
#pragma once

#include <vk/IMetadataContainer.h>
#include <vk/server/IFramePile.h>

#include <qvl/ObjectImpl.h>

#include <vector>

namespace vk {
namespace server {

// The list of images that both kinds of stack share.
class CFramePileBase {
protected:
    // Fills the list from the collection: -7 after its check line for no
    // collection, -3 (told by the caller) for an item that is no image.
    int Fill(qvl::ICollection* images);
    // Whether every item also answers Image, the kind the stack hands out.
    template <class Image>
    static bool AllAnswer(qvl::ICollection* images);
    int ImageBaseAt(int index, qvl::IImageBase** out);
    int Count() const { return static_cast<int>(m_images.size()); }

    std::vector<qvl::Ref<qvl::IImageBase>> m_images;
};

// IPile is IFramePile1 or IConstFramePile1, Image the image interface it hands out.
template <class IPile, class Image>
class TFramePile : public IPile, public IMetadataContainer, public qvl::ObjectImpl, public CFramePileBase {
public:
    explicit TFramePile(qvl::ISimpleMap* initialMap) : m_metadata(initialMap) {}
    ~TFramePile()
    {
        m_metadata = nullptr;
        for (auto& image : m_images)
            image = nullptr;
        m_images.clear();
    }

    QVL_IMPLEMENT_OBJECT(TFramePile)
    int QueryInterface(const char* id, void** out) override;
    QVL_IMPLEMENT_EVENT(IMetadataContainer, MetadataUpdatedEvent, "MetadataUpdated")

    int GetCount() override { return Count(); }
    int GetImageBase(int index, qvl::IImageBase** out) override { return ImageBaseAt(index, out); }
    int GetRecordedHardwareAttributes(RecordedHardwareAttributes*) override { return qvl::STATUS_NOT_SUPPORTED; }

    int IsStereo(bool* out) override
    {
        QVL_CHECK_PRECOND(out != nullptr);
        *out = Count() == 2;
        return qvl::STATUS_OK;
    }
    int IsStereo(int* out) override
    {
        QVL_CHECK_PRECOND(out != nullptr);
        *out = Count() == 2 ? 1 : 0;
        return qvl::STATUS_OK;
    }
    int GetStereoPair(int pairIndex, Image** left, Image** right) override
    {
        QVL_CHECK_PRECOND(Count() == 2);
        QVL_CHECK_PRECOND(pairIndex == 0);
        QVL_FORWARD_FAILURE(TypedImage(0, left));
        QVL_FORWARD_FAILURE(TypedImage(1, right));
        return qvl::STATUS_OK;
    }
    int GetStereoPair(Image** left, Image** right) override { return GetStereoPair(0, left, right); }

    int GetMetadata(qvl::ISimpleMap** out) override
    {
        if (out == nullptr)
            return qvl::STATUS_NULL_POINTER;
        *out = qvl::Ref<qvl::ISimpleMap>(m_metadata).Detach();
        return qvl::STATUS_OK;
    }
    int NotifyMetadataUpdated() override
    {
        RaiseMetadataUpdated(nullptr);
        return qvl::STATUS_OK;
    }
    int SetMetadata(qvl::ISimpleMap* map) override
    {
        QVL_RETURN_EPOINTER_IF_NULL(map);
        qvl::Ref<qvl::ISimpleMap> previous = std::move(m_metadata);
        m_metadata = map;
        previous = nullptr;
        RaiseMetadataUpdated(nullptr);
        return qvl::STATUS_OK;
    }

    virtual void RaiseMetadataUpdated(qvl::IObject* argument)
    {
        m_events.Fire(IMetadataContainer::IID(), "MetadataUpdated", static_cast<IMetadataContainer*>(this), argument);
    }

    int Init(qvl::ICollection* images, qvl::ISimpleMap* metadata)
    {
        QVL_FORWARD_FAILURE(Fill(images));
        if (!AllAnswer<Image>(images))
            return qvl::STATUS_NO_INTERFACE;
        // A stack made without metadata keeps the empty map it was built
        // with: that is an ordinary request (the views make such stacks for
        // every layer of every frame they draw), not a null handed to
        // SetMetadata, whose check line would log a failure per layer and
        // frame throughout a plain playback.
        if (metadata != nullptr)
            SetMetadata(metadata);
        return qvl::STATUS_OK;
    }

protected:
    int TypedImage(int index, Image** out)
    {
        QVL_CHECK_PRECOND(out != nullptr);
        qvl::Ref<qvl::IImageBase> base;
        QVL_FORWARD_FAILURE(GetImageBase(index, base.OutParam()));
        *out = qvl::QueryRef<Image>(base.Get()).Detach();
        return qvl::STATUS_OK;
    }

private:
    qvl::Ref<qvl::ISimpleMap> m_metadata;
};

class CFramePile : public TFramePile<IFramePile1, qvl::IImage> {
public:
    using TFramePile::GetImage;
    using TFramePile::TFramePile;
    int GetImage(int index, qvl::IImage** out) override { return TypedImage(index, out); }
};

class CConstFramePile : public TFramePile<IConstFramePile1, qvl::IConstImage> {
public:
    using TFramePile::GetConstImage;
    using TFramePile::TFramePile;
    int GetConstImage(int index, qvl::IConstImage** out) override { return TypedImage(index, out); }
};

template <class IPile, class Image>
int TFramePile<IPile, Image>::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<IPile>(IPile::IID(), this), qvl::QueryPart<IPile>(IPile::Base::IID(), this),
         qvl::QueryPart<IPile>(IFramePileBase::IID(), this), qvl::QueryPart<IPile>(qvl::IObject::IID(), this),
         qvl::QueryPart<IPile>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<IMetadataContainer>(IMetadataContainer::IID(), this)});
}

template <class Image>
bool CFramePileBase::AllAnswer(qvl::ICollection* images)
{
    for (int i = 0; i < images->GetCount(); ++i) {
        qvl::Ref<qvl::IObject> item;
        images->GetItem(i, item.OutParam());
        if (!qvl::QueryRef<Image>(item.Get()))
            return false;
    }
    return true;
}

}  // namespace server
}  // namespace vk
