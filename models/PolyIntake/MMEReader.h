// Reads the stone polyhedra and inclusion models of an MME file: a "TITLE 02"
// header, a directory of chunks, and chunks whose content lies in the last
// of their sections. Every count, offset and index in the file is checked
// against the file before it is trusted. Only a regular file of at most
// kMaxFileBytes is read; the directory may send the reader to one chunk more
// than once, but all reads together stay within kReadsPerByte times the
// file's size, and all polyhedra of the file within kMaxFaces faces.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class CMMEReader {
public:
    struct ChunkEntry {
        int32_t offset = 0;
        uint32_t type = 0;
    };

    struct Polyhedron {
        std::vector<std::array<double, 3>> vertices;
        // Zero-based vertex indices, each below the vertex count.
        std::vector<std::vector<uint32_t>> faces;
    };

    struct NamedPolyhedron : Polyhedron {
        std::string name;
    };

    struct InclusionModel {
        virtual ~InclusionModel() = default;
        std::string name;
        int32_t type = 0;
    };

    struct InclusionModel3DComponent {
        virtual ~InclusionModel3DComponent() = default;
        int32_t kind = 0;
    };

    struct InclusionModel3DComponentPolyhedron : InclusionModel3DComponent {
        std::shared_ptr<Polyhedron> polyhedron;
    };

    struct InclusionModel3d : InclusionModel {
        std::vector<std::shared_ptr<InclusionModel3DComponent>> components;
    };

    static constexpr uint32_t kPolyhedronChunk = 0x3000;
    static constexpr uint32_t kInclusionModelChunk = 0x3003;
    static constexpr uint64_t kMaxFileBytes = 128ull << 20;
    static constexpr uint64_t kReadsPerByte = 2;
    // Each face becomes a drawable of its own when the model is shown.
    static constexpr uint64_t kMaxFaces = 1000000;

    bool Open(const std::string& path);
    // Fails as a whole when any polyhedron chunk cannot be read.
    bool ReadPolyhedra(std::vector<NamedPolyhedron>& out);
    // Leaves out the inclusion models that cannot be read.
    bool ReadInclusionModels(std::vector<std::shared_ptr<InclusionModel>>& out);
    // Why the file was refused, in words for the user; empty when nothing
    // more can be said than that it is no readable MME file.
    const std::string& Error() const { return m_error; }

private:
    bool ReadHeader();
    bool ReadDirectory();
    bool SeekToContent(const ChunkEntry& entry);
    bool ReadSectionTable(std::vector<int32_t>& lengths);
    bool ReadPolyhedronChunk(const ChunkEntry& entry, NamedPolyhedron& out);
    std::shared_ptr<InclusionModel> ReadInclusionModelChunk(const ChunkEntry& entry);
    bool ReadPolyhedronBody(Polyhedron& out);
    bool ReadName(std::string& out);
    bool ReadU32(uint32_t& out);
    bool ReadBytes(void* out, uint64_t count);
    // Whether `count` items of `size` bytes each can still follow in the file
    // and be read within the budget; when not, the stream fails as after a
    // short read.
    bool Fits(uint64_t count, uint64_t size);
    uint64_t Remaining();
    void Refuse(const std::string& reason);

    std::ifstream m_file;
    uint64_t m_size = 0;
    uint64_t m_budget = 0;
    uint64_t m_faces = 0;
    std::string m_error;
    std::vector<unsigned char> m_indexBytes;
    char m_header[16] = {};
    std::vector<ChunkEntry> m_directory;
};
