// The File menu's "Recent Files" submenu: every file or set of files that the
// loader aggregator loads becomes its newest entry; choosing an entry loads
// it again and opens it in a new view tab. The list is kept in the settings.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/ILoaders.h>
#include <vk/client/IPlugin.h>
#include <vk/client/IRecentFiles.h>

#include <QObject>
#include <QPointer>

#include <string>

class QMenu;

class CRecentFilesPlugin : public QObject,
                           public vk::client::IRecentFilesManager,
                           public vk::client::IGUIPlugin,
                           public qvl::IImportsContainer,
                           public qvl::Singleton<CRecentFilesPlugin, vk::client::IGUIPlugin>,
                           public qvl::ImportsContainerImpl<CRecentFilesPlugin>,
                           public qvl::ObjectImpl {
public:
    static constexpr const char* kSettingsKey = "GUI\\RecentFiles";

    CRecentFilesPlugin();
    ~CRecentFilesPlugin() override;

    QVL_IMPLEMENT_OBJECT(CRecentFilesPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CRecentFilesPlugin)
    int QueryInterface(const char* id, void** out) override;

    QVL_IMPLEMENT_EVENT(vk::client::IRecentFilesManager, ManagerInitialized, "ManagerInitialized")
    int IsInitialized(bool* out) override;
    int GetRecentFiles(vk::client::IRecentFiles** out) override;

    int Initialize() override;
    int Uninitialize() override;

    int LoadRecentFiles();
    int SaveRecentFiles();
    QMenu* Submenu() const;

    // What the list and its entries make through the plug-in's imports.
    static int NewString(const std::string& text, qvl::IString** out);
    static int NewCollection(qvl::ICollection** out);
    static qvl::Ref<vk::IIntakeHub2> IntakeHub();

private:
    virtual void FireManagerInitialized(qvl::IObject* argument);
    int CreateMenu();
    int UpdateMenu();
    void OnRecentFileClicked();
    void OnClearRecentFiles();
    void OnDataLoaded(qvl::NotifyData& data);
    void OnDataLoadedMulti(qvl::NotifyData& data);
    void LogError(const char* scope, int line, const std::string& text);

    qvl::Ref<vk::client::IRecentFiles> m_recentFiles;
    bool m_initialized = false;
    QPointer<QMenu> m_submenu;
    qvl::NotifyRef<vk::IIntakeHub2> m_hub;
};
