/*
 * Keeps contours in order and re-fires their "Updated" as "ContourUpdated". Adding calls end in
 * InsertAt and removing calls in RemoveAt, which keeps each entry paired with its subscription and
 * its event. Move only reorders entries, so it leaves subscriptions alone. The flag m_notify mutes
 * what arrives through the listener, and Offset uses it to replace many updates with one "Moved".
 */
#include "2dContourContainer.h"

#include "OutlineDataFactory.h"
#include "OutlineDeserializers.h"

#include <algorithm>

using namespace qvl;

C2dContourContainer::~C2dContourContainer()
{
    // Contours are shared and may outlive the list, so the listener is withdrawn from each. No
    // "ContourRemoved" is fired on this path.
    for (Entry& entry : m_entries)
        Drop(entry);
}

int C2dContourContainer::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<vk::I2dContourContainer1>(vk::I2dContourContainer::IID(), this),
                           QueryPart<vk::I2dContourContainer1>(vk::I2dContourContainer1::IID(), this),
                           QueryPart<vk::I2dContourContainer1>(ICollection::IID(), this),
                           QueryPart<ISerializable>(ISerializable::IID(), this),
                           QueryPart<vk::I2dContourContainer1>(IObject::IID(), this),
                           QueryPart<vk::I2dContourContainer1>(IObjectBase::IID(), this)});
}

void C2dContourContainer::Drop(Entry& entry)
{
    // The listener and the cookie 0 must match those InsertAt subscribed with.
    if (entry.contour)
        entry.contour->UpdatedEvent(&m_listener, 0, false);
}

void C2dContourContainer::FireContourInserted(vk::I2dContour* contour)
{
    m_events.Fire(vk::I2dContourContainer::IID(), "ContourInserted", static_cast<vk::I2dContourContainer*>(this),
                  contour);
}

void C2dContourContainer::FireContourRemoved(vk::I2dContour* contour)
{
    m_events.Fire(vk::I2dContourContainer::IID(), "ContourRemoved", static_cast<vk::I2dContourContainer*>(this),
                  contour);
}

void C2dContourContainer::FireContourUpdated(vk::I2dContour* contour)
{
    m_events.Fire(vk::I2dContourContainer::IID(), "ContourUpdated", static_cast<vk::I2dContourContainer*>(this),
                  contour);
}

// "Moved" tells of coordinates shifted by Offset, not of a new order made by Move.
void C2dContourContainer::FireMoved(IObject* argument)
{
    m_events.Fire(vk::I2dContourContainer1::IID(), "Moved", static_cast<vk::I2dContourContainer*>(this), argument);
}

void C2dContourContainer::OnContourUpdated(IObject* sender)
{
    // The flag is tested here alone, so insertions, removals and NotifyItemUpdated are reported
    // even while it is off.
    if (!m_notify)
        return;
    Ref<vk::I2dContour> contour = QueryRef<vk::I2dContour>(sender);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(contour, C2dContourContainer::kCheckSource, __LINE__);
    FireContourUpdated(contour.Get());
}

// Returns the first entry that is the same object, or -1. Callers read -1 differently:
// InsertBefore appends, IndexOf fails, and MoveItem lets Move's range check refuse it.
int C2dContourContainer::Find(IObject* item) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (SameObject(m_entries[i].contour.Get(), item))
            return static_cast<int>(i);
    return -1;
}

int C2dContourContainer::GetItem(int index, IObject** out)
{
    // The cast turns a negative index into a huge one, so a single comparison guards both ends.
    QVL_CHECK_PRECOND_AT(static_cast<unsigned>(index) < m_entries.size(), C2dContourContainer::kCheckSource, __LINE__);
    if (out == nullptr)
        return STATUS_NULL_POINTER;
    *out = Ref<IObject>(static_cast<IObject*>(m_entries[index].contour.Get())).Detach();
    return STATUS_OK;
}

int C2dContourContainer::RemoveLast() { return m_entries.empty() ? STATUS_OK : RemoveAt(GetCount() - 1); }

int C2dContourContainer::InsertAt(int index, IObject* item)
{
    Ref<vk::I2dContour> contour = QueryRef<vk::I2dContour>(item);
    QVL_RETURN_EPOINTER_IF_NULL_AT(contour, C2dContourContainer::kCheckSource, __LINE__);
    Entry entry{contour};
    contour->UpdatedEvent(&m_listener, 0, true);
    // An index past the end is clamped to the end, and so is a negative one: with three entries,
    // -1 becomes 4294967295 and then 3.
    const size_t at = std::min(static_cast<size_t>(static_cast<unsigned>(index)), m_entries.size());
    m_entries.insert(m_entries.begin() + at, std::move(entry));
    // Fired after the insertion, so a handler finds the contour in its place. The local reference
    // is used because the entry has been moved from.
    FireContourInserted(contour.Get());
    return STATUS_OK;
}

int C2dContourContainer::RemoveAt(int index)
{
    // An index out of range counts as nothing to remove and succeeds, whereas GetItem fails on it.
    if (static_cast<unsigned>(index) >= m_entries.size())
        return STATUS_OK;
    Entry entry = std::move(m_entries[index]);
    m_entries.erase(m_entries.begin() + index);
    // The subscription goes before the event, so a handler that edits the removed contour does not
    // trigger an update through this entry.
    Drop(entry);
    // The entry keeps the contour alive until the event is delivered.
    FireContourRemoved(entry.contour.Get());
    return STATUS_OK;
}

int C2dContourContainer::GetNotificationsEnabled(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, C2dContourContainer::kCheckSource, __LINE__);
    *out = m_notify;
    return STATUS_OK;
}

int C2dContourContainer::SetNotificationsEnabled(bool enabled)
{
    // Changes made while the flag was off are not reported later.
    m_notify = enabled;
    return STATUS_OK;
}

int C2dContourContainer::InsertBefore(IObject* item, IObject* before)
{
    const int at = Find(before);
    return InsertAt(at < 0 ? GetCount() : at, item);
}

int C2dContourContainer::Remove(IObject* item)
{
    if (item == nullptr)
        return STATUS_OK;
    // The very contour object stored, not any other face of it.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (static_cast<IObject*>(m_entries[i].contour.Get()) == item)
            return RemoveAt(static_cast<int>(i));
    return STATUS_OK;
}

// The target index counts after the entry has been taken out: in A, B, C, moving 0 to 2 leaves B,
// C, then puts A at 2, giving B, C, A.
int C2dContourContainer::Move(int from, int to)
{
    QVL_CHECK_PRECOND_AT(static_cast<unsigned>(from) < m_entries.size() && static_cast<unsigned>(to) < m_entries.size(),
                         C2dContourContainer::kCheckSource, __LINE__);
    Entry entry = std::move(m_entries[from]);
    m_entries.erase(m_entries.begin() + from);
    m_entries.insert(m_entries.begin() + to, std::move(entry));
    return STATUS_OK;
}

int C2dContourContainer::MoveItem(IObject* item, int to) { return Move(Find(item), to); }

int C2dContourContainer::MoveItemBefore(IObject* item, IObject* before)
{
    const int from = Find(item);
    const int at = Find(before);
    QVL_CHECK_PRECOND_AT(from >= 0, C2dContourContainer::kCheckSource, __LINE__);
    // Taking the item out shifts later entries down by one. In A, B, C, D, putting A before D
    // finds 0 and 3 and calls Move(0, 2), giving B, C, A, D; putting C before B needs no
    // correction and calls Move(2, 1). An unknown neighbour sends the item to the end.
    return Move(from, at < 0 ? GetCount() - 1 : (at > from ? at - 1 : at));
}

int C2dContourContainer::IndexOf(IObject* item, int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, C2dContourContainer::kCheckSource, __LINE__);
    *out = Find(item);
    // The caller's index is set to -1 on a miss, besides the failure status.
    return *out < 0 ? STATUS_FAIL : STATUS_OK;
}

int C2dContourContainer::Clear()
{
    // Going through RemoveLast gives each contour its own "ContourRemoved", from the last to the
    // first.
    while (!m_entries.empty())
        RemoveLast();
    return STATUS_OK;
}

int C2dContourContainer::NotifyItemUpdated(IObject* item)
{
    Ref<vk::I2dContour> contour = QueryRef<vk::I2dContour>(item);
    QVL_RETURN_EPOINTER_IF_NULL_AT(contour, C2dContourContainer::kCheckSource, __LINE__);
    // Calls the event directly, so m_notify does not hold it back.
    FireContourUpdated(contour.Get());
    return STATUS_OK;
}

int C2dContourContainer::Contains(IObject* item, bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, C2dContourContainer::kCheckSource, __LINE__);
    *out = Find(item) >= 0;
    return STATUS_OK;
}

int C2dContourContainer::GetBoundingRect(vk::RectF* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, C2dContourContainer::kCheckSource, __LINE__);
    QVL_RETURN_FAIL_IF_AT(m_entries.empty(), C2dContourContainer::kCheckSource, __LINE__);
    // Marks whether a rectangle has been taken yet. Without it the zero start values would stretch
    // the union to the origin.
    bool any = false;
    float left = 0, top = 0, right = 0, bottom = 0;
    for (Entry& entry : m_entries) {
        vk::RectF r;
        // A contour that has no rectangle, such as one without points, is skipped and does not
        // fail the whole list.
        if (entry.contour->GetBoundingRect(&r) < 0)
            continue;
        // Edges are joined, not sizes: {10, 10, 5, 5} and {20, 0, 5, 5} give left 10, top 0, right
        // 25, bottom 15, and so {10, 0, 15, 15}.
        left = any ? std::min(left, r.x) : r.x;
        top = any ? std::min(top, r.y) : r.y;
        right = any ? std::max(right, r.x + r.width) : r.x + r.width;
        bottom = any ? std::max(bottom, r.y + r.height) : r.y + r.height;
        any = true;
    }
    QVL_RETURN_FAIL_IF_AT(!any, C2dContourContainer::kCheckSource, __LINE__);
    *out = vk::RectF{left, top, right - left, bottom - top};
    return STATUS_OK;
}

int C2dContourContainer::Offset(const vk::PointF* delta)
{
    if (m_entries.empty())
        return STATUS_OK;
    // Each contour fires its own update while it shifts; these are muted in favour of one "Moved".
    // The former value is put back, not true, because the caller may have switched notifications
    // off.
    const bool saved = m_notify;
    m_notify = false;
    bool moved = false;
    for (Entry& entry : m_entries) {
        Ref<vk::I2dContour1> contour = QueryRef<vk::I2dContour1>(entry.contour.Get());
        if (!contour)
            continue;
        const int result = contour->Offset(delta);
        if (result < 0) {
            // Restored before the next line returns, or the container would stay mute after a
            // failure.
            m_notify = saved;
            QVL_FORWARD_FAILURE_AT(result, C2dContourContainer::kCheckSource, __LINE__);
        }
        moved = true;
    }
    m_notify = saved;
    // Contours without the newer interface are passed over, and if none could be shifted there is
    // nothing to report.
    if (moved)
        FireMoved(nullptr);
    return STATUS_OK;
}

int C2dContourContainer::GetFormatId(IString** out)
{
    return C2dContourContainerFactory::NewFormatId(vk::outline::kContainerFormat, out);
}

int C2dContourContainer::Serialize(ISerializer* serializer)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(serializer, C2dContourContainer::kCheckSource, __LINE__);
    // The entries are written as one generic collection under "contours", the form that
    // Deserialize reads back. The snapshot gathers the contours themselves in list order.
    Ref<ICollectionFactory> collections = COutlineDataFactory::GetImport<ICollectionFactory>("CollectionFactory");
    Ref<ICollection> snapshot;
    if (collections)
        collections->CreateCollection(snapshot.OutParam());
    QVL_RETURN_EPOINTER_IF_NULL_AT(snapshot, C2dContourContainer::kCheckSource, __LINE__);
    for (Entry& entry : m_entries)
        snapshot->Add(entry.contour.Get());
    return serializer->WriteObject("contours", snapshot.Get());
}

int C2dContourContainer::Deserialize(IDeserializer* source)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(source, C2dContourContainer::kCheckSource, __LINE__);
    Ref<IObject> object;
    // The writer always writes the member; a file without it is no markup.
    QVL_FORWARD_FAILURE_AT(source->ReadObject("contours", object.OutParam()), C2dContourContainer::kCheckSource,
                           __LINE__);
    Ref<ICollection> contours = QueryRef<ICollection>(object.Get());
    QVL_RETURN_EPOINTER_IF_NULL_AT(contours, C2dContourContainer::kCheckSource, __LINE__);
    const int count = contours->GetCount();
    for (int i = 0; i < count; ++i) {
        Ref<IObject> item;
        contours->GetItem(i, item.OutParam());
        // Add subscribes to each contour and fires "ContourInserted", just as for one added by
        // hand. Contours go behind those already in the list.
        QVL_FORWARD_FAILURE_AT(Add(item.Get()), C2dContourContainer::kCheckSource, __LINE__);
    }
    return STATUS_OK;
}
