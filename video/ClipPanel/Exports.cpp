// The plug-in's export table: the video mouse navigation instrument, the
// video GUI plug-in and the video locker; and the icons, registered with Qt
// for as long as the library is loaded.
#include "VideoLockerPlugin.h"
#include "VideoMouseNavigationInstrument.h"
#include "VideoPlugin.h"

#include <qvl/PlugDLL.h>

#include <QtGlobal>

static void RegisterVideoIcons() { Q_INIT_RESOURCE(ClipPanel); }
static void UnregisterVideoIcons() { Q_CLEANUP_RESOURCE(ClipPanel); }

namespace {

struct VideoIcons {
    VideoIcons() { RegisterVideoIcons(); }
    ~VideoIcons() { UnregisterVideoIcons(); }
} videoIcons;

}  // namespace

QVL_REGISTER_EXPORT(CVideoMouseNavigationInstrument, "com.velquor.vk.CVideoMouseNavigationInstrument/1.0");
QVL_REGISTER_EXPORT(CVideoPlugin, "com.velquor.vk.CVideoPlugin/2.0");
QVL_REGISTER_EXPORT(CVideoLockerPlugin, "com.velquor.vk.CVideoLockerPlugin/1.0");
