// One of several stations in one process: a cooperative plug-in object of
// its own (not the process's one) with its own imports, so that its rooms
// load, publish and register their data as that station's, with its
// room-file cache and link files below a folder of its own and its user
// signed up and in on the socket.io test server through the plug-in's
// client. Its rooms load their groups as test items (LoadFiles).
#pragma once

#include "Accounts.h"
#include "LoadedItem.h"
#include "LocalStorage.h"
#include "QtApplication.h"
#include "ScopedEnvironment.h"
#include "ServerConfig.h"
#include "SharedSession.h"

#include "CombinedRoomFile.h"
#include "CooperativeClientFactory.h"
#include "VariantFactory.h"

#include <ProxyDouble.h>

#include <memory>
#include <string>

namespace sstest {

class PeerStation {
public:
    // cacheRoot: the folder below which the station keeps its cache.
    PeerStation(const std::string& endpoint, const std::string& email, const std::string& cacheRoot)
        : email(email), m_endpoint(endpoint), m_cacheRoot(cacheRoot)
    {
        EnsureApplication();
        qvl::Ref<coop::CCooperativeClientFactory> factory;
        coop::CCooperativeClientFactory::GetInstance(&factory);
        qvl::Ref<coop::CCombinedRoomFileFactory> combined;
        coop::CCombinedRoomFileFactory::GetInstance(&combined);
        Import("CooperativeClientFactory", static_cast<coop::ICooperativeClientFactory*>(factory.Get()));
        Import("CombinedRoomFileFactory", static_cast<coop::ICombinedRoomFileFactory*>(combined.Get()));
        Import("VariantFactory", static_cast<qvl::IVariantFactory*>(qvl::VariantFactory::Instance().Get()));
        Import("StringFactory", svctest::Strings().Get());
        Import("CollectionFactory", static_cast<qvl::ICollectionFactory*>(CollectionFactory().Get()));
        Import("DataLoader", static_cast<vk::IIntakeHub*>(hub.Get()));
    }
    ~PeerStation()
    {
        account.reset();
        plugin->Uninitialize();
        plugin->ReleaseImports();
    }
    PeerStation(const PeerStation&) = delete;
    PeerStation& operator=(const PeerStation&) = delete;

    // An import the station may do without ("StorageHosts", "Application",
    // "SerializerFactory" for link files).
    void Import(const char* property, qvl::IObject* object) { qvltest::SetImport(plugin.Get(), property, object); }
    // The plug-in starts with its client of the test server, and its user
    // signs up and in; false when a step failed. Once signed in, the
    // plug-in has its downloader.
    bool Start()
    {
        qvl::Ref<CServerConfig> config(new CServerConfig(m_endpoint));
        plugin->SetConfig(config.Get());
        plugin->SetRoomLinkQuestion([](const std::string&) { return false; });
        {
            // The cache is chosen as the plug-in starts.
            ScopedEnvironment cache("XDG_CACHE_HOME", m_cacheRoot.c_str());
            if (plugin->Initialize() != 0 || !plugin->Client())
                return false;
        }
        account.reset(new Account(qvl::Ref<coop::ICooperativeClient>(plugin->Client()), email));
        // The plug-in follows the sign-in in a turn of its own, in which it
        // makes the sign-in's downloader.
        return account->SignUpAndIn() && RunUntil([this] { return plugin->Downloader() != nullptr; });
    }
    coop::ICooperativeClient* Client() const { return plugin->Client(); }
    coop::CDownloader* Downloader() const { return plugin->Downloader(); }
    // The station's local storage, whose folders linked files are looked for in.
    coop::CLocalStorage* Storage() const { return static_cast<coop::CLocalStorage*>(plugin->GetMemberRef().Get()); }
    void AddLocalFolder(const std::string& folder) const
    {
        Storage()->GetLocalFolders()->Add(svctest::Strings()->CreateString(folder.c_str()).Get());
    }

    const std::string email;
    qvl::Ref<coop::CSharedSession> plugin{new coop::CSharedSession};
    qvl::Ref<CItemHub> hub{new CItemHub};
    // After Start: the user's account over the plug-in's client.
    std::unique_ptr<Account> account;

private:
    static qvl::Ref<qvl::CollectionFactory> CollectionFactory()
    {
        qvl::Ref<qvl::CollectionFactory> collections;
        qvl::CollectionFactory::GetInstance(&collections);
        return collections;
    }

    std::string m_endpoint;
    std::string m_cacheRoot;
};

}  // namespace sstest
