// One small loader or saver plug-in, built several times under different
// manifests. Loading the library leaves a marker file named after it, so a
// test can tell which libraries were loaded.
#include "ProbeData.h"

#include <qvl/helpers/Singleton.h>
#include <qvl/PlugDLL.h>
#include <vk/ILoaders.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

const bool g_marked = [] {
    if (const char* folder = std::getenv("INTAKE_TEST_MARKERS"))
        std::ofstream(std::filesystem::path(folder) / (std::string(TEST_PLUGIN_NAME) + ".loaded")) << "loaded\n";
    return true;
}();

[[maybe_unused]] int Load(const char* path, vk::IData** out)
{
    // A missing file is the loader's own failure, with a code of its own.
    if (!std::filesystem::exists(path))
        return -2;
    auto* item = new intaketest::CProbeData(TEST_PLUGIN_NAME, path);
    *out = item;
    item->AddRef();
    return 0;
}

[[maybe_unused]] int Save(const char* path, vk::IData* data)
{
#ifdef TEST_PLUGIN_ACCEPTS
    void* part = nullptr;
    if (data->QueryInterface(TEST_PLUGIN_ACCEPTS, &part) < 0)
        return -9;
    static_cast<qvl::IObjectBase*>(part)->Release();
#else
    (void)data;
#endif
    std::ofstream file(path);
    return (file << TEST_PLUGIN_NAME << "\n") ? 0 : -9;
}

}  // namespace

#if defined(TEST_PLUGIN_FIRST_GENERATION)
// Loads and saves, as the first generation did.
class CTestPlugin : public vk::IMultiDataLoader,
                    public qvl::Singleton<CTestPlugin, vk::IDataLoader>,
                    public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTestPlugin)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDataLoader>(vk::IDataLoader::IID(), this),
                                    qvl::QueryPart<vk::IDataLoader>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IDataLoader>(qvl::IObjectBase::IID(), this)});
    }
    int LoadData(const char* path, vk::IData** out) override { return Load(path, out); }
    int SaveData(const char* path, vk::IData* data) override { return Save(path, data); }
    int LoadMultiData(qvl::ICollection*, vk::IData**) override { return -1; }
};
#elif defined(TEST_PLUGIN_SAVER)
class CTestPlugin : public vk::IDataSaver, public qvl::Singleton<CTestPlugin, vk::IDataSaver>, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTestPlugin)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDataSaver>(vk::IDataSaver::IID(), this),
                                    qvl::QueryPart<vk::IDataSaver>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IDataSaver>(qvl::IObjectBase::IID(), this)});
    }
    int SaveData(const char* path, vk::IData* data) override { return Save(path, data); }
};
#else
// Loads single files and, when TEST_PLUGIN_MULTI, sequences of files.
class CTestPlugin : public vk::IMultiDataLoader2,
                    public qvl::Singleton<CTestPlugin, vk::IDataLoader2>,
                    public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTestPlugin)
    int QueryInterface(const char* id, void** out) override
    {
#ifdef TEST_PLUGIN_MULTI
        if (std::string(id) == vk::IMultiDataLoader2::IID()) {
            *out = static_cast<vk::IMultiDataLoader2*>(this);
            AddRef();
            return 0;
        }
#endif
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDataLoader2>(vk::IDataLoader2::IID(), this),
                                    qvl::QueryPart<vk::IDataLoader2>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IDataLoader2>(qvl::IObjectBase::IID(), this)});
    }
    int LoadData(const char* path, vk::IData** out) override { return Load(path, out); }
    int LoadMultiData(qvl::ICollection* paths, vk::IData** out) override
    {
        qvl::Ref<qvl::IString> first = paths->GetItemRef<qvl::IString>(0);
        if (!first)
            return -2;
        auto* item = new intaketest::CProbeData(std::string(TEST_PLUGIN_NAME) + " sequence", first->GetString());
        *out = item;
        item->AddRef();
        return 0;
    }
};
#endif

QVL_REGISTER_EXPORT(CTestPlugin, "com.velquor.test." TEST_PLUGIN_NAME "/1.0");
