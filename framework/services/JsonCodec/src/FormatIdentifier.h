// A format identifier ("serid") taken apart at its last "/" into a name and
// a version, e.g. "com.velquor.vk.client.CDataViewState" and "1.1".
#pragma once

#include <string>

namespace netvole {

struct FormatIdentifier {
    std::string text;
    std::string name;
    std::string version;

    FormatIdentifier() = default;
    explicit FormatIdentifier(std::string identifier) : text(std::move(identifier))
    {
        const size_t slash = text.rfind('/');
        name = slash == std::string::npos ? text : text.substr(0, slash);
        version = slash == std::string::npos ? std::string() : text.substr(slash + 1);
    }
};

}  // namespace netvole
