// Feeds arbitrary bytes to the MME reader as a file: it must neither crash,
// read out of bounds nor let a face index past its vertices through.
#include "FuzzScratchFolder.h"
#include "MMEReader.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The input file, in the run's folder that goes with the run.
const std::string& ScratchFile()
{
    static const std::string path = (qvltest::MakeFuzzScratchFolder("mme-fuzz") / "input.mme").string();
    return path;
}

void Check(const CMMEReader::Polyhedron& polyhedron)
{
    for (const auto& face : polyhedron.faces)
        for (uint32_t index : face)
            if (index >= polyhedron.vertices.size())
                std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(ScratchFile().c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    CMMEReader reader;
    if (!reader.Open(ScratchFile()))
        return 0;
    std::vector<CMMEReader::NamedPolyhedron> stones;
    if (reader.ReadPolyhedra(stones))
        for (const auto& stone : stones)
            Check(stone);
    std::vector<std::shared_ptr<CMMEReader::InclusionModel>> models;
    reader.ReadInclusionModels(models);
    for (const auto& model : models)
        if (const auto* model3d = dynamic_cast<const CMMEReader::InclusionModel3d*>(model.get()))
            for (const auto& component : model3d->components)
                if (const auto* p =
                        dynamic_cast<const CMMEReader::InclusionModel3DComponentPolyhedron*>(component.get()))
                    Check(*p->polyhedron);
    return 0;
}
