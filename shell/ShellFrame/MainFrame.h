// The application's one top-level window: menus, the central tab widget,
// the docks that the host adds, the start and orderly stop of the GUI
// plug-ins, the box for logged errors and the saved window geometry.
#pragma once

#include "tabs/ColorTabWidget.h"
#include "ErrorMessageBox.h"
#include "FailureGather.h"
#include "MainFrameForm.h"

#include <vk/IViewTabsArea.h>
#include <vk/client/IPlugin.h>

#include <qvl/helpers/NotifyRef.h>
#include <qvl/interfaces/IApplicationEventsListener.h>
#include <qvl/interfaces/ILogger.h>

#include <QIcon>
#include <QMainWindow>
#include <QPointer>

#include <set>
#include <string>
#include <tuple>
#include <vector>

// A logged record waits in the event queue, or behind a modal box, with a
// reference of its own.
Q_DECLARE_METATYPE(qvl::Ref<qvl::ILogData>)

class VKServerMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit VKServerMainFrame(QWidget* parent);
    ~VKServerMainFrame() override;

    // The process's main window, null before it is built and after it goes.
    static VKServerMainFrame* Instance();

    void SetHelpLink(const char* link);
    void RestoreGeometry();
    void SaveGeometry();
    CColorTabWidget* TabWidget() const { return m_tabWidget.data(); }
    // Every error (or failure) opens a box of its own, on top of those
    // already open, each in an event loop nested in the one below: past this
    // many open boxes a burst of errors (a long list of files that do not
    // open, a damaged file that fails frame after frame) would stack boxes
    // and loops until the stack runs out, so the errors past them are left
    // to the log.
    static constexpr size_t kMaxOpenErrorBoxes = 10;
    // The error box on top, if any is open, and how many are.
    ErrorMessageBox* OpenErrorBox() const { return m_errorBoxes.empty() ? nullptr : m_errorBoxes.back().data(); }
    size_t OpenErrorBoxCount() const { return m_errorBoxes.size(); }

signals:
    void PluginsInit();
    void ErrorLogged(qvl::Ref<qvl::ILogData> in_refLogData);

public slots:
    void on_action_Full_Screen_triggered();
    void on_actionOnline_help_triggered();
    void PluginsInitialize();
    void PluginsInitializeLegacy();
    void PluginsInitializeNew();
    void InitializeAppEventsListenerPlugins();
    // Shows the error in a modal box of its own. The window may be closed
    // and deleted while the box waits; then it returns without touching
    // itself. Once closing, it opens no box.
    void OnErrorLogged(qvl::Ref<qvl::ILogData> record);
    void OnPanelsDisplayToggle();

public:
    // A failure of the calling thread (vk::IFailureBoxes): the errors logged
    // on it until the outermost close are shown, once the event loop runs,
    // in one box, as OnErrorLogged shows one error.
    void OpenFailure();
    void CloseFailure();
    void ShowFailure(const CFailureGather::Failure& failure);

protected:
    void closeEvent(QCloseEvent* event) override;

public:
    // What makes two errors the same: the message, the file and the line,
    // absent texts empty.
    using ErrorKey = std::tuple<std::string, std::string, int>;
    static ErrorKey ErrorKeyOf(qvl::ILogData* record);

private:
    // The user's clicks on the tab bar, taken back to the tabs area.
    void OnTabCloseRequested(int index);
    void OnCurrentTabChanged(int index);
    void OnLogged(qvl::NotifyData& data);
    void OnTabAdded(qvl::NotifyData& data);
    void OnTabRemoved(qvl::NotifyData& data);
    void OnTabActivated(qvl::NotifyData& data);
    void OnTabTitleChanged(qvl::NotifyData& data);
    void OnTabColorChanged(qvl::NotifyData& data);
    void OnTabBarVisibilityChanged(qvl::NotifyData& data);
    void OnTabIconTypeChanged(qvl::NotifyData& data);
    // The modal box of one error or failure; ShowFailure and OnErrorLogged
    // end here.
    void ShowErrorBox(const ErrorKey& key, const QString& text);
    // Calls show(tab, index) with the tab that an event of the tabs area names
    // and the index of its page in the tab bar; asserts when it has none.
    template <class TTab, class Show>
    void ShowTabChange(qvl::NotifyData& data, Show show);
    // The page that shows a tab, and the tab of a page index.
    QWidget* PageOf(vk::IViewTab* tab) const;
    qvl::Ref<vk::IViewTab> TabAt(int index) const;

    Ui_VKServerMainFrameClass* m_ui;
    qvl::NotifyRef<vk::IViewTabsArea9> m_tabsArea;
    QPointer<CColorTabWidget> m_tabWidget;
    std::vector<qvl::Ref<vk::client::IPlugin>> m_legacyPlugins;
    std::vector<qvl::Ref<vk::client::IGUIPlugin>> m_guiPlugins;
    std::vector<qvl::Ref<qvl::IApplicationEventsListenerPlugin>> m_listeners;
    qvl::NotifyRef<qvl::ILogger> m_logger;
    std::set<ErrorKey> m_suppressedErrors;
    CFailureGather m_failures;
    // The open error boxes, the last on top.
    std::vector<QPointer<ErrorMessageBox>> m_errorBoxes;
    QString m_helpLink;
    QIcon m_tabMarkFilled;
    QIcon m_tabMarkEmpty;
    bool m_pluginsInitialized = false;
    bool m_closing = false;
};
