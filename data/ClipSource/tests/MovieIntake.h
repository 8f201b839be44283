// The loader aggregator as users of movies meet it in tests: it loads every
// file with the real video loader.
#pragma once

#include "VideoDataLoader.h"

#include <qvl/ObjectImpl.h>
#include <vk/ILoaders.h>

namespace cliptest {

// Passes LoadData on to the instance that CVideoDataLoader::GetInstance supplies and returns its
// status unchanged, so a test sees the loader's own result codes. It keeps no state between calls.
// The save and last-folder calls answer STATUS_NOT_IMPLEMENTED without touching their arguments.
class MovieIntake : public vk::IIntakeHub, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(MovieIntake)
    int QueryInterface(const char* id, void** out) override
    {
        // The two base ids are answered through the IIntakeHub part as well, so the three ids lead
        // to the same pointer.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IIntakeHub>(vk::IIntakeHub::IID(), this),
                                    qvl::QueryPart<vk::IIntakeHub>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IIntakeHub>(qvl::IObjectBase::IID(), this)});
    }
    int LoadData(const char* path, vk::IData** out) override
    {
        qvl::Ref<vk::CVideoDataLoader> loader;
        vk::CVideoDataLoader::GetInstance(&loader);
        return loader->LoadData(path, out);
    }
    int SaveData(const char*, vk::IData*) override { return qvl::STATUS_NOT_IMPLEMENTED; }
    int GetLastFolder(qvl::IString**) override { return qvl::STATUS_NOT_IMPLEMENTED; }
    int SetLastFolder(const char*) override { return qvl::STATUS_NOT_IMPLEMENTED; }
};

}  // namespace cliptest
