// An ordered list of shared contours that turns every change of a contour
// it holds into one "ContourUpdated", so a listener needs one subscription.
#pragma once

#include <vk/IContour2dData.h>

#include "UpdateListener.h"

#include <vector>

// Contours are held by reference, so an edit made elsewhere shows up here. Nothing stops a contour
// from being inserted twice; lookups then find the first of the two.
class C2dContourContainer : public vk::I2dContourContainer1, public qvl::ISerializable, public qvl::ObjectImpl {
public:
    // The source that the check lines of this class name.
    static constexpr const char* kCheckSource = "C2dContourContainer";
    C2dContourContainer() = default;
    ~C2dContourContainer();

    QVL_IMPLEMENT_OBJECT(C2dContourContainer)
    int QueryInterface(const char* id, void** out) override;

    int GetItem(int index, qvl::IObject** out) override;
    int GetCount() override { return static_cast<int>(m_entries.size()); }
    int Add(qvl::IObject* item) override { return InsertAt(GetCount(), item); }
    int RemoveLast() override;
    int InsertAt(int index, qvl::IObject* item) override;
    // Valid indexes run from 0 to GetCount() - 1.
    int RemoveAt(int index) override;
    int GetNotificationsEnabled(bool* out) override;
    int SetNotificationsEnabled(bool enabled) override;
    int InsertBefore(qvl::IObject* item, qvl::IObject* before) override;
    // Compares plain pointers, so pass the one GetItem returns; IndexOf and Contains also
    // recognise the object through another interface.
    int Remove(qvl::IObject* item) override;
    int Move(int from, int to) override;
    int MoveItem(qvl::IObject* item, int to) override;
    int MoveItemBefore(qvl::IObject* item, qvl::IObject* before) override;
    int IndexOf(qvl::IObject* item, int* out) override;
    int Clear() override;
    int NotifyItemUpdated(qvl::IObject* item) override;
    // Absence is a normal answer here, false with a success status, while IndexOf reports it as a
    // failure.
    int Contains(qvl::IObject* item, bool* out) override;
    // The generic collection's events are this container's.
    void SubscribeItemAdded(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override
    {
        ContourInsertedEvent(receiver, cookie, connect);
    }
    void SubscribeItemRemoved(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override
    {
        ContourRemovedEvent(receiver, cookie, connect);
    }
    // Tied to "Moved", so its receivers hear of Offset.
    void SubscribeItemMoved(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override
    {
        MovedEvent(receiver, cookie, connect);
    }
    void SubscribeUpdated(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) override
    {
        ContourUpdatedEvent(receiver, cookie, connect);
    }

    QVL_IMPLEMENT_EVENT(vk::I2dContourContainer, ContourInsertedEvent, "ContourInserted")
    QVL_IMPLEMENT_EVENT(vk::I2dContourContainer, ContourRemovedEvent, "ContourRemoved")
    QVL_IMPLEMENT_EVENT(vk::I2dContourContainer, ContourUpdatedEvent, "ContourUpdated")
    QVL_IMPLEMENT_EVENT(vk::I2dContourContainer1, MovedEvent, "Moved")
    int GetBoundingRect(vk::RectF* out) override;
    int Offset(const vk::PointF* delta) override;

    int GetFormatId(qvl::IString** out) override;
    int Serialize(qvl::ISerializer* serializer) override;
    int Deserialize(qvl::IDeserializer* source);

protected:
    // The four Fire methods are virtual, so a derived class can step in before an event goes out.
    // The list has already changed when the inserted and removed ones are called.
    virtual void FireContourInserted(vk::I2dContour* contour);
    virtual void FireContourRemoved(vk::I2dContour* contour);
    virtual void FireContourUpdated(vk::I2dContour* contour);
    virtual void FireMoved(qvl::IObject* argument);

private:
    // Each entry is one subscription of m_listener to its contour's
    // "Updated", made as it enters and dropped as it leaves.
    struct Entry {
        // Holding the contour keeps it alive for as long as its subscription, so Drop can reach
        // it.
        qvl::Ref<vk::I2dContour> contour;
    };
    // One listener serves all entries, so the sender is what tells which contour changed.
    void OnContourUpdated(qvl::IObject* sender);
    int Find(qvl::IObject* item) const;
    void Drop(Entry& entry);

    // Declared before m_entries and therefore destroyed after it.
    UpdateListener<C2dContourContainer> m_listener{this, &C2dContourContainer::OnContourUpdated};
    std::vector<Entry> m_entries;
    // Offset clears this for the length of its loop, so code that runs inside it sees
    // notifications off.
    bool m_notify = true;
};
