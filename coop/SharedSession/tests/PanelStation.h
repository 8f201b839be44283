// One station's dock panel, driven as a user drives it, over its own client
// of the socket.io test server.
#pragma once

#include "Accounts.h"
#include "QtApplication.h"
#include "ScopedEnvironment.h"
#include "SharedSession.h"
#include "panels/CoopPanel.h"

#include "OpenedRooms.h"
#include "VariantFactory.h"

#include <ProxyDouble.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <memory>
#include <string>

namespace sstest {

// One station's dock panel, shown by a plug-in object of its own over its
// own client of the test server. The
// desktop's secret store is kept out of reach, as on a station without one.
class Station {
public:
    explicit Station(const std::string& endpoint)
        : m_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"), m_client(sltest::MakeClient(endpoint))
    {
        // A plug-in object of its own over this station's client: the
        // process's plug-in object stays the one of the client's records.
        session->UseSecretStore(std::make_unique<coop::CSecretStore>(QStringLiteral("FacetDesk session test"), 2000));
        // The values of the slot lists it sends for the rooms it creates.
        qvltest::SetImport(session.Get(), "VariantFactory",
                           static_cast<qvl::IVariantFactory*>(qvl::VariantFactory::Instance().Get()));
        session->BindClient(m_client.Get());
        links = session->Links();
        m_content.reset(session->CreateDockPanel());
        m_content->resize(320, 760);
        m_content->show();
        // A message box is modal and returns only once closed: it is read and
        // closed from a timer, which runs inside the box's own loop. Boxes
        // stand over the panel or over the application's main window.
        QObject::connect(&m_boxCloser, &QTimer::timeout, [this] {
            if (m_holdBoxes)
                return;
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    m_boxTexts.push_back(box->text());
                    box->close();
                }
        });
        m_boxCloser.start(20);
    }

    QWidget* Page() const { return session->PageWidget(); }
    template <class T>
    T* Find(const char* name) const
    {
        return Page() ? Page()->findChild<T*>(QLatin1String(name)) : nullptr;
    }
    void Type(const char* field, const QString& text) const
    {
        if (auto* edit = Find<QLineEdit>(field))
            edit->setText(text);
        else
            ADD_FAILURE() << "no field " << field;
    }
    void Click(const char* button) const
    {
        if (auto* push = Find<QPushButton>(button))
            QTest::mouseClick(push, Qt::LeftButton);
        else
            ADD_FAILURE() << "no button " << button;
    }
    void Trigger(const char* action) const
    {
        if (auto* found = Find<QAction>(action))
            found->trigger();
        else
            ADD_FAILURE() << "no action " << action;
    }
    QString Label(const char* name) const
    {
        auto* label = Find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    bool Checked(const char* action) const
    {
        auto* found = Find<QAction>(action);
        return found != nullptr && found->isChecked();
    }
    coop::CoopPanel* Panel() const { return qobject_cast<coop::CoopPanel*>(Page()); }
    bool ReachesPage(coop::SessionPage page) const
    {
        return sstest::RunUntil([&] { return session->PanelPage() == page; });
    }
    // The text of the oldest message box shown over the panel and not yet
    // taken; every box is closed as soon as it shows.
    QString TakeMessageBox()
    {
        if (!sstest::RunUntil([&] { return !m_boxTexts.empty(); }))
            return QString();
        const QString text = m_boxTexts.front();
        m_boxTexts.pop_front();
        return text;
    }
    coop::ICooperativeClient* Client() const { return m_client.Get(); }
    // While held, the boxes stay up for the test to read and close.
    void HoldMessageBoxes(bool held) { m_holdBoxes = held; }

    // The station's plug-in object, which shows the panel, and its opened
    // rooms, which its rooms panel shows.
    qvl::Ref<coop::CSharedSession> session{new coop::CSharedSession};
    qvl::Ref<coop::COpenedRooms> links;

private:
    sstest::ScopedEnvironment m_bus;
    qvl::Ref<coop::ICooperativeClient> m_client;
    std::unique_ptr<QWidget> m_content;
    std::deque<QString> m_boxTexts;
    QTimer m_boxCloser;
    bool m_holdBoxes = false;
};

}  // namespace sstest
