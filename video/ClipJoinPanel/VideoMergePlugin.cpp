#include "VideoMergePlugin.h"

#include "StereoMergeDialog.h"

#include <qvl/Result.h>
#include <qvl/utils/QtUtils.h>
#include <vk/ILoaders.h>
#include <vk/client/ApplicationParts.h>

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// The source and lines that the menu's check lines have always named.
constexpr const char* kFile = "src/VideoMergePlugin";

QMainWindow* MainWindow()
{
    qvl::Ref<vk::IApplication> application = CVideoMergePlugin::GetImport<vk::IApplication>("Application");
    return vk::MainWindowOf(application.Get());
}

}  // namespace

int CVideoMergePlugin::QueryInterface(const char* id, void** out)
{
    using vk::client::IGUIPlugin;
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<IGUIPlugin>(IGUIPlugin::IID(), this), qvl::QueryPart<IGUIPlugin>(qvl::IObject::IID(), this),
         qvl::QueryPart<IGUIPlugin>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CVideoMergePlugin::Initialize()
{
    // Without its place in the menu the application runs on without it.
    InstallMenuAction();
    return 0;
}

void CVideoMergePlugin::InstallMenuAction()
{
    QMainWindow* window = MainWindow();
    if (window == nullptr)
        return;
    QMenuBar* bar = window->menuBar();
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(bar, kFile, 49);
    auto* fileMenu = bar->findChild<QMenu*>("menuFile");
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(fileMenu, kFile, 52);
    QAction* exit = QtUtils::FindMenuAction(bar, "action_Exit");
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(exit, kFile, 55);
    mergeAction = new QAction("&Merge movies...", fileMenu);
    mergeAction->setShortcut(QKeySequence(tr("Ctrl+Alt+M")));
    connect(mergeAction, &QAction::triggered, this, &CVideoMergePlugin::OnMerge);
    fileMenu->insertAction(exit, mergeAction);
    fileMenu->insertSeparator(exit);
}

int CVideoMergePlugin::Uninitialize()
{
    delete mergeAction.data();
    mergeAction = nullptr;
    return 0;
}

void CVideoMergePlugin::OnMerge()
{
    QMainWindow* window = MainWindow();
    if (window == nullptr)
        return;
    qvl::Ref<vk::IIntakeHub> hub = GetImport<vk::IIntakeHub>("DataLoader");
    StereoMergeGuiController controller(hub.Get());
    // The hub is held weakly by the job; this reference is not needed on.
    hub.Reset();
    {
        StereoMergeDialog dialog(&controller, window);
        dialog.setWindowTitle("Merge Videos");
        dialog.exec();
    }
    // The controller goes after the dialog; it stops a merge still running
    // and waits for it.
}
