// Fuzzes the markup file loader and the contour project loader with whole
// files. A markup that loads is saved and loaded again, and the second save
// must give the first one's text: nothing read is lost on the way.
#include "FuzzScratchFolder.h"
#include "MarkupWiring.h"

#include <2DContourLoader.h>
#include <2DContourSaver.h>
#include <MarkupDocumentCheck.h>
#include <WexalProjectLoader.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace markuptest;
namespace fs = std::filesystem;

namespace {

struct Setup {
    Setup()
    {
        WireMarkup();
        Import<C2DContourSaver>("SerializerFactory", JsonFactory());
        Import<C2DContourLoader>("SerializerFactory", JsonFactory());
        Import<C2DContourLoader>("StringFactory", svctest::Strings().Get());
        Import<CWexalProjectLoader>("Contour2dDataFactory", static_cast<IQVLPlugin*>(Factory()));
        Import<CWexalProjectLoader>("StringFactory", svctest::Strings().Get());
        qvltest::MakeFuzzScratchFolder("markup-fuzz");
    }
    // The deserializer index and the factories it names hold each other;
    // held here, they stay reachable between inputs, whose leak checks would
    // otherwise take the ring for a leak of the input that built the index.
    Ref<CDeserializableCollection> index = Instance<CDeserializableCollection>();
};

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Ref<vk::IData> Load(vk::IDataLoader2* loader, const fs::path& path)
{
    Ref<vk::IData> data;
    loader->LoadData(path.c_str(), data.OutParam());
    return data;
}

void SaveTwice(vk::IData* data)
{
    C2DContourSaver* saver = Instance<C2DContourSaver>().Get();
    const fs::path first = qvltest::FuzzScratchFolder() / "first.qvlmkp",
                   second = qvltest::FuzzScratchFolder() / "second.qvlmkp";
    if (saver->SaveData(first.c_str(), data) < 0)
        std::abort();
    Ref<vk::IData> again = Load(Instance<C2DContourLoader>().Get(), first);
    if (!again || saver->SaveData(second.c_str(), again.Get()) < 0 || Read(first) != Read(second))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static Setup setup;
    const fs::path input = qvltest::FuzzScratchFolder() / "input";
    std::ofstream(input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes), size);
    if (Ref<vk::IData> markup = Load(Instance<C2DContourLoader>().Get(), input))
        SaveTwice(markup.Get());
    if (Ref<vk::IData> project = Load(Instance<CWexalProjectLoader>().Get(), input))
        SaveTwice(project.Get());
    // The markup limits at sizes that inputs reach.
    MarkupLimits small;
    small.bytes = 32768;
    small.values = 2000;
    small.contours = 20;
    small.depth = 12;
    MarkupDocumentCheck::NamesOnlyMarkup(std::string(reinterpret_cast<const char*>(bytes), size), small, nullptr);
    return 0;
}
