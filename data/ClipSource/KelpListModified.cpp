#include "KelpListModified.h"

#include <utility>

KelpListModified::KelpListModified()
    : m_bHalf(false), m_pCurrent(nullptr), m_pFirst(nullptr), m_pMiddle(nullptr), m_pLast(nullptr), m_nListSize(0)
{
    m_pPrev = nullptr;
    m_pNext = nullptr;
    m_nKey = 0;
}

KelpListModified::~KelpListModified() { deleteAll(); }

void KelpListModified::Reset()
{
    m_pCurrent = m_pFirst = m_pMiddle = m_pLast = nullptr;
    m_nListSize = 0;
}

int KelpListModified::getCount() const { return m_bHalf ? m_nListSize / 2 + 1 : m_nListSize; }

void KelpListModified::computeMiddle()
{
    KelpItem* item = m_pFirst;
    for (int i = 0; item != nullptr && i < m_nListSize / 2; ++i)
        item = item->m_pNext;
    m_pMiddle = item;
}

KelpItem* KelpListModified::goNext()
{
    if (m_pCurrent == nullptr || m_pCurrent == EndItem() || m_pCurrent->m_pNext == nullptr)
        return nullptr;
    m_pCurrent = m_pCurrent->m_pNext;
    return m_pCurrent;
}

KelpItem* KelpListModified::goPrev()
{
    if (m_pCurrent == nullptr || m_pCurrent == m_pFirst)
        return nullptr;
    m_pCurrent = m_pCurrent->m_pPrev;
    return m_pCurrent;
}

void KelpListModified::goNextCyclic()
{
    if (m_pCurrent == nullptr)
        return;
    if (m_pCurrent == EndItem() || m_pCurrent->m_pNext == nullptr)
        m_pCurrent = m_pFirst;
    else
        m_pCurrent = m_pCurrent->m_pNext;
}

void KelpListModified::goPrevCyclic()
{
    if (m_pCurrent == nullptr)
        return;
    if (m_pCurrent == m_pFirst)
        m_pCurrent = EndItem() != nullptr ? EndItem() : m_pLast;
    else
        m_pCurrent = m_pCurrent->m_pPrev;
}

bool KelpListModified::goToKey(int key)
{
    if (key < 0 || key >= getCount())
        return false;
    for (KelpItem* item = m_pFirst; item != nullptr; item = item->m_pNext) {
        if (item->m_nKey == key) {
            m_pCurrent = item;
            break;
        }
    }
    return true;
}

bool KelpListModified::contains(const KelpItem* item) const
{
    for (const KelpItem* p = m_pFirst; p != nullptr; p = p->m_pNext)
        if (p == item)
            return true;
    return false;
}

void KelpListModified::LinkChainAfter(KelpItem* after, KelpItem* first, KelpItem* last, int n)
{
    KelpItem* next = after != nullptr ? after->m_pNext : m_pFirst;
    first->m_pPrev = after;
    last->m_pNext = next;
    if (after != nullptr)
        after->m_pNext = first;
    else
        m_pFirst = first;
    if (next != nullptr)
        next->m_pPrev = last;
    else
        m_pLast = last;
    m_nListSize += n;
}

void KelpListModified::addFirst(KelpItem* item)
{
    if (item == nullptr)
        return;
    const bool empty = m_nListSize == 0;
    LinkChainAfter(nullptr, item, item, 1);
    if (empty)
        m_pCurrent = item;
}

void KelpListModified::addLast(KelpItem* item)
{
    if (item == nullptr)
        return;
    const bool empty = m_nListSize == 0;
    LinkChainAfter(m_pLast, item, item, 1);
    if (empty)
        m_pCurrent = item;
}

void KelpListModified::insertBefore(KelpItem* item)
{
    if (item == nullptr)
        return;
    LinkChainAfter(m_pCurrent != nullptr ? m_pCurrent->m_pPrev : nullptr, item, item, 1);
    m_pCurrent = item;
}

void KelpListModified::insertAfter(KelpItem* item)
{
    if (item == nullptr)
        return;
    LinkChainAfter(m_pCurrent != nullptr ? m_pCurrent : m_pLast, item, item, 1);
    m_pCurrent = item;
}

KelpItem* KelpListModified::Unlink(KelpItem* item)
{
    if (item == nullptr)
        return nullptr;
    KelpItem* prev = item->m_pPrev;
    KelpItem* next = item->m_pNext;
    if (prev != nullptr)
        prev->m_pNext = next;
    else
        m_pFirst = next;
    if (next != nullptr)
        next->m_pPrev = prev;
    else
        m_pLast = prev;
    if (m_pCurrent == item)
        m_pCurrent = next != nullptr ? next : prev;
    if (m_pMiddle == item)
        m_pMiddle = nullptr;
    item->m_pPrev = item->m_pNext = nullptr;
    --m_nListSize;
    return item;
}

KelpItem* KelpListModified::removeFirst() { return Unlink(m_pFirst); }

KelpItem* KelpListModified::removeLast() { return Unlink(m_pLast); }

KelpItem* KelpListModified::removeCurrent() { return Unlink(m_pCurrent); }

void KelpListModified::deleteAll()
{
    KelpItem* item = m_pFirst;
    while (item != nullptr) {
        KelpItem* next = item->m_pNext;
        delete item;
        item = next;
    }
    Reset();
}

void KelpListModified::moveCurrentToFront(KelpListModified& other)
{
    if (&other == this || m_nListSize == 0)
        return;
    other.addFirst(removeCurrent());
}

void KelpListModified::moveCurrentBefore(KelpListModified& other)
{
    if (&other == this || m_nListSize == 0)
        return;
    other.insertBefore(removeCurrent());
}

void KelpListModified::moveCurrentAfter(KelpListModified& other)
{
    if (&other == this || m_nListSize == 0)
        return;
    other.insertAfter(removeCurrent());
}

void KelpListModified::moveCurrentToEnd(KelpListModified& other)
{
    if (&other == this || m_nListSize == 0)
        return;
    other.addLast(removeCurrent());
}

void KelpListModified::moveAllToFront(KelpListModified& other)
{
    if (&other == this || m_nListSize == 0)
        return;
    if (other.m_nListSize == 0)
        other.m_pCurrent = m_pCurrent;
    other.LinkChainAfter(nullptr, m_pFirst, m_pLast, m_nListSize);
    Reset();
}

void KelpListModified::moveAllToEnd(KelpListModified& other)
{
    if (&other == this || m_nListSize == 0)
        return;
    if (other.m_nListSize == 0)
        other.m_pCurrent = m_pCurrent;
    other.LinkChainAfter(other.m_pLast, m_pFirst, m_pLast, m_nListSize);
    Reset();
}

void KelpListModified::moveAllBefore(KelpListModified& other)
{
    if (&other == this || m_nListSize == 0)
        return;
    other.LinkChainAfter(other.m_pCurrent != nullptr ? other.m_pCurrent->m_pPrev : nullptr, m_pFirst, m_pLast,
                         m_nListSize);
    other.m_pCurrent = m_pCurrent;
    Reset();
}

void KelpListModified::moveAllAfter(KelpListModified& other)
{
    if (&other == this || m_nListSize == 0)
        return;
    other.LinkChainAfter(other.m_pCurrent != nullptr ? other.m_pCurrent : other.m_pLast, m_pFirst, m_pLast,
                         m_nListSize);
    other.m_pCurrent = m_pCurrent;
    Reset();
}

void KelpListModified::moveFirstNToFront(int n, KelpListModified& other)
{
    if (&other == this || m_nListSize == 0 || n <= 0)
        return;
    if (n >= m_nListSize) {
        moveAllToFront(other);
        return;
    }
    KelpItem* last = m_pFirst;
    for (int i = 1; i < n; ++i)
        last = last->m_pNext;
    KelpItem* first = m_pFirst;
    m_pFirst = last->m_pNext;
    m_pFirst->m_pPrev = nullptr;
    m_nListSize -= n;
    m_pCurrent = m_pFirst;
    m_pMiddle = nullptr;
    if (other.m_nListSize == 0)
        other.m_pCurrent = first;
    other.LinkChainAfter(nullptr, first, last, n);
}

void KelpListModified::moveLastNToEnd(int n, KelpListModified& other)
{
    if (&other == this || m_nListSize == 0 || n <= 0)
        return;
    if (n >= m_nListSize) {
        moveAllToEnd(other);
        return;
    }
    KelpItem* first = m_pLast;
    for (int i = 1; i < n; ++i)
        first = first->m_pPrev;
    KelpItem* last = m_pLast;
    m_pLast = first->m_pPrev;
    m_pLast->m_pNext = nullptr;
    m_nListSize -= n;
    m_pCurrent = m_pLast;
    m_pMiddle = nullptr;
    if (other.m_nListSize == 0)
        other.m_pCurrent = first;
    other.LinkChainAfter(other.m_pLast, first, last, n);
}

void KelpListModified::swapWith(KelpListModified& other)
{
    std::swap(m_pCurrent, other.m_pCurrent);
    std::swap(m_pFirst, other.m_pFirst);
    std::swap(m_pLast, other.m_pLast);
    std::swap(m_nListSize, other.m_nListSize);
}

void KelpListModified::swapCurrents(KelpListModified& other)
{
    if (&other == this || m_pCurrent == nullptr || other.m_pCurrent == nullptr)
        return;
    KelpItem* mine = m_pCurrent;
    KelpItem* theirs = other.m_pCurrent;
    KelpItem* myPrev = mine->m_pPrev;
    KelpItem* theirPrev = theirs->m_pPrev;
    // Take each out, then put the other one in its place.
    Unlink(mine);
    other.Unlink(theirs);
    LinkChainAfter(myPrev, theirs, theirs, 1);
    other.LinkChainAfter(theirPrev, mine, mine, 1);
    m_pCurrent = theirs;
    other.m_pCurrent = mine;
}

void KelpListModified::reverse()
{
    for (KelpItem* item = m_pFirst; item != nullptr; item = item->m_pPrev)
        std::swap(item->m_pPrev, item->m_pNext);
    std::swap(m_pFirst, m_pLast);
}

void KelpListModified::rotateCurrentToFirst()
{
    if (m_pCurrent == nullptr || m_pCurrent == m_pFirst)
        return;
    m_pLast->m_pNext = m_pFirst;
    m_pFirst->m_pPrev = m_pLast;
    m_pFirst = m_pCurrent;
    m_pLast = m_pCurrent->m_pPrev;
    m_pLast->m_pNext = nullptr;
    m_pFirst->m_pPrev = nullptr;
}

void KelpListModified::rotateCurrentToLast()
{
    if (m_pCurrent == nullptr || m_pCurrent == m_pLast)
        return;
    m_pLast->m_pNext = m_pFirst;
    m_pFirst->m_pPrev = m_pLast;
    m_pLast = m_pCurrent;
    m_pFirst = m_pCurrent->m_pNext;
    m_pLast->m_pNext = nullptr;
    m_pFirst->m_pPrev = nullptr;
}

void KelpListModified::SwapPositions(KelpItem* a, KelpItem* b)
{
    if (a == nullptr || b == nullptr || a == b)
        return;
    KelpItem* current = m_pCurrent;
    const bool currentWasA = current == a;
    const bool currentWasB = current == b;
    if (b->m_pNext == a)
        std::swap(a, b);
    KelpItem* aPrev = a->m_pPrev;
    KelpItem* bPrev = b->m_pPrev;
    m_pCurrent = nullptr;
    Unlink(a);
    if (bPrev == a) {
        // Adjacent: a directly before b; a goes after b.
        LinkChainAfter(b, a, a, 1);
    } else {
        Unlink(b);
        LinkChainAfter(aPrev, b, b, 1);
        LinkChainAfter(bPrev, a, a, 1);
    }
    // The current pointer names the position: the item that moved there.
    m_pCurrent = currentWasA ? b : (currentWasB ? a : current);
}

void KelpListModified::swapCurrentWithFirst() { SwapPositions(m_pCurrent, m_pFirst); }

void KelpListModified::swapCurrentWithLast() { SwapPositions(m_pCurrent, m_pLast); }

void KelpListModified::swapFirstWithLast() { SwapPositions(m_pFirst, m_pLast); }

void KelpListModified::setAllKeys(int key)
{
    for (KelpItem* item = m_pFirst; item != nullptr; item = item->m_pNext)
        item->m_nKey = key;
}

void KelpListModified::sort(const std::function<bool(const KelpItem*, const KelpItem*)>& less)
{
    if (m_nListSize < 2)
        return;
    KelpListModified half;
    moveFirstNToFront(m_nListSize / 2, half);
    half.sort(less);
    sort(less);
    // Merge: take from the front of whichever list holds the smaller key.
    KelpListModified merged;
    while (half.m_nListSize > 0 || m_nListSize > 0) {
        KelpListModified* from;
        if (half.m_nListSize == 0)
            from = this;
        else if (m_nListSize == 0)
            from = &half;
        else
            from = less(m_pFirst, half.m_pFirst) ? this : &half;
        merged.addLast(from->removeFirst());
    }
    merged.moveAllToEnd(*this);
    m_pCurrent = m_pFirst;
}

void KelpListModified::sort(bool (*less)(const KelpItem*, const KelpItem*))
{
    sort(std::function<bool(const KelpItem*, const KelpItem*)>(less));
}

void KelpListModified::sortAscending()
{
    sort(+[](const KelpItem* a, const KelpItem* b) { return a->m_nKey < b->m_nKey; });
}

void KelpListModified::sortDescending()
{
    sort(+[](const KelpItem* a, const KelpItem* b) { return a->m_nKey > b->m_nKey; });
}

const char* KelpListModified::checkConsistency() const
{
    if (m_nListSize < 0)
        return "m_nListSize < 0";
    if (m_nListSize == 0) {
        if (m_pFirst != nullptr)
            return "m_nListSize == 0 && m_pFirst != NULL";
        if (m_pCurrent != nullptr)
            return "m_nListSize == 0 && m_pCurrent != NULL";
        if (m_pLast != nullptr)
            return "m_nListSize == 0 && m_pLast != NULL";
        return nullptr;
    }
    if (m_pFirst == nullptr)
        return "m_nListSize > 0 && m_pFirst == NULL";
    if (m_pCurrent == nullptr)
        return "m_nListSize > 0 && m_pCurrent == NULL";
    if (m_pLast == nullptr)
        return "m_nListSize > 0 && m_pLast == NULL";
    if (m_pFirst->m_pPrev != nullptr)
        return "m_pFirst->m_pPrev != NULL";
    if (m_pLast->m_pNext != nullptr)
        return "m_pLast->m_pNext != NULL";
    if (m_nListSize == 1) {
        if (m_pFirst != m_pCurrent)
            return "m_nListSize == 1 && m_pFirst != m_pCurrent";
        if (m_pCurrent != m_pLast)
            return "m_nListSize == 1 && m_pCurrent != m_pLast";
        if (m_pLast != m_pFirst)
            return "m_nListSize == 1 && m_pLast != m_pFirst";
        return nullptr;
    }
    if (m_pFirst->m_pNext == nullptr)
        return "m_nListSize > 1 && m_pFirst->m_pNext == NULL";
    if (m_pLast->m_pPrev == nullptr)
        return "m_nListSize > 1 && m_pLast->m_pPrev == NULL";
    if (m_pFirst == m_pLast)
        return "m_nListSize > 1 && m_pFirst == m_pLast";
    if (m_nListSize == 2) {
        if (m_pFirst != m_pCurrent && m_pCurrent != m_pLast)
            return "m_nListSize == 2 && m_pFirst != m_pCurrent && m_pCurrent != m_pLast";
        if (m_pFirst->m_pNext != m_pLast)
            return "m_nListSize == 2 && m_pFirst->m_pNext != m_pLast";
        if (m_pLast->m_pPrev != m_pFirst)
            return "m_nListSize == 2 && m_pLast->m_pPrev != m_pFirst";
        return nullptr;
    }
    const KelpItem* pItem = m_pFirst;
    int i = 1;
    for (; i < m_nListSize; ++i) {
        if (pItem == m_pLast && i < m_nListSize)
            return "pItem == m_pLast && i < m_nListSize";
        if (pItem->m_pNext == nullptr && pItem != m_pLast)
            return "pItem->m_pNext == NULL && p != m_pLast";
        if (pItem->m_pNext == m_pFirst)
            return "pItem->m_pNext == m_pFirst";
        if (pItem->m_pNext->m_pPrev != pItem)
            return "pItem->m_pNext->m_pPrev != pItem";
        pItem = pItem->m_pNext;
    }
    if (pItem != m_pLast && i == m_nListSize)
        return "pItem != m_pLast && i == m_nListSize";
    return nullptr;
}
