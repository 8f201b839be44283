// The life of the graphical application: Run and the settings it applies.
#include "Application.h"

#include "AppSettings.h"
#include "MainFrame.h"
#include "NativeQVLFilter.h"
#include "OsgNotifyHandler.h"
#include "PoolThreads.h"
#include "QVLMessageFilter.h"
#include "ThreadMessagePump.h"

#include <FileHeaders/FileShape.h>
#include <qvl/helpers/Environment.h>
#include <qvl/utils/FileSystem.h>
#include <qvl/utils/Utilities.h>

#include <QApplication>
#include <QFile>
#include <QTextStream>

#include <osg/Notify>

#include <dlfcn.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <vk/ILaunchArgs.h>
#include <qvl/interfaces/ICrashDumpServer.h>

namespace {

std::string& FontWeightText()
{
    static std::string weight = "normal";
    return weight;
}

struct DockTabEntry {
    int side;
    int order;
    const char* id;
    const char* title;
    const char* icon;
};

const DockTabEntry kStandardTabs[] = {
    {1, -2, "com.velquor.vk.client.tabs.services/1.0", "Services", ":/VKServerMainFrame/Resources/panel_services.png"},
    {1, -1, "com.velquor.vk.client.tabs.data/1.0", "Data", ":/VKServerMainFrame/Resources/panel_data.png"},
    {0, -5, "com.velquor.vk.client.view.data/1.0", "View", ":/VKServerMainFrame/Resources/panel_view2.png"},
    {0, -4, "com.velquor.vk.client.tabs.hardware/1.0", "Hardware", ":/VKServerMainFrame/Resources/panel_hardware.png"},
    {0, -3, "com.velquor.vk.client.tabs.processing/1.0", "Processing",
     ":/VKServerMainFrame/Resources/panel_processing.png"},
    {0, -2, "com.velquor.vk.client.tabs.information/1.0", "Info", ":/VKServerMainFrame/Resources/panel_info.png"},
    {0, -1, "com.velquor.vk.client.tools.data/1.0", "Tools", ":/VKServerMainFrame/Resources/panel_tools.png"},
    {0, 0, "com.velquor.vk.client.tabs.secondary_display/1.0", "Secondary Display",
     ":/VKServerMainFrame/Resources/panel_secondary_display2.png"},
};

bool ReadConfigString(qvl::IConfig* config, const char* key, std::string* out)
{
    qvl::Ref<qvl::IString> text;
    if (config->GetString(key, text.OutParam(), qvl::CONFIG_VALUE) < 0 || !text || text->GetString() == nullptr)
        return false;
    *out = text->GetString();
    return true;
}

// Qt ends the process with abort() when its X11 platform cannot connect,
// which reads as a crash and leaves a crash report behind. The connection is
// tried first, through the library that Qt's X11 platform loads itself, so
// that a start without a display is an ordinary refusal. Other platforms
// (QT_QPA_PLATFORM, -platform) are left to Qt.
bool UsesX11(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != nullptr && (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0))
            return false;
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform == nullptr || *platform == '\0' || std::strncmp(platform, "xcb", 3) == 0;
}

// The probe's connection stays open until Qt has made its own: an X server
// that resets when its last client leaves (Xvfb without -noreset does) may
// still be resetting when Qt connects right after, and Qt would abort.
struct DisplayProbe {
    void* library = nullptr;
    void* connection = nullptr;
    void (*disconnect)(void*) = nullptr;
};

DisplayProbe& HeldProbe()
{
    static DisplayProbe probe;
    return probe;
}

void ReleaseDisplayProbe()
{
    DisplayProbe& probe = HeldProbe();
    if (probe.connection != nullptr && probe.disconnect != nullptr)
        probe.disconnect(probe.connection);
    if (probe.library != nullptr)
        ::dlclose(probe.library);
    probe = DisplayProbe();
}

bool DisplayOpens()
{
    ReleaseDisplayProbe();
    void* xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (xcb == nullptr)
        return true;  // no X11 client library: Qt's own message is the better one
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
    auto hasError = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
    DisplayProbe& probe = HeldProbe();
    probe.library = xcb;
    probe.disconnect = disconnect;
    if (connect == nullptr || hasError == nullptr || disconnect == nullptr)
        return true;
    probe.connection = connect(nullptr, nullptr);
    const bool opens = probe.connection != nullptr && hasError(probe.connection) == 0;
    if (!opens)
        ReleaseDisplayProbe();
    return opens;
}

}  // namespace

bool CApplication::CanOpenDisplay(int argc, char** argv)
{
    if (!UsesX11(argc, argv) || DisplayOpens())
        return true;
    const char* display = std::getenv("DISPLAY");
    std::cerr << "FacetDesk cannot open the display";
    if (display == nullptr || *display == '\0')
        std::cerr << ": DISPLAY is not set";
    else
        std::cerr << " \"" << display << "\"";
    std::cerr << ". It needs an X11 display; start it in a desktop session or under xvfb-run." << std::endl;
    return false;
}

const char* CApplication::FontWeight() { return FontWeightText().c_str(); }

void CApplication::ExpandEnvironmentVariables(std::string& text) { qvl::ExpandEnvironmentReferences(text); }

bool CApplication::Run(int argc, char** argv)
{
    if (!CanOpenDisplay(argc, argv))
        return false;
    // Under an address-space limit the threads to come keep within what the
    // memory budget leaves them, and no work waits for a thread that cannot
    // be made.
    fileheaders::KeepThreadHeapsWithinTheAddressSpace();
    auto application = std::make_shared<QApplication>(argc, argv);
    StartPoolThreads();
    // QApplication takes the whole of the user's locale on Unix; the C
    // library's numbers stay "C" (as the Windows runtime keeps them), so that
    // files, settings, command lines, peers' messages and logs hold "1.5"
    // under a decimal comma too. Widgets format through QLocale instead.
    std::setlocale(LC_NUMERIC, "C");
    ReleaseDisplayProbe();
    // The GUI thread's framework message queue; its messages reach the native
    // filters, which turn notifications into Qt events.
    auto pump = std::make_unique<CThreadMessagePump>();
    auto nativeFilter = std::make_unique<CNativeQVLFilter>();
    application->installNativeEventFilter(nativeFilter.get());
    // Lives, with no parent, until the process ends: the posted notifications
    // reach their subscribers as long as any Qt application runs.
    static QVLMessageFilter* const messageFilter = new QVLMessageFilter();
    application->installEventFilter(messageFilter);
    Q_INIT_RESOURCE(ShellFrame);

    LoadConfig();
    auto* window = new VKServerMainFrame(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    ApplySettings();

    osg::setNotifyLevel(osg::INFO);
    osg::setNotifyHandler(new OsgNotifyHandler(m_osgLogPath));

    qvl::Ref<vk::ILaunchArgs> parser = GetImport<vk::ILaunchArgs>("CommandLineParamsParser");
    if (parser && parser->Parse(argc, argv) < 0) {
        parser.Reset();
        delete window;
        application->removeNativeEventFilter(nativeFilter.get());
        nativeFilter.reset();
        pump.reset();
        application.reset();
        return false;
    }

    AddDockTab(0, vk::kTabGeneralRight, "General");
    AddDockTab(1, vk::kTabGeneralLeft, "General");
    for (const DockTabEntry& tab : kStandardTabs)
        RegisterDockTab(tab.side, tab.order, tab.id, tab.title, QIcon(tab.icon));

    window->show();
    application->exec();
    // Accordions that outlive the window go with their dock tabs; the
    // windows they lived in are gone.
    m_dockTabs.clear();
    pump.reset();
    application.reset();
    SaveStyleSettings();
    nativeFilter.reset();
    return true;
}

int CApplication::LoadConfig()
{
    CAppSettings::Instance().Load();
    return qvl::STATUS_OK;
}

void CApplication::RedirectStdOut(const std::string& path)
{
    // A relative name is a file of the log folder; a link, a FIFO or any
    // other file that is not regular is refused and the output stays where
    // it was.
    const std::string file = Utilities::GetLogFilePath(path);
    const int fd = FileSystem::OpenLogFile(file);
    if (fd >= 0) {
        std::cout.flush();
        std::fflush(stdout);
        if (!m_stdOut.redirected) {
            m_stdOut.redirected = true;
            m_stdOut.savedFd = ::dup(STDOUT_FILENO);
        }
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
    if (auto crashReports = GetImport<qvl::ICrashDumpServer>("CrashDumpServer"))
        crashReports->AddFile(file.c_str(), "StdOut Log File");
}

int CApplication::ApplySettings()
{
    if (qvl::Ref<qvl::IConfig> config = GetConfig()) {
        std::string text;
        if (ReadConfigString(config, "AppTitle", &text))
            SetAppTitle(text.c_str());
        if (ReadConfigString(config, "HelpLink", &text))
            SetHelpLink(text.c_str());
        if (ReadConfigString(config, "AppIcon", &text)) {
            ExpandEnvironmentVariables(text);
            SetAppIcon(text.c_str());
        }
        if (ReadConfigString(config, "OSGLogPath", &text)) {
            ExpandEnvironmentVariables(text);
            m_osgLogPath = text;
        }
        if (ReadConfigString(config, "StdOutLogPath", &text)) {
            ExpandEnvironmentVariables(text);
            if (!text.empty())
                RedirectStdOut(text);
        }
    }
    std::string weight;
    if (CAppSettings::Instance().GetString("Style\\FontWeight", &weight))
        FontWeightText() = weight;
    QFile sheet(QString(":qdarkstyle/%1").arg(QString::fromStdString(FontWeightText())));
    if (sheet.exists() && sheet.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qApp->setStyleSheet(QTextStream(&sheet).readAll());
    } else {
        std::cout << "Unable to set stylesheet, file not found" << std::endl;
    }
    return qvl::STATUS_OK;
}

int CApplication::SaveStyleSettings()
{
    CAppSettings::Instance().SetString("Style\\FontWeight", FontWeightText());
    CAppSettings::Instance().Save();
    return qvl::STATUS_OK;
}
