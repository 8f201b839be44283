// libFuzzer target for the wiring-file reader: any bytes as the wiring file
// that the configurator reads. Reading must never crash, hang or grow
// without bound, whatever the nesting, the size or the markup.
#include <libmanager/XMLConfigurator.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string ScratchFile()
{
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder != nullptr && *folder ? folder : "/tmp") + "/wiring-fuzz-XXXXXX";
    const int fd = ::mkstemp(&pattern[0]);
    if (fd >= 0)
        ::close(fd);
    return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = ScratchFile();
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    libmanager::CLibManager manager;
    libmanager::CXMLConfigurator configurator;
    configurator.Configure(path.c_str(), manager);
    return 0;
}
