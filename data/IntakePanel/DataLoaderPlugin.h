// The File menu's data and project items: opening data into views or layers,
// opening and saving projects, saving data, and loading the files named on
// the command line once the event loop runs.
#pragma once

#include "CommandLineBudget.h"
#include "FileMenuDialog.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/NotifyRef.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/ILogger.h>
#include <vk/ICaseFile.h>
#include <vk/IData.h>
#include <vk/ILaunchArgs.h>
#include <vk/ILoaders.h>
#include <vk/IStorageHosts.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataView.h>
#include <vk/client/IPlugin.h>
#include <vk/coopplugin/ISharedSession.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFileDialog;
class QMainWindow;

class CDataLoaderPlugin : public QObject,
                          public vk::client::IGUIPlugin,
                          public qvl::IImportsContainer,
                          public qvl::Singleton<CDataLoaderPlugin, vk::client::IGUIPlugin>,
                          public qvl::ImportsContainerImpl<CDataLoaderPlugin>,
                          public qvl::ObjectImpl {
    Q_OBJECT
public:
    QVL_IMPLEMENT_OBJECT(CDataLoaderPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CDataLoaderPlugin)
    QVL_CLASS_ID("com.velquor.vk.CDataLoaderPlugin/1.1")
    static qvl::Ref<qvl::ILogger> Logger() { return GetImport<qvl::ILogger>("Logger"); }
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    // What "Save" does with the selected data.
    enum SaveStep { SAVE_TO_FILE, SAVE_SKIPPED, SAVE_ASK_PATH, SAVE_NOTHING_SELECTED, SAVE_TYPE_NOT_WRITABLE };

    // Seams of the menu, the selection rules and the load and save roads; the
    // slots and event handlers call them with the imports.
    int InstallMenuItems(QMainWindow* window, bool withProjects);
    void ApplySelectedData(qvl::IObject* data, vk::IIntakeHubInternal* hub);
    void ApplySelectedProject(qvl::IObject* project);
    void ApplyActiveTab(bool hasActiveTab);
    void SetOpenFilters(const QStringList& filters) { m_openFilters = filters; }
    static QStringList BuildFilterList(qvl::ICollection* loaderProxies);
    SaveStep PlanSave(std::string* path);
    // Whether a saver of the selected data writes files of the path's type.
    bool SaverWrites(const std::string& path) const;
    int SaveDataWith(vk::IIntakeHub* hub, const std::string& path);
    int SaveProjectWith(vk::ICaseFileSaver* saver, const std::string& path);
    // Loads every path separately, in order: "qvlprj" files go to
    // openProject, the rest through the loader named for their extension and
    // then to openData. A load that fails is logged and the next name goes
    // on; a failure of openData stops the list. Only the names that fit in
    // `budget`, by default what this machine can give them now, and no more
    // than the tabs a user can work with are loaded (CCommandLineBudget),
    // each charged what the program's own memory grew by as it loaded
    // (heldNow tells it) where that is more than its estimate; what did
    // not open is told at the end in one error that says why. Returns the
    // number of data items opened, or that failure.
    int LoadPaths(
        const std::vector<std::string>& paths, vk::IIntakeHubInternal* hub, qvl::IObject* options,
        const std::function<int(vk::IData*)>& openData, const std::function<int(const std::string&)>& openProject,
        uint64_t budget = fileheaders::MemoryShare(),
        const std::function<uint64_t()>& heldNow = [] { return fileheaders::MemoryFiguresNow().own; });
    int ChooseLoaderByFilter(const QString& filter, vk::IIntakeHubInternal* hub, qvl::Ref<vk::IDataLoader>* loader);
    // Shows loaded data: in a new view, or as a new layer of the active view.
    int OpenLoadedData(vk::IData* data, bool toLayer);

    QAction* SaveAction() const { return m_saveAction; }
    QAction* SaveAsAction() const { return m_saveAsAction; }
    QAction* SaveProjectAction() const { return m_saveProjectAction; }
    QAction* SaveProjectAsAction() const { return m_saveProjectAsAction; }
    QAction* OpenToLayerAction() const { return m_openToLayerAction; }
    size_t SaverCount() const { return m_savers.size(); }

signals:
    void LoadingFromCommandLineRequested();

public slots:
    void OnLoadDataClicked();
    void OnLoadProjectClicked();
    void OnLoadDataToLayerClicked();
    void OnSaveDataClicked();
    void OnSaveAsDataClicked();
    void OnSaveProjectClicked();
    void OnSaveProjectAsClicked();

private slots:
    void OnLoadingFromCommandLineRequested();

private:
    static qvl::Ref<vk::IIntakeHub4> IntakeHub() { return GetImport<vk::IIntakeHub4>("IntakeHub"); }
    static qvl::Ref<vk::IIntakeHubInternal> HubInternal() { return GetImport<vk::IIntakeHubInternal>("IntakeHub"); }
    static qvl::Ref<vk::IApplication> Application() { return GetImport<vk::IApplication>("Application"); }
    static qvl::Ref<vk::IStorageHosts3> StorageHosts() { return GetImport<vk::IStorageHosts3>("StorageHosts"); }
    static qvl::Ref<vk::ICaseFileLoader> CaseFileLoader() { return GetImport<vk::ICaseFileLoader>("CaseFileLoader"); }
    static qvl::Ref<vk::ICaseFileSaver> CaseFileSaver() { return GetImport<vk::ICaseFileSaver>("CaseFileSaver"); }
    static qvl::Ref<vk::ILaunchArgs> LaunchArgs() { return GetImport<vk::ILaunchArgs>("CommandLineParamsParser"); }
    static qvl::Ref<coop::ISharedSession> SharedSession() { return GetImport<coop::ISharedSession>("SharedSession"); }
    static qvl::Ref<qvl::IStringFactory> StringFactory() { return GetImport<qvl::IStringFactory>("StringFactory"); }
    static qvl::Ref<qvl::ICollectionFactory> CollectionFactory()
    {
        return GetImport<qvl::ICollectionFactory>("CollectionFactory");
    }

    QMainWindow* MainWindow();
    int InitGui();
    // The two data dialogs, made for each request with what the last one
    // kept; none without the application.
    std::unique_ptr<CFileMenuDialog> NewDataDialog(const char* caption);
    std::unique_ptr<CFileMenuDialog> OpenDialog();
    std::unique_ptr<CFileMenuDialog> SaveDialog();
    void OnLoadDataInternal(bool toLayer);
    int LoadOneFile(const std::string& path, const QString& filter, bool toLayer);
    int LoadSeveralFiles(const std::vector<std::string>& paths, const QString& filter, bool toLayer);
    int LoadProject(const std::string& path);
    void SaveData(const std::string& path);
    int SaveProject(const std::string& path);
    void RestoreLastFolder(QFileDialog* dialog);
    void StoreLastFolder(QFileDialog* dialog);
    void OnNewDataSelected(qvl::NotifyData& data);
    void OnNewCaseFileSelected(qvl::NotifyData& data);
    void OnViewActivated(qvl::NotifyData& data);
    void OnRoleChanged(qvl::NotifyData& data);
    void UpdateOpenToLayerAction();
    // This station's role in the room of the tab; master when there is no
    // cooperative plug-in or it cannot tell.
    int RoleOf(vk::IViewTab* tab);

    qvl::NotifyRef<vk::IStorageHosts3> m_storageHosts;
    qvl::Ref<vk::IData> m_selectedData;
    std::vector<qvl::Ref<qvl::IExportProxy>> m_savers;
    qvl::Ref<vk::ICaseFile> m_selectedProject;
    // What the open and the save dialog left for the next request.
    CFileMenuDialog::Kept m_openKept;
    CFileMenuDialog::Kept m_saveKept;
    QPointer<QAction> m_saveAction;
    QPointer<QAction> m_saveAsAction;
    QPointer<QAction> m_saveProjectAction;
    QPointer<QAction> m_saveProjectAsAction;
    QPointer<QAction> m_openToLayerAction;
    QStringList m_openFilters;
    qvl::NotifyRef<coop::ISharedSession> m_sharedSession;
    qvl::NotifyRef<vk::IViewTabsArea2> m_tabsArea;
    // The view last activated; it is not kept alive for the menu's sake.
    qvl::NotifyWeakRef<vk::IDataView2> m_currentView;
};
