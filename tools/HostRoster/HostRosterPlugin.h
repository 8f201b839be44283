// The "Services" dock panel: the services tree over the data server registry,
// rebuilt once per burst of registry events, with its tool bar. The expanded
// state of each row is kept on the row's own object.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IStorageHosts.h>
#include <vk/client/IAccordion.h>
#include <vk/client/IPlugin.h>

#include <QObject>
#include <QPointer>

#include <atomic>

class CProjectList;
class QTreeWidgetItem;

class CHostRosterPlugin : public QObject,
                          public vk::client::IGUIPlugin,
                          public qvl::IImportsContainer,
                          public qvl::Singleton<CHostRosterPlugin, vk::client::IGUIPlugin>,
                          public qvl::ImportsContainerImpl<CHostRosterPlugin>,
                          public qvl::ObjectImpl {
    Q_OBJECT
public:
    static constexpr const char* kExpandedKey = "com.velquor.vk.CHostRosterPlugin/1.0\\expanded";

    QVL_IMPLEMENT_OBJECT(CHostRosterPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CHostRosterPlugin)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    CProjectList* Tree() const;
    int RebuildCount() const { return m_rebuilds; }

signals:
    void needUpdateServersList();

public slots:
    void UpdateServersList();

private:
    void UpdateServersListDeferred(qvl::NotifyData& data);
    void OnNewProjectActionClicked();
    void SaveExpandedState(QTreeWidgetItem* item);
    void RestoreExpandedStates();

    qvl::NotifyRef<vk::IStorageHosts3> m_hosts;
    qvl::Ref<vk::IPanelDialog> m_panel;
    QPointer<CProjectList> m_tree;
    std::atomic<bool> m_updatePending{false};
    bool m_restoring = false;
    int m_rebuilds = 0;
};
