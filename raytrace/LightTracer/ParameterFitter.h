// CParameterFitter keeps what it is given and fits nothing; its weak-link anchor tells
// subscribers when the fitter dies. CVisibilityBuilder is a renderer without a pass.
#pragma once

#include "EventsContainer.h"
#include "LightTracerApi.h"
#include "Renderer.h"

#include <array>
#include <vector>

// The interface comes first so that it exists when the container is handed it.
class CWeakLinkAnchor final : public pvxcom::IEventsContainerWeakRef,
                              public pvxcom::EventsContanerWeakRefImpl<pvxcom::IEventsContainerWeakRef> {
public:
    explicit CWeakLinkAnchor(pvxcom::IObjectBase* owner) : EventsContanerWeakRefImpl(this), m_owner(owner) {}
    // Part of its owner: the count never frees it.
    std::int32_t AddRef() override { return m_refCount.Increment(); }
    // Reaching 0 deletes nothing, unlike PVX_IMPLEMENT_REFCOUNT: the unique_ptr in
    // CParameterFitter ends the anchor's life, whatever references are still counted.
    std::int32_t Release() override { return m_refCount.Decrement(); }
    void* QueryInterface(pvxcom::GUID iid) override { return QueryInterface(&iid); }
    void* QueryInterface(const pvxcom::GUID* iid) override;
    std::int32_t Subscribe(pvxcom::GUID source, std::int32_t mask, pvxcom::IEventHandler* handler) override
    {
        // The base must be named here; an unqualified Subscribe would call this override again
        // without end.
        return EventsContanerImpl::Subscribe(source, mask, handler);
    }
    std::int32_t Unsubscribe(std::int32_t cookie) override { return EventsContanerImpl::Unsubscribe(cookie); }

private:
    pvxcom::RefCount m_refCount;
    // A plain pointer with no reference: the owner holds the anchor, and a counted link back would
    // keep the owner's count from reaching 0.
    pvxcom::IObjectBase* m_owner;
};

class CParameterFitter final : public IParameterFitter {
public:
    using Record = std::array<std::uint8_t, 96>;

    // The fitter's count is still 0 here, so an AddRef and Release pair on it during construction
    // would delete it half built.
    CParameterFitter() : m_anchor(std::make_unique<CWeakLinkAnchor>(this)) {}
    // Release deletes the fitter when the count falls to 0. The macro also supplies the by-value
    // QueryInterface, which forwards to the pointer overload below.
    PVX_IMPLEMENT_REFCOUNT(CParameterFitter)
    void* QueryInterface(const pvxcom::GUID* iid) override;

    // Holds one reference until the object is replaced or the fitter dies; null just drops the
    // current one.
    void SetObjectA(pvxcom::IObjectBase* object) override { m_objectA.Reset(object); }
    void SetObjectB(pvxcom::IObjectBase* object) override { m_objectB.Reset(object); }
    void FitParameters(void*, IVectorWrapper<IImageWrapper*>* images, const void* records) override;
    void FitParameters(void*, void*, const void* record) override;
    void PrepareVolume(void*) override;
    void BuildAbsorptionMap(void*) override;
    void ModifyAbsorptionMap(void*) override;
    void SetFrameSelectionSequence(void*) override;
    void SetFrameSelectionStrategy(void*) override;
    void SetFrameUsageCount(void*) override;

    // Adds no reference, and the result is valid only while the fitter lives, even if the caller
    // calls AddRef on the anchor.
    CWeakLinkAnchor& Anchor() { return *m_anchor; }
    const std::vector<Record>& FrameRecords() const { return m_frameRecords; }

private:
    // Private, so the fitter can't live on the stack or be deleted from outside; its life ends
    // through Release.
    ~CParameterFitter();

    pvxcom::Ref<pvxcom::IObjectBase> m_objectA, m_objectB;
    pvxcom::Ref<IVectorWrapper<IImageWrapper*>> m_images;
    // Equals m_frameRecords.size() after each call of the image-list FitParameters, and is 0 for a
    // null list.
    std::int32_t m_imageCount = 0;
    std::vector<Record> m_frameRecords;
    // All zeros until the single-record FitParameters receives a non-null record.
    Record m_parameterBlock{};
    std::unique_ptr<CWeakLinkAnchor> m_anchor;
};

// Callers reach it through IVisibilityBuilder, while CRenderer supplies shared code; the count
// from the macro governs the whole object.
class CVisibilityBuilder final : public IVisibilityBuilder, public gem::CRenderer {
public:
    PVX_IMPLEMENT_REFCOUNT(CVisibilityBuilder)
    void* QueryInterface(const pvxcom::GUID* iid) override;
    LT_IMPLEMENT_IMMERSION_RENDERER

    std::int32_t Render(IImageWrapper**, const RenderCamera*) override;
    std::int32_t SetVisibilityMap(void*) override;
    std::int32_t ApplyFrame(void*) override;
    std::int32_t GetVisibilityMap(void*) override;
    std::int32_t SetDirectionsMap(void*) override;
    std::int32_t GetDirectionsMap(void*) override;

private:
    ~CVisibilityBuilder() = default;
};
