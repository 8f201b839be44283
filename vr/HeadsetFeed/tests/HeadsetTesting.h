// What the headset tests share: the headset layer of the build, and a head
// pose replayed by it.
#pragma once

#include "HeadsetLayer.h"

#include <ScratchFolder.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace headsettest {

// Points the server at the build's headset layer, once per process.
inline void UseBuildLayer()
{
    static const bool once = [] {
        const char* bin = std::getenv("QVL_BIN_DIR");
        HeadsetLayer::SetFolder(bin != nullptr ? bin : ".");
        return true;
    }();
    (void)once;
}

// Has the layer replay one head pose ("qx qy qz qw px py pz") for the
// headsets it makes while the object lives.
class ReplayedPose {
public:
    explicit ReplayedPose(const std::string& pose) : m_folder("poses")
    {
        const std::string path = (m_folder / "poses.txt").string();
        std::ofstream(path) << pose << "\n";
        setenv("FACETDESK_HEADSET_POSES", path.c_str(), 1);
    }
    ~ReplayedPose() { unsetenv("FACETDESK_HEADSET_POSES"); }

private:
    qvltest::ScratchFolder m_folder;
};

}  // namespace headsettest
