// Intrusive doubly linked list: items carry their own links and an integer
// key; the list remembers a current item, and a half-range flag limits
// traversal and counting to the items up to the middle one. The list owns
// its items; removed items pass to the caller. No lock: the owner guards it.
#pragma once

#include <functional>

class KelpItem {
public:
    virtual ~KelpItem() = default;

    KelpItem* m_pPrev;
    KelpItem* m_pNext;
    int m_nKey;
};

class KelpListModified : public KelpItem {
public:
    KelpListModified();
    ~KelpListModified() override;
    KelpListModified(const KelpListModified&) = delete;
    KelpListModified& operator=(const KelpListModified&) = delete;

    int getCount() const;
    void setHalf(bool half) { m_bHalf = half; }
    void computeMiddle();
    KelpItem* getCurrent() const { return m_pCurrent; }
    void setCurrent(KelpItem* item) { m_pCurrent = item; }
    KelpItem* getFirst() const { return m_pFirst; }
    KelpItem* getLast() const { return m_pLast; }
    KelpItem* getMiddle() const { return m_pMiddle; }
    void goFirst() { m_pCurrent = m_pFirst; }
    KelpItem* goNext();
    KelpItem* goPrev();
    void goNextCyclic();
    void goPrevCyclic();
    bool goToKey(int key);
    bool contains(const KelpItem* item) const;

    void addFirst(KelpItem* item);
    void addLast(KelpItem* item);
    void insertBefore(KelpItem* item);
    void insertAfter(KelpItem* item);
    KelpItem* removeFirst();
    KelpItem* removeLast();
    KelpItem* removeCurrent();
    void deleteAll();

    void moveCurrentToFront(KelpListModified& other);
    void moveCurrentBefore(KelpListModified& other);
    void moveCurrentAfter(KelpListModified& other);
    void moveCurrentToEnd(KelpListModified& other);
    void moveAllToFront(KelpListModified& other);
    void moveAllToEnd(KelpListModified& other);
    void moveAllBefore(KelpListModified& other);
    void moveAllAfter(KelpListModified& other);
    void moveFirstNToFront(int n, KelpListModified& other);
    void moveLastNToEnd(int n, KelpListModified& other);
    void swapWith(KelpListModified& other);
    void swapCurrents(KelpListModified& other);

    void reverse();
    void rotateCurrentToFirst();
    void rotateCurrentToLast();
    void swapCurrentWithFirst();
    void swapCurrentWithLast();
    void swapFirstWithLast();
    void setAllKeys(int key);
    void sortAscending();
    void sortDescending();
    void sort(bool (*less)(const KelpItem*, const KelpItem*));
    void sort(const std::function<bool(const KelpItem*, const KelpItem*)>& less);
    const char* checkConsistency() const;

    bool m_bHalf;
    KelpItem* m_pCurrent;
    KelpItem* m_pFirst;
    KelpItem* m_pMiddle;
    KelpItem* m_pLast;
    int m_nListSize;

private:
    KelpItem* EndItem() const { return m_bHalf ? m_pMiddle : m_pLast; }
    // Unlinks an item of this list; the current item follows as removeCurrent says.
    KelpItem* Unlink(KelpItem* item);
    // Links a chain first..last of n items in after `after` (null: at the front).
    void LinkChainAfter(KelpItem* after, KelpItem* first, KelpItem* last, int n);
    void SwapPositions(KelpItem* a, KelpItem* b);
    void Reset();
};
