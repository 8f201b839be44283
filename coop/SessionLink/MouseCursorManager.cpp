/*
 * Keeps the latest mouse move of each user and reports which slots have gained their first cursor
 * or lost their last one. Update replaces the user's stored position, compares the occupied slots
 * before and after, and fires CursorsChangedInSlot for each difference. GetCursorsInSlot answers
 * with a CMouseList of cloned moves, so readers do not receive the stored objects. The positions
 * are guarded by one recursive lock, which Update still holds while it calls RemoveUser and fires
 * events.
 */
#include "MouseCursorManager.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

using namespace qvl;

namespace coop {

int CMouseMove::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<ICoopMouseMove>(ICoopMouseMove::IID(), this), QueryPart<ICoopMouseMove>(ICloneable::IID(), this),
         QueryPart<ICoopMouseMove>(IObject::IID(), this), QueryPart<ICoopMouseMove>(IObjectBase::IID(), this)});
}

int CMouseMove::Clone(IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = Ref<IObject>(static_cast<ICoopMouseMove*>(new CMouseMove(m_x, m_y, m_userId, m_roomId, m_slotId))).Detach();
    return 0;
}

int CMouseMove::GetUserId(IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    StoreString(m_userId, out);
    return 0;
}

int CMouseMove::GetRoomId(IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    StoreString(m_roomId, out);
    return 0;
}

int CMouseMove::GetSlotId(IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    StoreString(m_slotId, out);
    return 0;
}

int CMouseList::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<ICoopMouseList>(ICoopMouseList::IID(), this), QueryPart<ICoopMouseList>(IObjectBase::IID(), this)});
}

int CMouseList::GetCount()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return static_cast<int>(m_moves.size());
}

int CMouseList::GetAt(unsigned index, ICoopMouseMove** out)
{
    // The lock covers both the range check and the access, so an Add on another thread cannot move
    // the vector's storage in between.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (index >= m_moves.size())
        return -1;
    // With a null out the call only tells whether the index exists. Otherwise a new Ref is
    // detached, so the list keeps its own reference beside the caller's.
    if (out != nullptr)
        *out = Ref<ICoopMouseMove>(m_moves[index]).Detach();
    return 0;
}

int CMouseList::Add(ICoopMouseMove* move)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_moves.emplace_back(move);
    return 0;
}

int CMouseCursorManager::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<IMouseCursorManager>(IMouseCursorManager::IID(), this),
                           QueryPart<IMouseCursorManager>(IObject::IID(), this),
                           QueryPart<IMouseCursorManager>(IObjectBase::IID(), this)});
}

namespace {

// A slot is named by its room and its id: two rooms may both have a "tab".
using SlotKey = std::pair<std::string, std::string>;

// Collects the slots that hold at least one cursor; a move without a slot id occupies none. The
// set drops duplicates and keeps the sorted order that set_symmetric_difference requires.
template <class Position>
std::set<SlotKey> OccupiedSlots(const std::vector<Position>& positions)
{
    std::set<SlotKey> slots;
    for (const Position& position : positions)
        if (!position.slotId.empty())
            slots.emplace(position.roomId, position.slotId);
    return slots;
}

}  // namespace

// If the only cursor in slot "tab" of room "a" moves to "tab" of room "b", both slots are
// reported. If another user stays behind in "a", only "b" is. A move inside one slot changes
// neither set and fires nothing.
int CMouseCursorManager::Update(ICoopMouseMove* move)
{
    if (move == nullptr)
        return -4;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Ref<IString> userId, roomId, slotId;
    move->GetUserId(userId.OutParam());
    move->GetRoomId(roomId.OutParam());
    move->GetSlotId(slotId.OutParam());
    // The move itself is kept, not a copy of it.
    Position position{Ref<ICoopMouseMove>(move), TextOf(userId.Get()), TextOf(roomId.Get()), TextOf(slotId.Get())};
    const std::set<SlotKey> before = OccupiedSlots(m_positions);
    // Removing first keeps one position per user, even across rooms. RemoveUser takes m_lock
    // again, which works only because the mutex is recursive.
    RemoveUser(position.userId.c_str());
    m_positions.push_back(std::move(position));
    const std::set<SlotKey> after = OccupiedSlots(m_positions);
    std::vector<SlotKey> changed;
    std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(),
                                  std::back_inserter(changed));
    // The loop runs over a local list, so a handler that calls back into the manager on this
    // thread can change m_positions without disturbing it.
    for (const SlotKey& slot : changed) {
        // The argument carries only the room and slot ids; a listener asks GetCursorsInSlot for
        // the cursors themselves.
        Ref<CMouseMove> argument(new CMouseMove(slot.first, slot.second));
        FireCursorsChangedInSlot(argument.Get());
    }
    return 0;
}

// Fires no event, unlike Update, and returns 0 even if the user had no position.
int CMouseCursorManager::RemoveUser(const char* userId)
{
    QVL_RETURN_FAIL_IF_NULL(userId);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_positions.erase(
        std::remove_if(m_positions.begin(), m_positions.end(), [&](const Position& p) { return p.userId == userId; }),
        m_positions.end());
    return 0;
}

// Both ids must match: a user whose latest move is in another room keeps that position.
int CMouseCursorManager::Remove(const char* userId, const char* roomId)
{
    QVL_CHECK_PRECOND(userId != nullptr && roomId != nullptr);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_positions.erase(std::remove_if(m_positions.begin(), m_positions.end(),
                                     [&](const Position& p) { return p.userId == userId && p.roomId == roomId; }),
                      m_positions.end());
    return 0;
}

int CMouseCursorManager::GetCursorsInSlot(const char* roomId, const char* slotId, ICoopMouseList** out)
{
    QVL_CHECK_PRECOND(roomId != nullptr && slotId != nullptr && out != nullptr);
    Ref<CMouseList> list(new CMouseList());
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (const Position& position : m_positions) {
        if (position.roomId != roomId || position.slotId != slotId)
            continue;
        Ref<IObject> copy;
        position.move->Clone(copy.OutParam());
        Ref<ICoopMouseMove> typed = QueryRef<ICoopMouseMove>(copy.Get());
        // A clone that does not offer ICoopMouseMove is reported and left out; the remaining
        // cursors are still returned. With no match at all the caller gets an empty list, not
        // null.
        if (!typed) {
            QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF_NULL", __FILE__, __LINE__);
            continue;
        }
        list->Add(typed.Get());
    }
    *out = Ref<ICoopMouseList>(list.Get()).Detach();
    return 0;
}

void CMouseCursorManager::FireCursorsChangedInSlot(ICoopMouseMove* argument)
{
    m_events.Fire(IMouseCursorManager::IID(), "CursorsChangedInSlot", static_cast<IMouseCursorManager*>(this),
                  argument);
}

}  // namespace coop
