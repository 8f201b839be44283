// The metadata panel plug-in: while the item selected in the data server
// registry carries a non-empty metadata map, one "Metadata" panel in the data
// dock tab shows it, as it was when the item was selected.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IData.h>
#include <vk/IStorageHosts.h>
#include <vk/client/IAccordion.h>
#include <vk/client/IPlugin.h>

#include <QObject>
#include <QPointer>

class MetadataWidget;

class CTagPanelPlugin : public QObject,
                        public vk::client::IGUIPlugin,
                        public qvl::IImportsContainer,
                        public qvl::Singleton<CTagPanelPlugin, vk::client::IGUIPlugin>,
                        public qvl::ImportsContainerImpl<CTagPanelPlugin>,
                        public qvl::ObjectImpl {
    Q_OBJECT
public:
    QVL_CLASS_ID("com.velquor.vk.CTagPanelPlugin/1.1")

    CTagPanelPlugin();
    ~CTagPanelPlugin() override;

    QVL_IMPLEMENT_OBJECT(CTagPanelPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CTagPanelPlugin)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    void OnNewDataSelected(qvl::NotifyData& data);

    // The widget of the panel shown now, if any.
    MetadataWidget* Widget() const;

private:
    void ShowMetadataPanel();

    qvl::NotifyRef<vk::IStorageHosts> m_storageHosts;
    qvl::Ref<vk::IData> m_selectedData;
    qvl::Ref<vk::IPanelDialog> m_panel;
    QPointer<MetadataWidget> m_widget;
};
