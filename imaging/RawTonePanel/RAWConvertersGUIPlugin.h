// The RAW conversion mode menu: while the selected data item is RAW data,
// "Processing → RAW Conversion Mode" lists the converters the component
// manager found, by priority, with the one the data uses checked; choosing
// one makes a converter of that kind the data's converter. Each kind comes
// back with the parameters it had when it was last replaced, and those are
// written to the settings store at shutdown.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/IString.h>
#include <vk/IRawConverterAlgorithm.h>
#include <vk/IStorageHosts.h>
#include <vk/client/IPlugin.h>
#include <vk/server/IRAWPictureData.h>

#include <QActionGroup>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include <map>
#include <string>
#include <utility>

class QAction;

namespace vk {
struct IApplication;
}

class RAWConvertersGUIPlugin : public QObject,
                               public vk::client::IGUIPlugin,
                               public qvl::IImportsContainer,
                               public qvl::Singleton<RAWConvertersGUIPlugin, vk::client::IGUIPlugin>,
                               public qvl::ImportsContainerImpl<RAWConvertersGUIPlugin>,
                               public qvl::ObjectImpl {
    Q_OBJECT
public:
    QVL_CLASS_ID("com.velquor.vk.RAWConvertersGUIPlugin/1.0")

    // Remembered converter texts by (key1, export identifier).
    using Remembered = std::map<std::pair<std::string, std::string>, std::string>;

    RAWConvertersGUIPlugin();
    ~RAWConvertersGUIPlugin() override;

    QVL_IMPLEMENT_OBJECT(RAWConvertersGUIPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(RAWConvertersGUIPlugin)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    void OnNewDataSelected(qvl::NotifyData& data);
    int SelectConverter(const QString& id);
    void StoreCurrentConverter();
    int RestoreConverter(const char* key1, const char* key2, vk::IRawConverterAlgorithm** out);

    const Remembered& RememberedConverters() const { return m_remembered; }
    QMenu* ModeMenu() const { return m_modeMenu.data(); }

public slots:
    void OnRAWConvertionModeChanged(QAction* in_pAction);

private:
    void RebuildMenu();
    void RemoveMenu();
    QMenu* FindOrCreatePipelineMenu(vk::IApplication* application, bool* created);
    int CreateConverter(const char* id, qvl::IFactory** out);
    void WriteRemembered();

    // Guarded: the main window may take its menus with it before we go.
    QPointer<QActionGroup> m_actions;
    QPointer<QMenu> m_modeMenu;
    QPointer<QMenu> m_ownPipelineMenu;
    qvl::NotifyRef<vk::IStorageHosts> m_storageHosts;
    qvl::Ref<vk::server::IImagePipeline> m_pipeline;
    Remembered m_remembered;
};
