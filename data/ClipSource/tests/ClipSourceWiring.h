// Wires the plug-in's imports as the component manager would, with the real
// value types, image stacks and image pool, so that videos, controllers and
// view states made in a test meet what they meet in the running system.
#pragma once

#include "VideoDataController.h"
#include "VideoDataLoader.h"
#include "VideoDataState.h"

#include <vk/IMetadataFactory.h>

#include <BufferPool.h>
#include <Collection.h>
#include <FixedProxy.h>
#include <FramePileFactory.h>
#include <FramePileFactory2.h>
#include <ImageFactory.h>
#include <SimpleMapFactory.h>
#include <String.h>
#include <VariantFactory.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Connect.h>
#include <qvl/interfaces/IVariant.h>
#include <qvl/interfaces/ILogger.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace cliptest {

// Counts entries instead of writing them: the frame path logs every frame.
// Warnings and errors, which the user may see, are kept with their level.
class CountingLogger : public qvl::ILogger, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CountingLogger)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::ILogger>(qvl::ILogger::IID(), this),
                                    qvl::QueryPart<qvl::ILogger>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::ILogger>(qvl::IObjectBase::IID(), this)});
    }
    int Log(const char* channel, int level, const char*, const char* scope, const char*, int,
            const char* message) override
    {
        ++entries;
        if (level >= qvl::LOG_WARN) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_told.emplace_back(level, message != nullptr ? message : "");
            m_where.push_back(std::string(channel != nullptr ? channel : "") + "|" + (scope != nullptr ? scope : ""));
        }
        return 0;
    }
    // The channel and scope of each warning or error whose text holds
    // `part`, as "channel|scope".
    std::vector<std::string> ToldWhere(const std::string& part)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<std::string> found;
        for (size_t i = 0; i < m_told.size(); ++i)
            if (m_told[i].second.find(part) != std::string::npos)
                found.push_back(m_where[i]);
        return found;
    }
    // The warnings and errors logged so far whose text holds `part`, as
    // (level, text).
    std::vector<std::pair<int, std::string>> Told(const std::string& part)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<std::pair<int, std::string>> found;
        for (const auto& entry : m_told)
            if (entry.second.find(part) != std::string::npos)
                found.push_back(entry);
        return found;
    }
    int SetMinLevel(const char*, int) override { return 0; }
    int GetMinLevel(const char*, int* out) override
    {
        *out = 0;
        return 0;
    }
    void SubscribeMessageLogged(qvl::INotifiable3*, uintptr_t, bool) override {}
    std::atomic<long> entries{0};

private:
    std::mutex m_lock;
    std::vector<std::pair<int, std::string>> m_told;
    std::vector<std::string> m_where;
};

// The metadata selector where no metadata plug-in applies: every movie and
// file set is one without metadata.
class NoMetadata : public vk::IMetadataFactory2, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(NoMetadata)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IMetadataFactory2>(vk::IMetadataFactory2::IID(), this),
                                    qvl::QueryPart<vk::IMetadataFactory2>(vk::IMetadataFactory1::IID(), this),
                                    qvl::QueryPart<vk::IMetadataFactory2>(vk::IMetadataFactory::IID(), this),
                                    qvl::QueryPart<vk::IMetadataFactory2>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IMetadataFactory2>(qvl::IObjectBase::IID(), this)});
    }
    int CreateReader(const char*, vk::IMetadataReader1**) override { return -1; }
    int CreateWriter(const char*, vk::IMetadataWriter3**) override { return -1; }
    int HasMetadata(const char*, bool* out) override
    {
        *out = false;
        return 0;
    }
    int CreateReaderForFileSet(qvl::ICollection*, vk::IMetadataReader1**) override { return -1; }
    int Reserved() override { return -2; }
};

struct Wiring {
    qvl::Ref<BufferPool::CBufferPool> pool;
    qvl::Ref<CountingLogger> logger;
    qvl::Ref<NoMetadata> noMetadata;
};

inline void SetImport(qvl::IImportsContainer* container, const char* property, qvl::IObject* object)
{
    container->SetImport(property, qvl::Ref<qvl::IObject>(new testing_support::FixedProxy(object)).Get());
}

// The plug-in's imports, set once per process; what the tests look at.
inline Wiring& Wire()
{
    static Wiring wiring = [] {
        Wiring w;
        qvl::Ref<qvl::ImageFactory> images;
        qvl::ImageFactory::GetInstance(&images);
        qvl::Ref<qvl::CollectionFactory> collections;
        qvl::CollectionFactory::GetInstance(&collections);
        qvl::Ref<qvl::CSimpleMapFactory> maps;
        qvl::CSimpleMapFactory::GetInstance(&maps);
        qvl::Ref<qvl::VariantFactory> variants;
        qvl::VariantFactory::GetInstance(&variants);
        qvl::Ref<qvl::StringFactory> strings;
        qvl::StringFactory::GetInstance(&strings);
        qvl::Ref<vk::server::CFramePileFactory2> stacks;
        vk::server::CFramePileFactory2::GetInstance(&stacks);
        qvl::Ref<vk::server::CFramePileFactory> stacksV1;
        vk::server::CFramePileFactory::GetInstance(&stacksV1);
        // Both stack factories: the newer one takes its stacks' own maps from the older.
        for (qvl::IImportsContainer* f : {static_cast<qvl::IImportsContainer*>(stacks.Get()),
                                          static_cast<qvl::IImportsContainer*>(stacksV1.Get())}) {
            SetImport(f, "CollectionFactory", static_cast<qvl::ICollectionFactory*>(collections.Get()));
            SetImport(f, "SimpleMap", static_cast<qvl::IFactory*>(maps.Get()));
        }
        w.pool = new BufferPool::CBufferPool();
        w.pool->SetImageFactory(images.Get());
        w.logger = new CountingLogger();
        qvl::Ref<vk::CVideoDataStateFactory> states;
        vk::CVideoDataStateFactory::GetInstance(&states);
        qvl::Ref<vk::CVideoDataControllerFactory> controllers;
        vk::CVideoDataControllerFactory::GetInstance(&controllers);

        qvl::Ref<vk::CVideoDataLoader> loader;
        vk::CVideoDataLoader::GetInstance(&loader);
        qvl::IImportsContainer* c = loader.Get();
        SetImport(c, "Logger", w.logger.Get());
        SetImport(c, "StringFactory", strings.Get());
        SetImport(c, "CollectionFactory", static_cast<qvl::ICollectionFactory*>(collections.Get()));
        SetImport(c, "SimpleMapFactory", static_cast<qvl::IFactory*>(maps.Get()));
        SetImport(c, "VariantFactory", static_cast<qvl::IVariantFactory*>(variants.Get()));
        SetImport(c, "ImageFactory", images.Get());
        SetImport(c, "ImagePoolFactory", static_cast<BufferPool::IBufferPool1*>(w.pool.Get()));
        SetImport(c, "FramePileFactory", static_cast<vk::server::IFramePileFactory2*>(stacks.Get()));
        SetImport(c, "VideoStateFactory", static_cast<vk::IVideoDataStateFactory*>(states.Get()));
        SetImport(c, "VideoDataControllerFactory", static_cast<vk::IVideoDataControllerFactory1*>(controllers.Get()));
        w.noMetadata = new NoMetadata();
        SetImport(c, "MetadataFactory", static_cast<vk::IMetadataFactory2*>(w.noMetadata.Get()));
        return w;
    }();
    return wiring;
}

// A controller for the video, set as its controller.
inline qvl::Ref<vk::IVideoDataController3> AttachController(vk::IVideoData* video)
{
    Wire();
    qvl::Ref<vk::CVideoDataControllerFactory> factory;
    vk::CVideoDataControllerFactory::GetInstance(&factory);
    qvl::Ref<vk::IVideoDataController> controller;
    factory->CreateController(video, controller.OutParam());
    video->SetController(controller.Get());
    return qvl::QueryRef<vk::IVideoDataController3>(controller);
}

// Records the events it is connected to: the name, and the value of an int
// or bool argument; onEntry sees each entry as it comes.
class EventLog : public qvl::ObjectImpl, public qvl::IObject {
public:
    QVL_IMPLEMENT_OBJECT(EventLog)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out, {qvl::QueryPart<qvl::IObject>(qvl::IObject::IID(), this)});
    }
    void On(qvl::NotifyData& data)
    {
        std::string entry = data.eventName;
        qvl::Ref<qvl::IVariant> value = qvl::QueryRef<qvl::IVariant>(data.argument);
        int v = 0;
        bool b = false;
        if (value && value->GetInt(&v) == 0)
            entry += " " + std::to_string(v);
        else if (value && value->GetBool(&b) == 0)
            entry += b ? " true" : " false";
        log.push_back(entry);
        if (onEntry)
            onEntry(entry);
    }
    std::vector<std::string> log;
    std::function<void(const std::string&)> onEntry;
};

// Changes the view state of the controller through a copy, as a view does.
template <class Change>
inline int ChangeView(vk::IVideoDataController* controller, Change change)
{
    qvl::Ref<vk::IVideoDataViewState> state;
    const int r = controller->GetViewState(state.OutParam());
    if (r < 0 || !state)
        return r < 0 ? r : -1;
    change(state.Get());
    return controller->SetViewState(state.Get());
}

}  // namespace cliptest
