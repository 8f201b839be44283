// libFuzzer target for the settings reader: any bytes as a settings file.
// Loading must never crash, hang or grow without bound; a file that loads
// is saved, and what the store saved loads again.
#include "XmlConfig.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string ScratchFile()
{
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder != nullptr && *folder ? folder : "/tmp") + "/keyledger-fuzz-XXXXXX";
    const int fd = ::mkstemp(&pattern[0]);
    if (fd >= 0)
        ::close(fd);
    return pattern;
}

void Write(const std::string& path, const uint8_t* data, size_t size)
{
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = ScratchFile();
    static const int32_t version[2] = {1, 0};
    Write(path, data, size);
    for (const int32_t* expected : {static_cast<const int32_t*>(nullptr), version}) {
        auto* store = new config::CXmlConfig(path.c_str(), expected);
        store->AddRef();
        if (store->Load() == 0) {
            int number = 0;
            store->GetInt("A\\B", &number, 0);
            store->ClampInt("A\\B", &number);
            if (store->SaveConfig() == 0) {
                auto* again = new config::CXmlConfig(path.c_str(), nullptr);
                again->AddRef();
                if (again->Load() != 0)
                    std::abort();  // the store cannot read what it wrote
                again->Release();
            }
            Write(path, data, size);
        }
        store->Release();
    }
    return 0;
}
