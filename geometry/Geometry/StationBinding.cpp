#include "StationBinding.h"

#include "PelluxStation.h"

#include <qvl/platform/Platform.h>

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace {

class CStationBinding {
public:
    void Bind()
    {
        std::call_once(m_once, [this] { Load(); });
    }
    bool HasStation() const { return m_station != nullptr; }

    // Runs when libGeometry is unloaded: gives the station back, then the library.
    ~CStationBinding()
    {
        if (m_station != nullptr)
            m_station->Release();
        m_station = nullptr;
        if (m_module != nullptr)
            ::dlclose(m_module);
        m_module = nullptr;
    }

private:
    void Load()
    {
        const std::string folder = qvl::platform::FolderOf(qvl::platform::ModulePath(&s_marker));
        if (folder.empty())
            return;
        m_module = ::dlopen((folder + "/libPelluxRP.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_module == nullptr)
            return;
        auto make = reinterpret_cast<MakeStationFunction>(::dlsym(m_module, "MakeStation"));
        if (make != nullptr)
            m_station = make();
        if (m_station != nullptr) {
            m_station->AddRef();
        } else {
            ::dlclose(m_module);
            m_module = nullptr;
        }
    }

    static const char s_marker;
    std::once_flag m_once;
    void* m_module = nullptr;
    IPelluxStation* m_station = nullptr;
};

const char CStationBinding::s_marker = 0;

CStationBinding g_binding;

}  // namespace

void BindStation() { g_binding.Bind(); }

bool HasStation() { return g_binding.HasStation(); }
