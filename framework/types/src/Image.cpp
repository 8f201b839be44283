/*
 * Keeps pixels behind a shared mutex and remembers for each thread, by image serial, which lock
 * that thread holds. Callers lock, fetch a pointer, use it and unlock: GetConstData accepts either
 * lock, while GetData, ConvertFormat and SetOrientation need the write lock. TakeBuffer moves
 * descriptor and pixels to another image and leaves this one invalid, after which the lock calls
 * do nothing and both pointers are null.
 */
#include "Image.h"

#include "ConstImage.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <unordered_map>

namespace qvl {

namespace {
constexpr const char* kFile = "Src/Image";

// Atomic, so that images created on different threads at once still get different serials.
std::atomic<uint64_t> s_nextSerial{1};

// The calling thread's lock state of every image it has locked; an entry
// goes when the thread unlocks, so only images locked at their end leave one.
std::unordered_map<uint64_t, Image::LockState>& ThreadStates()
{
    thread_local std::unordered_map<uint64_t, Image::LockState> states;
    return states;
}

int OpenCvDepth(int repres)
{
    // ConvertFormat turns eight-byte samples away before asking for a depth, so the default branch
    // does not meet them.
    switch (GetImageRepresentationBytes(repres)) {
    case 1:
        return CV_8U;
    case 2:
        return CV_16U;
    default:
        // Channel order only: four-byte samples of either kind move as floats
        // do, bit for bit.
        return CV_32F;
    }
}
}  // namespace

Image::Image(int width, int height, int format, int repres, int orientation, bool zeroFilled)
    : ImageBase(width, height, format, repres, orientation),
      m_serial(s_nextSerial++),
      m_buffer(PixelAllocator<uint8_t>(zeroFilled))
{
    // With three one-byte samples per pixel, 640x480 needs 921600 bytes, under the 4 MiB bound,
    // and is cleared by assign. 1920x1080 needs 6220800, arrives zeroed from its mapping and is
    // only resized, which spares a second pass over the pages.
    const size_t bytes = static_cast<size_t>(BufferBytes(width, height, format, repres));
    if (zeroFilled && !pixelmemory::ComesZeroed(bytes))
        m_buffer.assign(bytes, 0);
    else
        m_buffer.resize(bytes);
}

Image::Image(ConstImage& from) : m_serial(s_nextSerial++), m_buffer(from.TakeBuffer(*this)) {}

Image::~Image()
{
    // A thread that still holds the lock as the image dies lets it go.
    auto& states = ThreadStates();
    // Looks the state up directly instead of calling Unlock, which does nothing on an invalid
    // image. Only the destroying thread's entry can be seen here.
    auto found = states.find(m_serial);
    if (found != states.end()) {
        if (found->second == ReadLocked)
            m_lock.unlock_shared();
        else if (found->second == WriteLocked)
            m_lock.unlock();
        states.erase(found);
    }
}

int Image::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<IImage>(IImage::IID(), this), QueryPart<IImage>(IImageBase::IID(), this),
                           QueryPart<IImage>(IObject::IID(), this), QueryPart<IImage>(IObjectBase::IID(), this)});
}

Image::LockState Image::State() const
{
    auto& states = ThreadStates();
    auto found = states.find(m_serial);
    return found == states.end() ? Unlocked : found->second;
}

void Image::SetState(LockState state)
{
    // Unlocked is stored as no entry at all, which State reads back as Unlocked and which keeps
    // the map from growing with every image touched.
    if (state == Unlocked)
        ThreadStates().erase(m_serial);
    else
        ThreadStates()[m_serial] = state;
}

const void* Image::GetConstData()
{
    if (!m_valid || m_buffer.empty() || State() == Unlocked)
        return nullptr;
    return m_buffer.data();
}

void* Image::GetData()
{
    if (!m_valid || m_buffer.empty() || State() != WriteLocked)
        return nullptr;
    return m_buffer.data();
}

void Image::LockForRead()
{
    if (!m_valid)
        return;
    // Locks do not nest: a repeated call returns at once, and a single Unlock ends them all.
    switch (State()) {
    case ReadLocked:
        return;
    // A shared_mutex cannot be downgraded, so the write lock is given up first. Another thread may
    // write before the read lock is gained.
    case WriteLocked:
        m_lock.unlock();
        break;
    case Unlocked:
        break;
    }
    m_lock.lock_shared();
    SetState(ReadLocked);
}

void Image::LockForWrite()
{
    if (!m_valid)
        return;
    switch (State()) {
    case WriteLocked:
        return;
    // Waiting for the exclusive lock while still holding the shared one would block forever.
    // Pixels read earlier may have changed once the write lock is held.
    case ReadLocked:
        m_lock.unlock_shared();
        break;
    case Unlocked:
        break;
    }
    m_lock.lock();
    SetState(WriteLocked);
}

void Image::Unlock()
{
    if (!m_valid)
        return;
    switch (State()) {
    case Unlocked:
        return;
    case ReadLocked:
        m_lock.unlock_shared();
        break;
    case WriteLocked:
        m_lock.unlock();
        break;
    }
    SetState(Unlocked);
}

bool Image::IsLockedForRead() { return m_valid && State() != Unlocked; }

bool Image::IsLockedForWrite() { return m_valid && State() == WriteLocked; }

int Image::ConvertFormat(int format)
{
    QVL_CHECK_PRECOND_AT(m_valid, kFile, 218);
    QVL_CHECK_PRECOND_AT(State() == WriteLocked, kFile, 219);
    // Asking for the current format succeeds whatever that format is; only a real change is
    // limited to RGB and BGR.
    if (format == m_format)
        return STATUS_OK;
    QVL_CHECK_PRECOND_AT(format == IF_RGB || format == IF_BGR, kFile, 227);
    QVL_CHECK_PRECOND_AT(m_format == IF_RGB || m_format == IF_BGR, kFile, 228);
    const int sample = GetImageRepresentationBytes(m_repres);
    if (sample == 8)
        return STATUS_NOT_SUPPORTED;
    // An image without rows has no pixels to swap, so only its format label changes.
    if (m_height > 0) {
        QVL_RETURN_FAIL_IF_AT(m_width == 0, kFile, 243);
        cv::Mat pixels(m_height, m_width, CV_MAKETYPE(OpenCvDepth(m_repres), 3), m_buffer.data(),
                       static_cast<size_t>(m_stride));
        // Works in place on m_buffer. Swapping the first and third channel is its own inverse, so
        // the one code serves both directions.
        cv::cvtColor(pixels, pixels, cv::COLOR_RGB2BGR);
    }
    m_format = format;
    return STATUS_OK;
}

int Image::SetOrientation(int orientation)
{
    QVL_CHECK_PRECOND_AT(m_valid, kFile, 275);
    QVL_CHECK_PRECOND_AT(State() == WriteLocked, kFile, 276);
    if (orientation == m_orientation)
        return STATUS_OK;
    QVL_RETURN_FAIL_IF_AT(m_width == 0 || m_height == 0, kFile, 286);
    // Treats each row as plain bytes, so any sample size works: three rows of two 3-byte pixels
    // become a 6x3 byte matrix. Flip code 0 then exchanges rows 0 and 2 and leaves row 1 in place.
    cv::Mat rows(m_height, m_width * m_pixelSize, CV_8UC1, m_buffer.data(), static_cast<size_t>(m_stride));
    cv::flip(rows, rows, 0);
    m_orientation = orientation;
    return STATUS_OK;
}

PixelBuffer Image::TakeBuffer(ImageBase& to)
{
    // Must come before TakeDescriptor: that call invalidates this image, and Unlock would then
    // return without releasing the mutex.
    Unlock();
    to.TakeDescriptor(*this);
    PixelBuffer buffer;
    buffer.swap(m_buffer);
    return buffer;
}

}  // namespace qvl
