// Thread messages delivered on the GUI thread as the running application has
// them: the thread's queue pump and both event filters, installed for the
// life of the object and taken out again even when a test stops early.
#pragma once

#include "NativeQVLFilter.h"
#include "QVLMessageFilter.h"
#include "ThreadMessagePump.h"

#include <QCoreApplication>

struct GuiMessages {
    explicit GuiMessages(QCoreApplication* app) : app(app)
    {
        app->installNativeEventFilter(&native);
        app->installEventFilter(&messages);
    }
    ~GuiMessages()
    {
        app->removeEventFilter(&messages);
        app->removeNativeEventFilter(&native);
    }
    GuiMessages(const GuiMessages&) = delete;
    GuiMessages& operator=(const GuiMessages&) = delete;

    QCoreApplication* app;
    CThreadMessagePump pump;
    CNativeQVLFilter native;
    QVLMessageFilter messages;
};
