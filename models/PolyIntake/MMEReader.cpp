/*
 * Parses an MME file through a single stream, with a size and a read budget that Open fixes before
 * the first byte is read. Open also loads the header and the directory; the two public reads then
 * walk that directory and pick out the chunks of their own type. SeekToContent steps over a
 * chunk's section table, and the body and name readers go on from there in file order. Counts from
 * the file pass through Fits before memory is sized by them, and ReadBytes charges the budget for
 * what it reads. The face total is likewise shared by all polyhedra that one reader reads.
 */
#include "MMEReader.h"

#include <qvl/utils/FileSystem.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Puts a little-endian value together byte by byte, so neither the alignment of p nor the host's
// byte order matters: 00 30 00 00 gives 0x3000.
uint32_t U32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

double F64(const unsigned char* p)
{
    uint64_t bits = 0;
    // Going from the last byte down leaves p[0] in the lowest eight bits, which is little-endian
    // order; memcpy then reinterprets the bits without breaking the aliasing rules.
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

bool CMMEReader::Open(const std::string& path)
{
    // A pipe or a device named .mme would block or never end: only a
    // regular file is read, and through the descriptor that was checked.
    const int fd = FileSystem::OpenRegularFile(path);
    if (fd < 0) {
        // A file that does not open fails without a word; one that is no
        // regular file is refused with its reason.
        if (errno == EINVAL)
            Refuse("it is no regular file");
        return false;
    }
    // The size comes from the open descriptor and the stream is opened through the same one, so a
    // file put at the path meanwhile is not picked up. The descriptor must stay open until then,
    // since its /proc entry goes when it is closed.
    struct stat status;
    const bool known = ::fstat(fd, &status) == 0;
    if (known && uint64_t(status.st_size) <= kMaxFileBytes)
        m_file.open("/proc/self/fd/" + std::to_string(fd), std::ios::in | std::ios::binary);
    ::close(fd);
    if (known && uint64_t(status.st_size) > kMaxFileBytes) {
        Refuse("it is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB");
        return false;
    }
    if (!m_file.is_open())
        return false;
    m_size = uint64_t(status.st_size);
    // Both values must stand before ReadHeader, because Fits measures against them. A file of 1000
    // bytes gets a budget of 2000, and the header and directory are charged to it too.
    m_budget = kReadsPerByte * m_size;
    return ReadHeader() && ReadDirectory();
}

bool CMMEReader::ReadHeader()
{
    m_file.seekg(0);
    return ReadBytes(m_header, sizeof m_header) && std::memcmp(m_header, "TITLE 02", 8) == 0;
}

bool CMMEReader::ReadDirectory()
{
    // The count lies right after the eight signature bytes, and the entries follow the 16-byte
    // header. In a file of 1000 bytes 984 remain, so at most 61 entries pass.
    const int32_t count = int32_t(U32(reinterpret_cast<const unsigned char*>(m_header) + 8));
    if (count <= 0 || !Fits(uint64_t(count), 16))
        return false;
    std::vector<unsigned char> bytes(size_t(count) * 16);
    if (!ReadBytes(bytes.data(), bytes.size()))
        return false;
    m_directory.resize(size_t(count));
    // Only bytes 0 to 3 (offset) and 8 to 11 (type) of each 16-byte entry are kept.
    for (size_t i = 0; i < m_directory.size(); ++i) {
        m_directory[i].offset = int32_t(U32(&bytes[i * 16]));
        m_directory[i].type = U32(&bytes[i * 16 + 8]);
    }
    return true;
}

// Needs a successful Open: after a bad header the directory is empty and this would return true
// with nothing added. On failure, out keeps the polyhedra read before the bad chunk.
bool CMMEReader::ReadPolyhedra(std::vector<NamedPolyhedron>& out)
{
    if (!m_file.is_open())
        return false;
    for (const ChunkEntry& entry : m_directory) {
        if (entry.type != kPolyhedronChunk)
            continue;
        NamedPolyhedron polyhedron;
        if (!ReadPolyhedronChunk(entry, polyhedron))
            return false;
        out.push_back(std::move(polyhedron));
    }
    return true;
}

bool CMMEReader::ReadInclusionModels(std::vector<std::shared_ptr<InclusionModel>>& out)
{
    if (!m_file.is_open())
        return false;
    for (const ChunkEntry& entry : m_directory) {
        if (entry.type != kInclusionModelChunk)
            continue;
        if (std::shared_ptr<InclusionModel> model = ReadInclusionModelChunk(entry))
            out.push_back(std::move(model));
    }
    return true;
}

bool CMMEReader::SeekToContent(const ChunkEntry& entry)
{
    // The sign is tested first, since a negative offset cast to unsigned would become a huge
    // number.
    if (entry.offset < 0 || uint64_t(entry.offset) >= m_size) {
        m_file.setstate(std::ios::failbit);
        return false;
    }
    m_file.seekg(entry.offset);
    std::vector<int32_t> lengths;
    if (!ReadSectionTable(lengths))
        return false;
    // The content starts at the last section; the sections before it are
    // skipped by their signed lengths, which must stay inside the file (a
    // seek before its start fails the stream).
    for (size_t i = 0; i + 1 < lengths.size(); ++i) {
        // Seeking past the end does not itself fail a file stream, so forward skips are checked
        // here. With lengths 40, 100 and 60 the content starts 140 bytes after the table; the last
        // length is not used.
        if (lengths[i] >= 0 && !Fits(uint64_t(lengths[i]), 1))
            return false;
        m_file.seekg(lengths[i], std::ios::cur);
    }
    return bool(m_file);
}

bool CMMEReader::ReadSectionTable(std::vector<int32_t>& lengths)
{
    unsigned char head[4];
    if (!ReadBytes(head, sizeof head) || head[0] != 'V' || head[1] != '2')
        return false;
    // The count is a signed 16-bit number, so 03 00 means three sections and FF FF means -1, which
    // is refused.
    const int16_t count = int16_t(uint16_t(head[2] | head[3] << 8));
    // A table without sections has no content to read.
    if (count <= 0 || !Fits(uint64_t(count), 4))
        return false;
    lengths.resize(size_t(count));
    for (int32_t& length : lengths) {
        uint32_t value = 0;
        if (!ReadU32(value))
            return false;
        length = int32_t(value);
    }
    return true;
}

bool CMMEReader::ReadPolyhedronChunk(const ChunkEntry& entry, NamedPolyhedron& out)
{
    // The name follows the body here, whereas an inclusion model has its name first.
    return SeekToContent(entry) && ReadPolyhedronBody(out) && ReadName(out.name);
}

std::shared_ptr<CMMEReader::InclusionModel> CMMEReader::ReadInclusionModelChunk(const ChunkEntry& entry)
{
    if (!SeekToContent(entry))
        return nullptr;
    std::string name;
    uint32_t count = 0;
    // Each record has at least its kind and size, eight bytes, which bounds the loop by the file's
    // length.
    if (!ReadName(name) || !ReadU32(count) || count == 0 || !Fits(count, 8))
        return nullptr;
    auto model = std::make_shared<InclusionModel3d>();
    model->name = std::move(name);
    model->type = 1;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t kind = 0, size = 0;
        if (!ReadU32(kind) || !ReadU32(size))
            return nullptr;
        // The record's size is not held against the file: a size past its
        // end fails only the read that follows.
        const std::streamoff at = m_file.tellg();
        if (at < 0)
            return nullptr;
        if (kind == 2 || kind == 3) {
            auto polyhedron = std::make_shared<Polyhedron>();
            // A body that cannot be read yields no component; the record's
            // size still tells where the next one starts.
            if (ReadPolyhedronBody(*polyhedron)) {
                auto component = std::make_shared<InclusionModel3DComponentPolyhedron>();
                component->kind = int32_t(kind);
                component->polyhedron = std::move(polyhedron);
                model->components.push_back(std::move(component));
            }
        }
        // The jump is measured from the end of the record's head, not from where the body reader
        // stopped. With at = 1000 and size = 500 the next record starts at 1500, however much of
        // the body was read; other kinds are skipped the same way.
        m_file.seekg(at + std::streamoff(size));
    }
    return model;
}

bool CMMEReader::ReadPolyhedronBody(Polyhedron& out)
{
    uint32_t vertexCount = 0;
    if (!ReadU32(vertexCount) || !Fits(vertexCount, 24))
        return false;
    std::vector<unsigned char> bytes(size_t(vertexCount) * 24);
    if (!ReadBytes(bytes.data(), bytes.size()))
        return false;
    out.vertices.resize(vertexCount);
    for (size_t i = 0; i < out.vertices.size(); ++i)
        for (size_t k = 0; k < 3; ++k)
            out.vertices[i][k] = F64(&bytes[i * 24 + k * 8]);

    uint32_t faceCount = 0;
    if (!ReadU32(faceCount))
        return false;
    // The subtraction cannot wrap, because m_faces grows only after this check and so never
    // exceeds kMaxFaces.
    if (faceCount > kMaxFaces - m_faces) {
        Refuse("its polyhedra have more than " + std::to_string(kMaxFaces) + " faces");
        return false;
    }
    // Even a face without corners takes four bytes for its corner count.
    if (!Fits(faceCount, 4))
        return false;
    m_faces += faceCount;
    out.faces.resize(faceCount);
    for (std::vector<uint32_t>& face : out.faces) {
        uint32_t corners = 0;
        if (!ReadU32(corners) || !Fits(corners, 4))
            return false;
        // One buffer serves all faces, which spares an allocation for each of them.
        m_indexBytes.resize(size_t(corners) * 4);
        if (!ReadBytes(m_indexBytes.data(), m_indexBytes.size()))
            return false;
        face.resize(corners);
        for (size_t i = 0; i < face.size(); ++i) {
            // An index past the vertices would send drawing out of its array.
            face[i] = U32(&m_indexBytes[i * 4]);
            if (face[i] >= vertexCount)
                return false;
        }
    }
    return true;
}

bool CMMEReader::ReadName(std::string& out)
{
    uint32_t length = 0;
    if (!ReadU32(length) || !Fits(length, 1))
        return false;
    out.resize(length);
    return ReadBytes(out.data(), length);
}

bool CMMEReader::ReadU32(uint32_t& out)
{
    unsigned char bytes[4];
    if (!ReadBytes(bytes, sizeof bytes))
        return false;
    out = U32(bytes);
    return true;
}

bool CMMEReader::ReadBytes(void* out, uint64_t count)
{
    if (count == 0)
        return bool(m_file);
    if (!Fits(count, 1))
        return false;
    // Fits has just shown that count is within the budget, so this cannot go below zero.
    m_budget -= count;
    m_file.read(static_cast<char*>(out), std::streamsize(count));
    return bool(m_file) && uint64_t(m_file.gcount()) == count;
}

uint64_t CMMEReader::Remaining()
{
    const std::streamoff at = m_file.tellg();
    // A failed stream reports -1 and a seek may have gone past the end; both count as nothing
    // left.
    return at < 0 || uint64_t(at) > m_size ? 0 : m_size - uint64_t(at);
}

bool CMMEReader::Fits(uint64_t count, uint64_t size)
{
    // Dividing the limits avoids the overflow that count * size could cause. With 100 bytes left
    // and 24 per vertex, four vertices fit and five do not. Callers must pass a size above zero.
    if (m_file && count <= Remaining() / size && count <= m_budget / size)
        return true;
    // Only an exhausted budget gets a reason of its own; a count that runs past the end of the
    // file just fails the stream.
    if (m_file && count <= Remaining() / size)
        Refuse("its directory sends the reader through more than " + std::to_string(kReadsPerByte) +
               " times the file's size");
    m_file.setstate(std::ios::failbit);
    return false;
}

void CMMEReader::Refuse(const std::string& reason)
{
    // The first reason is kept, and later ones do not replace it.
    if (m_error.empty())
        m_error = reason;
}
