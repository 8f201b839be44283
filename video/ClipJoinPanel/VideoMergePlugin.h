// The movie merge in the application: "&Merge movies..." in the File menu,
// which opens the modal "Merge Videos" dialog with its controller.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <vk/client/IPlugin.h>

#include <QAction>
#include <QObject>
#include <QPointer>

class CVideoMergePlugin : public QObject,
                          public vk::client::IGUIPlugin,
                          public qvl::IImportsContainer,
                          public qvl::Singleton<CVideoMergePlugin, vk::client::IGUIPlugin>,
                          public qvl::ImportsContainerImpl<CVideoMergePlugin>,
                          public qvl::ObjectImpl {
    Q_OBJECT
public:
    QVL_IMPLEMENT_OBJECT(CVideoMergePlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CVideoMergePlugin)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    QAction* MergeAction() const { return mergeAction.data(); }

public slots:
    void OnMerge();

private:
    void InstallMenuAction();

    QPointer<QAction> mergeAction;
};
