// The main window's own form: menu bar with File, View and Help, status bar
// and the actions Exit, Full Screen and Online Help. Plug-ins find the menus
// by their object names.
#pragma once

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

// Makes the fixed parts of the window: setupUi creates, names and arranges the objects, then has
// retranslateUi fill in their texts. The pointers are null until setupUi has run. The objects
// belong to their Qt parents, so deleting this struct deletes none of them.
struct Ui_VKServerMainFrameClass {
    QAction* action_Exit = nullptr;
    QAction* action_Full_Screen = nullptr;
    QAction* actionOnline_help = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* menuFile = nullptr;
    QMenu* menuView = nullptr;
    QMenu* menuHelp = nullptr;
    QStatusBar* statusBar = nullptr;

    void setupUi(QMainWindow* window)
    {
        // A name the window was given earlier is kept.
        if (window->objectName().isEmpty())
            window->setObjectName("VKServerMainFrameClass");
        window->resize(1200, 700);
        window->setStyleSheet(QString());
        action_Exit = new QAction(window);
        action_Exit->setObjectName("action_Exit");
        action_Full_Screen = new QAction(window);
        action_Full_Screen->setObjectName("action_Full_Screen");
        actionOnline_help = new QAction(window);
        actionOnline_help->setObjectName("actionOnline_help");
        // Greyed out until SetHelpLink brings a link that is not empty.
        actionOnline_help->setEnabled(false);
        menuBar = new QMenuBar(window);
        menuBar->setObjectName("menuBar");
        menuBar->setGeometry(QRect(0, 0, 1200, 21));
        menuBar->setStyleSheet(QString());
        menuBar->setNativeMenuBar(true);
        menuFile = new QMenu(menuBar);
        menuFile->setObjectName("menuFile");
        menuView = new QMenu(menuBar);
        menuView->setObjectName("menuView");
        menuHelp = new QMenu(menuBar);
        menuHelp->setObjectName("menuHelp");
        window->setMenuBar(menuBar);
        statusBar = new QStatusBar(window);
        statusBar->setObjectName("statusBar");
        window->setStatusBar(statusBar);
        // The order of these calls is the order of the menus on the bar.
        menuBar->addAction(menuFile->menuAction());
        menuBar->addAction(menuView->menuAction());
        menuBar->addAction(menuHelp->menuAction());
        menuFile->addAction(action_Exit);
        menuView->addAction(action_Full_Screen);
        menuHelp->addAction(actionOnline_help);
        retranslateUi(window);
        // close() goes through closeEvent, so Exit asks the listeners just as the window's own
        // close button does.
        QObject::connect(action_Exit, &QAction::triggered, window, &QWidget::close);
        // Ties slots such as on_action_Full_Screen_triggered to the child object of that name. It
        // must follow the naming above, and renaming either side loses the connection at run time
        // without a compile error.
        QMetaObject::connectSlotsByName(window);
    }

    void retranslateUi(QMainWindow* window)
    {
        const char* context = "VKServerMainFrameClass";
        window->setWindowTitle(QCoreApplication::translate(context, "Vekora Client"));
        action_Exit->setText(QCoreApplication::translate(context, "&Exit"));
        action_Full_Screen->setText(QCoreApplication::translate(context, "&Full Screen"));
        // setShortcut replaces the whole list of shortcuts, so calling this again later would drop
        // the ones the main window adds after setupUi.
        action_Full_Screen->setShortcut(QKeySequence(QCoreApplication::translate(context, "Alt+Return")));
        actionOnline_help->setText(QCoreApplication::translate(context, "Online &Help"));
        menuFile->setTitle(QCoreApplication::translate(context, "&File"));
        menuView->setTitle(QCoreApplication::translate(context, "&View"));
        menuHelp->setTitle(QCoreApplication::translate(context, "&Help"));
    }
};
