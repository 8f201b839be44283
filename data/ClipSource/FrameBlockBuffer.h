// The decoded frames of one movie around the play position: a forward block
// (ascending, the frames ahead in forward play) and a backward block
// (descending). Blocks read ahead are merged into the block of their
// direction; frames that scroll out of its front move, reversed, into the
// other block, so that turning round finds the frames just played.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IImage.h>

#include <QReadWriteLock>

#include <atomic>
#include <cstdint>
#include <vector>

class FrameBlockBuffer {
public:
    enum Mode { ModeNone = 0, ModeForward = 1, ModeBackward = 2 };

    FrameBlockBuffer(double fps, uint64_t blockSize, uint64_t lastFrameIndex);

    void SetMode(int mode);
    void SetFpsAndBlockSize(double fps, uint64_t blockSize);
    void Clear();
    bool Lookup(int64_t index, qvl::IConstImage** out);
    bool GetCursorImage(qvl::IConstImage** out);
    bool GetPrefetchRequest(uint64_t frameCount, uint64_t* start, uint64_t* count);
    void StoreBlock(const std::vector<int32_t>& indices, qvl::ICollection* images, int direction, bool init);
    // Read without the lock by the one thread that also stores.
    int GetState() const { return m_state.load(); }

    // For inspection by tests: the frame indices of a block, -1 for an empty slot.
    std::vector<int64_t> Indices(int direction);
    int GetMode();
    // Slots before the cursor in the mode's block; -1 when the cursor is elsewhere.
    int64_t GetCursorPosition();

    static uint64_t ForwardPrefetchSize(int64_t consumed, double fps, uint64_t blockSize);
    static uint64_t BackwardPrefetchSize(int64_t consumed, double fps, uint64_t blockSize);

private:
    struct Slot {
        int64_t index = -1;
        qvl::Ref<qvl::IConstImage> image;
    };
    using Block = std::vector<Slot>;

    Block& BlockOf(int direction) { return direction == ModeBackward ? m_backward : m_forward; }
    Block& OtherOf(int direction) { return direction == ModeBackward ? m_forward : m_backward; }
    int64_t CursorPositionIn(int direction) const;
    void Merge(const std::vector<int32_t>& indices, const std::vector<qvl::Ref<qvl::IConstImage>>& images,
               int direction);
    void Fill(Block& block, int64_t from, const std::vector<int32_t>& indices,
              const std::vector<qvl::Ref<qvl::IConstImage>>& images, int direction);
    void Scroll(Block& primary, Block& secondary, size_t by);
    void ComputeState();

    QReadWriteLock m_lock;
    std::atomic<int> m_state{0};
    int m_mode = ModeNone;
    double m_fps;
    uint64_t m_blockSize;
    uint64_t m_lastFrameIndex;
    Block m_backward;
    Block m_forward;
    // The cursor: a slot of one block, or that block's end.
    bool m_cursorInForward = true;
    size_t m_cursor = 0;
    bool m_hitInOther = false;
};
