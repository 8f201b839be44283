/*
 * Keeps a submenu of test files and a help entry in the main window's Help menu. ReadConfig fills
 * the test list and the link, and Initialize builds the menu from them, so the configuration has
 * to come first; reading it again later does not redraw the menu. A click leads from the action's
 * object name to the test of that title, whose file is loaded through the storage hosts and opened
 * in the application. If that fails, the test leaves the list and the menu is refilled.
 */
#include "PairTestPanelPlugin.h"

#include <qvl/helpers/Environment.h>
#include <qvl/interfaces/ILogger.h>
#include <vk/IData.h>
#include <vk/IStorageHosts.h>
#include <vk/client/IApplication.h>

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

#include <algorithm>
#include <cctype>

// The source that this file's check lines name.
namespace {
const char* const kCheckSource = "src/PairTestPanelPlugin";
}  // namespace

using namespace qvl;

namespace {

const char* const kExportId = "com.velquor.vk.CPairTestPanelPlugin/1.0";
const char* const kSubmenuName = "menuStereoTests";
const char* const kSeparatorName = "separatorStereoTests";

// A failed read, a missing value and a null string all count as absent and leave *out untouched.
// An empty string counts as present.
bool ReadKey(IConfig* config, const std::string& key, std::string* out)
{
    Ref<IString> value;
    if (config->GetString(key.c_str(), value.OutParam(), CONFIG_VALUE) < 0 || !value || value->GetString() == nullptr)
        return false;
    *out = value->GetString();
    return true;
}

QMenu* HelpMenu(QMainWindow* window)
{
    QMenuBar* bar = window != nullptr ? window->menuBar() : nullptr;
    return bar != nullptr ? bar->findChild<QMenu*>("menuHelp") : nullptr;
}

}  // namespace

int CPairTestPanelPlugin::QueryInterface(const char* id, void** out)
{
    using vk::client::IGUIPlugin;
    return QueryFromTable(
        id, out,
        {QueryPart<IGUIPlugin>(IGUIPlugin::IID(), this), QueryPart<IGUIPlugin>(IObject::IID(), this),
         QueryPart<IGUIPlugin>(IObjectBase::IID(), this), QueryPart<IConfigurable>(IConfigurable::IID(), this),
         QueryPart<IImportsContainer>(IImportsContainer::IID(), this)});
}

int CPairTestPanelPlugin::OnConfigChanged(IConfig* config) { return ReadConfig(config); }

int CPairTestPanelPlugin::ReadConfig(IConfig* config)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(config, kCheckSource, __LINE__);
    std::string link;
    // Without the key the link from an earlier configuration stays, while the tests below are
    // replaced on each read.
    if (ReadKey(config, "HelpLink", &link))
        m_helpLink = link;
    m_tests.clear();
    // The first number lacking a title or a file name ends the list: with Test1, Test2 and Test4
    // configured, only the first two are read.
    for (int n = 1;; ++n) {
        const std::string section = "Test" + std::to_string(n) + "\\";
        std::string title;
        std::string file;
        if (!ReadKey(config, section + "TestTitle", &title) || !ReadKey(config, section + "Filename", &file))
            break;
        // Variables are expanded here, so a later change in the environment shows only after the
        // next read.
        m_tests.emplace_back(title, ExpandVariables(file));
    }
    return STATUS_OK;
}

std::string CPairTestPanelPlugin::ExpandVariables(const std::string& text)
{
    return ExpandedEnvironmentReferences(text);
}

Ref<vk::IApplication> CPairTestPanelPlugin::Application() { return GetImport<vk::IApplication>("Application"); }

QAction* CPairTestPanelPlugin::FindSeparator(vk::IApplication* application)
{
    QMainWindow* window = nullptr;
    if (application == nullptr || application->GetMainWindow(&window) < 0)
        return nullptr;
    QMenu* help = HelpMenu(window);
    return help != nullptr ? help->findChild<QAction*>(kSeparatorName) : nullptr;
}

QMenu* CPairTestPanelPlugin::CreateMenu(vk::IApplication* application)
{
    QVL_RETURN_NULL_IF_AT(application == nullptr, kCheckSource, __LINE__);
    QMainWindow* window = nullptr;
    application->GetMainWindow(&window);
    QVL_RETURN_NULL_IF_AT(window == nullptr, kCheckSource, __LINE__);
    QVL_RETURN_NULL_IF_AT(window->menuBar() == nullptr, kCheckSource, __LINE__);
    QMenu* help = HelpMenu(window);
    QVL_RETURN_NULL_IF_AT(help == nullptr, kCheckSource, __LINE__);

    QAction* separator = FindSeparator(application);
    // Makes the method repeatable: Initialize and UpdateTestsMenu both call it and get the same
    // submenu.
    if (auto* existing = help->findChild<QMenu*>(kSubmenuName))
        return existing;

    auto* submenu = new QMenu("&Stereo Tests", help);
    submenu->setObjectName(kSubmenuName);
    // Taken before the submenu goes in, so first() still means the old top entry. The submenu and
    // then the separator are each put before that entry, which gives submenu, separator, old
    // entries.
    const QList<QAction*> actions = help->actions();
    if (actions.isEmpty())
        help->addMenu(submenu);
    else
        help->insertMenu(actions.first(), submenu);
    // A separator that is still in the menu is used again, so a second one never appears.
    if (separator == nullptr) {
        separator = actions.isEmpty() ? help->addSeparator() : help->insertSeparator(actions.first());
        separator->setObjectName(kSeparatorName);
    }
    return submenu;
}

int CPairTestPanelPlugin::UpdateTestsMenu()
{
    QMenu* submenu = CreateMenu(Application().Get());
    QVL_RETURN_FAIL_IF_NULL_AT(submenu, kCheckSource, __LINE__);
    QAction* insertionPoint = nullptr;
    // Test entries stand above the first separator; it and whatever follows it are kept. The loop
    // runs over a copy of the action list, so deleting an action, which also takes it out of the
    // menu, does not disturb it.
    for (QAction* action : submenu->actions()) {
        if (action->isSeparator()) {
            insertionPoint = action;
            break;
        }
        delete action;
    }
    for (const auto& test : m_tests) {
        // A test without a file is left out of the menu but stays in m_tests, so a later refill
        // lists it if the file has turned up.
        if (!QFileInfo::exists(QString::fromStdString(test.second)))
            continue;
        const QString title = QString::fromStdString(test.first);
        auto* action = new QAction(title, submenu);
        // OpenTest finds the test again by this name, so it must equal the title in m_tests.
        action->setObjectName(title);
        connect(action, &QAction::triggered, this, &CPairTestPanelPlugin::OpenTest);
        // With a separator present the tests go above it in list order; on the first fill there is
        // none and they are appended.
        if (insertionPoint != nullptr)
            submenu->insertAction(insertionPoint, action);
        else
            submenu->addAction(action);
    }
    return STATUS_OK;
}

int CPairTestPanelPlugin::Initialize()
{
    QMenu* submenu = CreateMenu(Application().Get());
    QVL_RETURN_FAIL_IF_NULL_AT(submenu, kCheckSource, __LINE__);
    // Has to run before the separator is added below, so that the tests come first.
    QVL_FORWARD_FAILURE_AT(UpdateTestsMenu(), kCheckSource, __LINE__);
    if (m_helpLink.empty())
        return STATUS_OK;
    submenu->addSeparator();
    auto* help = new QAction("Online Help", submenu);
    help->setObjectName("testingOnlineHelp");
    connect(help, &QAction::triggered, this, &CPairTestPanelPlugin::OpenOnlineHelp);
    submenu->addAction(help);
    return STATUS_OK;
}

int CPairTestPanelPlugin::Uninitialize()
{
    Ref<vk::IApplication> application = Application();
    // CreateMenu serves as the lookup and may build a submenu, with a separator, only for it to be
    // deleted here. The separator is therefore removed second. Deleting null does nothing if there
    // is no window or Help menu.
    delete CreateMenu(application.Get());
    delete FindSeparator(application.Get());
    return STATUS_OK;
}

int CPairTestPanelPlugin::OpenFile(const char* path)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(path, kCheckSource, __LINE__);
    Ref<vk::IStorageHosts2> hosts = GetImport<vk::IStorageHosts2>("StorageHosts");
    QVL_CHECK_PRECOND_AT(hosts, kCheckSource, __LINE__);
    Ref<vk::IData> data;
    QVL_FORWARD_FAILURE_AT(hosts->LoadData(path, data.OutParam()), kCheckSource, __LINE__);
    // A load that reports success but gives no data is treated as a failure too.
    QVL_RETURN_FAIL_IF_NULL_AT(data, kCheckSource, __LINE__);
    Ref<vk::IApplication> application = Application();
    QVL_RETURN_FAIL_IF_NULL_AT(application, kCheckSource, __LINE__);
    QVL_FORWARD_FAILURE_AT(application->OpenData(data.Get(), nullptr), kCheckSource, __LINE__);
    return STATUS_OK;
}

void CPairTestPanelPlugin::OpenTest()
{
    // Set only while a signal is being delivered, so a direct call does nothing.
    QObject* action = sender();
    if (action == nullptr)
        return;
    const std::string title = action->objectName().toStdString();
    auto test = std::find_if(m_tests.begin(), m_tests.end(), [&](const auto& pair) { return pair.first == title; });
    if (test == m_tests.end())
        return;
    const std::string file = test->second;
    if (OpenFile(file.c_str()) >= 0)
        return;
    if (Ref<ILogger> logger = GetImport<ILogger>("Logger")) {
        std::string lower = title;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Only the title is lowered: "Second PAIR" is logged as "second pair", while the path
        // keeps its case.
        const std::string text = "File: " + file + " was not loaded! The " + lower + " will be removed from the list";
        logger->Log("Main", 5, kExportId, "CPairTestPanelPlugin::OpenTest", __FILE__, __LINE__, text.c_str());
    }
    m_tests.erase(test);
    UpdateTestsMenu();
}

void CPairTestPanelPlugin::OpenOnlineHelp()
{
    // The configuration may have emptied the link after the entry was built.
    if (m_helpLink.empty())
        return;
    QDesktopServices::openUrl(QUrl(QString::fromStdString(m_helpLink), QUrl::TolerantMode));
}
