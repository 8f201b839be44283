#include "FrameBlockBuffer.h"

#include <algorithm>

FrameBlockBuffer::FrameBlockBuffer(double fps, uint64_t blockSize, uint64_t lastFrameIndex)
    : m_fps(fps), m_blockSize(blockSize), m_lastFrameIndex(lastFrameIndex)
{
    m_backward.reserve(blockSize);
    m_forward.reserve(blockSize);
}

void FrameBlockBuffer::SetMode(int mode)
{
    QWriteLocker guard(&m_lock);
    m_mode = mode;
}

void FrameBlockBuffer::SetFpsAndBlockSize(double fps, uint64_t blockSize)
{
    QWriteLocker guard(&m_lock);
    m_fps = fps;
    m_blockSize = blockSize;
}

void FrameBlockBuffer::Clear()
{
    QWriteLocker guard(&m_lock);
    m_backward.clear();
    m_forward.clear();
    m_state = 0;
    if (m_mode != ModeNone) {
        m_cursorInForward = m_mode == ModeForward;
        m_cursor = 0;
    }
}

int64_t FrameBlockBuffer::CursorPositionIn(int direction) const
{
    const bool forwardBlock = direction != ModeBackward;
    return m_cursorInForward == forwardBlock ? static_cast<int64_t>(m_cursor) : -1;
}

bool FrameBlockBuffer::Lookup(int64_t index, qvl::IConstImage** out)
{
    QWriteLocker guard(&m_lock);
    m_hitInOther = false;
    if (m_mode == ModeNone)
        return false;
    Block& own = BlockOf(m_mode);
    m_cursorInForward = m_mode == ModeForward;
    m_cursor = own.size();
    if (out == nullptr)
        return false;
    for (size_t i = 0; i < own.size(); ++i) {
        if (own[i].index == index) {
            m_cursor = i;
            qvl::Ref<qvl::IConstImage> image = own[i].image;
            *out = image.Detach();
            return true;
        }
    }
    for (const Slot& slot : OtherOf(m_mode)) {
        if (slot.index == index) {
            qvl::Ref<qvl::IConstImage> image = slot.image;
            *out = image.Detach();
            m_hitInOther = true;
            return true;
        }
    }
    return false;
}

bool FrameBlockBuffer::GetCursorImage(qvl::IConstImage** out)
{
    QReadLocker guard(&m_lock);
    if (out == nullptr)
        return false;
    const Block& block = m_cursorInForward ? m_forward : m_backward;
    qvl::Ref<qvl::IConstImage> image;
    if (m_cursor < block.size())
        image = block[m_cursor].image;
    *out = image.Detach();
    return true;
}

uint64_t FrameBlockBuffer::ForwardPrefetchSize(int64_t x, double f, uint64_t b)
{
    const double xd = static_cast<double>(x);
    const int64_t half = static_cast<int64_t>(b / 2);
    const double bd = static_cast<double>(b);
    double size;
    if (xd < f * 0.25)
        size = f * 0.5;
    else if (xd < f * 0.5)
        size = f * 0.75;
    else if (xd < f * 0.75)
        size = f;
    else if (xd < f)
        size = static_cast<double>(b * 2 / 3);
    else if (xd > f && x < half)
        size = bd * 0.65;
    else if (x > half && xd < bd * 0.75)
        size = bd * 0.85;
    else
        size = bd * 0.95;
    return static_cast<uint64_t>(size);
}

uint64_t FrameBlockBuffer::BackwardPrefetchSize(int64_t x, double f, uint64_t b)
{
    const double xd = static_cast<double>(x);
    const int64_t half = static_cast<int64_t>(b / 2);
    const double bd = static_cast<double>(b);
    double size;
    if (xd < f)
        size = bd * 0.75;
    else if (xd > f && x < half)
        size = bd * 0.8;
    else if (x > half && xd < bd * 0.75)
        size = bd * 0.85;
    else
        size = bd * 0.95;
    return static_cast<uint64_t>(size);
}

bool FrameBlockBuffer::GetPrefetchRequest(uint64_t frameCount, uint64_t* start, uint64_t* count)
{
    QReadLocker guard(&m_lock);
    if (m_mode != ModeForward && m_mode != ModeBackward)
        return false;
    if (start == nullptr || count == nullptr)
        return false;
    Block& own = BlockOf(m_mode);
    if (m_hitInOther || own.size() >= frameCount)
        return false;
    int64_t position = CursorPositionIn(m_mode);
    if (position < 0)
        position = static_cast<int64_t>(own.size());
    const int64_t consumed = position + static_cast<int64_t>(m_blockSize) - static_cast<int64_t>(own.size());
    const uint64_t size = m_mode == ModeForward ? ForwardPrefetchSize(consumed, m_fps, m_blockSize)
                                                : BackwardPrefetchSize(consumed, m_fps, m_blockSize);
    const Slot* last = nullptr;
    for (const Slot& slot : own)
        if (slot.index >= 0)
            last = &slot;
    if (last == nullptr)
        return false;
    if (m_mode == ModeForward) {
        *start = static_cast<uint64_t>(last->index + 1);
    } else {
        const int64_t v = last->index - 1;
        *start = static_cast<uint64_t>(v > 0 ? v : v + static_cast<int64_t>(frameCount));
    }
    // A block keeps no more frames than its size: more would be read only to
    // be dropped at once.
    *count = std::min<uint64_t>(size, m_blockSize);
    return true;
}

void FrameBlockBuffer::Scroll(Block& primary, Block& secondary, size_t s)
{
    // The other block shifts toward its end; its last s frames drop out.
    for (size_t j = secondary.size(); j-- > s;)
        secondary[j] = std::move(secondary[j - s]);
    for (size_t j = 0; j < s && j < secondary.size(); ++j)
        secondary[j] = std::move(primary[s - 1 - j]);
    for (size_t j = s; j < primary.size(); ++j)
        primary[j - s] = std::move(primary[j]);
    for (size_t j = primary.size() - s; j < primary.size(); ++j)
        primary[j] = Slot();
}

void FrameBlockBuffer::Fill(Block& block, int64_t from, const std::vector<int32_t>& indices,
                            const std::vector<qvl::Ref<qvl::IConstImage>>& images, int direction)
{
    const int64_t length = static_cast<int64_t>(block.size());
    const int64_t n = static_cast<int64_t>(images.size());
    // A block read for a longer block size than the one now in force can
    // scroll the whole block out and still not fit behind its predecessor:
    // its start would lie before slot 0. Its first frames, those that follow
    // the predecessor, fill the block from slot 0, and nothing is written
    // outside the block.
    from = std::max<int64_t>(0, from);
    const int64_t m = std::min(n, length - from);
    for (int64_t i = 0; i < m; ++i) {
        const int64_t source = direction == ModeForward ? i : m - 1 - i;
        block[from + i].index = indices[source];
        block[from + i].image = images[source];
    }
    for (int64_t i = from + std::max<int64_t>(m, 0); i < length; ++i)
        block[i] = Slot();
}

void FrameBlockBuffer::Merge(const std::vector<int32_t>& indices, const std::vector<qvl::Ref<qvl::IConstImage>>& images,
                             int direction)
{
    Block& primary = BlockOf(direction);
    Block& secondary = OtherOf(direction);
    const int64_t length = static_cast<int64_t>(primary.size());
    const int64_t n = static_cast<int64_t>(images.size());
    // The frame played just before the block's first one in its direction.
    int64_t predecessor;
    if (direction == ModeForward) {
        predecessor = indices.front() == 0 ? static_cast<int64_t>(m_lastFrameIndex) : indices.front() - 1;
    } else {
        predecessor = static_cast<int64_t>(indices[images.size() - 1]) + 1;
        if (predecessor > static_cast<int64_t>(m_lastFrameIndex))
            predecessor = 0;
    }
    int64_t k = -1;
    for (int64_t i = 0; i < length; ++i) {
        if (primary[i].index == predecessor) {
            k = i;
            break;
        }
    }
    if (k < 0) {
        Fill(primary, 0, indices, images, direction);
        return;
    }
    int64_t s = n + k + 1 - length;
    if (s > 0) {
        s = std::min(s, length);
        Scroll(primary, secondary, static_cast<size_t>(s));
        Fill(primary, k - s + 1, indices, images, direction);
    } else {
        Fill(primary, k + 1, indices, images, direction);
    }
}

void FrameBlockBuffer::StoreBlock(const std::vector<int32_t>& indices, qvl::ICollection* images, int direction,
                                  bool init)
{
    QWriteLocker guard(&m_lock);
    std::vector<qvl::Ref<qvl::IConstImage>> frames;
    const int n = images != nullptr ? std::min<int>(images->GetCount(), static_cast<int>(indices.size())) : 0;
    for (int j = 0; j < n; ++j) {
        qvl::Ref<qvl::IObject> item;
        images->GetItem(j, item.OutParam());
        frames.push_back(qvl::QueryRef<qvl::IConstImage>(item.Get()));
    }
    if (direction != ModeForward && direction != ModeBackward) {
        ComputeState();
        return;
    }
    // A block of no frames still takes the store's other steps (block size,
    // cursor, mode); it only has nothing to merge.
    if (frames.empty())
        ComputeState();
    Block& primary = BlockOf(direction);
    // The frame under the cursor, which may be an empty slot's -1: the cursor
    // then goes to the first empty slot after the merge.
    bool remembers = false;
    int64_t remembered = -1;
    if (!init) {
        const int64_t position = CursorPositionIn(direction);
        if (position >= 0 && static_cast<size_t>(position) < primary.size()) {
            remembers = true;
            remembered = primary[static_cast<size_t>(position)].index;
        }
    }
    if (primary.size() != m_blockSize) {
        m_forward.resize(m_blockSize);
        m_backward.resize(m_blockSize);
    }
    if (!frames.empty())
        Merge(indices, frames, direction);
    m_cursorInForward = direction == ModeForward;
    m_cursor = primary.size();
    if (remembers) {
        for (size_t i = 0; i < primary.size(); ++i) {
            if (primary[i].index == remembered) {
                m_cursor = i;
                break;
            }
        }
    }
    m_mode = direction;
    if (init)
        m_cursor = 0;
    ComputeState();
}

void FrameBlockBuffer::ComputeState()
{
    // Blocks of empty slots alone hold nothing either: calling them filled
    // would keep the manager from ever filling them.
    const auto holdsNoFrame = [](const Block& block) {
        return std::all_of(block.begin(), block.end(), [](const Slot& slot) { return slot.index < 0; });
    };
    const bool empty = holdsNoFrame(m_forward) && holdsNoFrame(m_backward);
    if (m_mode == ModeNone || empty) {
        m_state = 0;
        return;
    }
    const Block& own = BlockOf(m_mode);
    const int64_t position = CursorPositionIn(m_mode);
    if (m_forward.size() == m_blockSize && m_backward.size() == m_blockSize && position == 0) {
        m_state = 3;
    } else if (position < 0 || static_cast<size_t>(position) >= own.size()) {
        m_state = 1;
    } else {
        const double r = static_cast<double>(position) / static_cast<double>(m_blockSize);
        m_state = r == 0.0 ? 3 : (r <= 0.5 ? 2 : 1);
    }
}

std::vector<int64_t> FrameBlockBuffer::Indices(int direction)
{
    QReadLocker guard(&m_lock);
    std::vector<int64_t> out;
    for (const Slot& slot : BlockOf(direction))
        out.push_back(slot.index);
    return out;
}

int FrameBlockBuffer::GetMode()
{
    QReadLocker guard(&m_lock);
    return m_mode;
}

int64_t FrameBlockBuffer::GetCursorPosition()
{
    QReadLocker guard(&m_lock);
    return CursorPositionIn(m_mode);
}
