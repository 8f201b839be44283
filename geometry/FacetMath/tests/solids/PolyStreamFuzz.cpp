// Fuzz entry of the "POL1" reader: any bytes must load cleanly or be refused, and a
// record that loads must write itself back.
#include "FacetMath/solids/LegacyPolyhedron.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vel::MemoryPolyStream in(data, size);
    vel::POLYHEDRON record;
    if (!record.load(in))
        return 0;
    for (unsigned f = 0; f < record.nFaces; ++f)
        for (unsigned k = 0; k < record.loopLength(f); ++k)
            if (record.faces[f].loop[k] >= record.nVertexes)
                std::abort();
    vel::MemoryPolyStream out;
    if (record.save(out) && out.bytes.size() != record.byteSize())
        std::abort();
    return 0;
}
