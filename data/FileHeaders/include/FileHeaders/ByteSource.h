// The bytes a header reader reads: a file or bytes in memory, read at
// positions of the reader's choosing. A reader passes over what it does not
// need by seeking, so only the bytes it reads count against what a file
// source may read in all: a header never needs more, whatever a damaged or
// hostile one claims.
#pragma once

#include <FileHeaders/Export.h>

#include <cstdint>
#include <string>

FILEHEADERS_BEGIN
namespace fileheaders {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Up to `bytes` from `at`, fewer at the end or where the source may read
    // no more; the count read.
    virtual uint64_t ReadAt(uint64_t at, void* to, uint64_t bytes) = 0;
    // Whether a read stopped short because the source may read no more: what
    // the reader looked for may lie further on.
    virtual bool Exhausted() const { return false; }
};

class MemorySource : public ByteSource {
public:
    MemorySource(const void* data, uint64_t size) : m_data(static_cast<const unsigned char*>(data)), m_size(size) {}
    explicit MemorySource(const std::string& bytes) : MemorySource(bytes.data(), bytes.size()) {}
    uint64_t Size() const override { return m_size; }
    uint64_t ReadAt(uint64_t at, void* to, uint64_t bytes) override;

private:
    const unsigned char* m_data;
    uint64_t m_size;
};

// An open regular file, which stays the caller's.
class FileSource : public ByteSource {
public:
    // What the readers of a name's header read of its file at most.
    static constexpr uint64_t kMaxHeaderBytes = 16ull << 20;

    explicit FileSource(int fd, uint64_t maxRead = kMaxHeaderBytes);
    uint64_t Size() const override { return m_size; }
    uint64_t ReadAt(uint64_t at, void* to, uint64_t bytes) override;
    bool Exhausted() const override { return m_exhausted; }
    int Descriptor() const { return m_fd; }

private:
    int m_fd;
    uint64_t m_size = 0;
    uint64_t m_maxRead;
    uint64_t m_read = 0;
    bool m_exhausted = false;
};

// What a header reader made of its bytes.
enum class HeaderRead {
    Sized,    // the header tells the size
    NoSize,   // the bytes hold no size that the loader would find
    Unknown,  // the size may lie beyond the bytes the source may read
};

// NoSize, or Unknown where the source ran out of what it may read.
inline HeaderRead Unsized(const ByteSource& source)
{
    return source.Exhausted() ? HeaderRead::Unknown : HeaderRead::NoSize;
}

}  // namespace fileheaders
FILEHEADERS_END
