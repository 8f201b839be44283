// A GUI plug-in that works one station of a cooperative room inside the
// running program as its user would: with a stone picture open, it signs in
// from the "Cooperative mode" panel, creates a room for the picture's tab
// and invites the other station's user, waits until that user is inside,
// zooms and pans the view with the wheel and a drag (the data view
// controls' own tools), points at the view, and then watches what the other
// station does: its cursor drawn over the view, its taking over as master,
// its room file opened in the tab and its zoom and pan followed. It prints
// what it sees as "REPORT" lines, leaves an empty file named after each step
// it has seen in COOP_E2E_CUES for the other station, and keeps screenshots
// in COOP_E2E_ARTIFACTS. With COOP_E2E_SCENARIO=pages it instead fills the
// screen with the window, measures the fields of the sign-up, sign-in and
// password-restore pages where the panel shows them, and signs in by typing
// into the fields it can reach on screen. With COOP_E2E_SCENARIO=flood it
// signs in to a server that floods it with messages, reads their boxes as
// they come, and closes the window while one is up and another waits.
#include "DriverInput.h"
#include "DriverPlugin.h"

#include <vk/IData.h>
#include <vk/IViewTab.h>
#include <vk/IViewTabsArea.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewLayer.h>
#include <vk/coopplugin/ISharedSession.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace cooptest {

using qvldriver::Number;
using qvldriver::Pause;
using qvldriver::PauseUntil;
using qvldriver::Report;
using qvldriver::ScaleOf;
using qvldriver::ShiftOf;

// Generous bounds for steps that wait for the other station or the server.
constexpr int kStepMs = 40000;

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The page of the cooperative panel shown now: the panel hides a page it
// leaves before the page goes.
QWidget* Page(const char* name)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == name && !widget->isHidden())
            return widget;
    return nullptr;
}

template <class T>
T* OnPage(const char* page, const char* name)
{
    QWidget* shown = Page(page);
    return shown != nullptr ? shown->findChild<T*>(QLatin1String(name)) : nullptr;
}

// The remote cursor of the other station's user, whose colour is magenta.
bool Magenta(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) > 200; }
// The other station's room file, a green picture.
bool Green(QRgb c) { return qRed(c) < 90 && qGreen(c) > 150 && qBlue(c) < 120; }

class CCoopStationDriver : public qvldriver::DriverPlugin<CCoopStationDriver> {
public:
    int Initialize() override
    {
        // A scenario that hangs ends the process instead of the test's time.
        qvldriver::StartWatchdog(200);
        m_app = GetImport<vk::IApplication8>("Application");
        m_session = GetImport<coop::ISharedSession>("SharedSession");
        if (!m_app || !m_session)
            return -1;
        m_app->GetMainWindow(&m_window);
        if (Environment("COOP_E2E_SCENARIO") == "pages")
            QTimer::singleShot(300, [this] { RunPages(); });
        else if (Environment("COOP_E2E_SCENARIO") == "link")
            QTimer::singleShot(300, [this] { RunLink(); });
        else if (Environment("COOP_E2E_SCENARIO") == "flood")
            QTimer::singleShot(300, [this] { RunFlood(); });
        else
            QTimer::singleShot(300, [this] { Run(); });
        return 0;
    }
    int Uninitialize() override
    {
        // The tab, its views and their widgets go while the application
        // still runs, not with this singleton at the process's exit.
        m_view.Reset();
        m_tab.Reset();
        m_area.Reset();
        m_session.Reset();
        m_app.Reset();
        return 0;
    }

private:
    // The file the view's first layer shows, or "".
    static std::string FirstLayerFile(vk::IDataView12* view, int* count)
    {
        qvl::Ref<qvl::ICollection> layers;
        *count = 0;
        if (view->GetLayers(layers.OutParam()) < 0 || !layers || layers->GetCount() == 0)
            return "";
        *count = layers->GetCount();
        qvl::Ref<vk::IData> data;
        qvl::Ref<vk::IDataViewLayer> layer = layers->GetItemRef<vk::IDataViewLayer>(0);
        if (!layer || layer->GetData(data.OutParam()) < 0)
            return "";
        qvl::Ref<vk::IFileData> file = qvl::QueryRef<vk::IFileData>(data.Get());
        qvl::Ref<qvl::IString> name;
        if (!file || file->GetFileName(name.OutParam()) < 0 || !name || name->GetString() == nullptr)
            return "";
        return name->GetString();
    }
    int Role()
    {
        int role = -1;
        m_session->GetRoleOf(m_tab.Get(), &role);
        return role;
    }
    int CountPixels(bool (*match)(QRgb))
    {
        const QImage shot = qvldriver::PictureOf(m_widget);
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                count += match(shot.pixel(x, y)) ? 1 : 0;
        return count;
    }
    // Where the filled square of the colour (a cursor's mark, larger than
    // the strokes of its name) lies on the canvas, as "x,y"; "" when the view
    // shows none.
    std::string SquareOnCanvas(bool (*match)(QRgb))
    {
        const QImage shot = qvldriver::PictureOf(m_widget);
        auto filled = [&](int x, int y) {
            if (x < 0 || y < 0 || x + 3 > shot.width() || y + 3 > shot.height())
                return false;
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx)
                    if (!match(shot.pixel(x + dx, y + dy)))
                        return false;
            return true;
        };
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                if (!filled(x, y))
                    continue;
                // The 3-pixel blocks that fit in the square: their mean
                // corner lies 1.5 pixels short of its centre.
                double sumX = 0.0, sumY = 0.0;
                int blocks = 0;
                for (int by = y; by <= y + 3; ++by)
                    for (int bx = x - 3; bx <= x + 3; ++bx)
                        if (filled(bx, by)) {
                            sumX += bx;
                            sumY += by;
                            ++blocks;
                        }
                const vk::PointF centre{static_cast<float>(sumX / blocks + 1.5),
                                        static_cast<float>(sumY / blocks + 1.5)};
                float canvas[2] = {0.0f, 0.0f};
                m_view->ScreenToCanvas(nullptr, centre, canvas);
                return Number(canvas[0]) + "," + Number(canvas[1]);
            }
        return "";
    }
    // The view, or the whole window before a view is open.
    void Keep(const std::string& name)
    {
        QWidget* shown = m_widget != nullptr ? m_widget : m_window;
        qvldriver::KeepShot(qvldriver::PictureOf(shown), "COOP_E2E_ARTIFACTS", name);
    }
    // Tells the other station that this one has seen the step; the file
    // holds `text`, and appears only once it holds it whole.
    static void Cue(const char* step, const std::string& text = std::string())
    {
        QSaveFile file(QString::fromStdString(Environment("COOP_E2E_CUES")) + "/" + step);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text.data(), static_cast<qint64>(text.size()));
            file.commit();
        }
    }
    // The pointer rests over the view, no button held.
    void Point(QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(m_widget->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(m_widget, &move);
    }
    // Reports `key` with "timeout" and ends the run when `done` never holds.
    bool Await(const char* key, const std::function<bool()>& done, int ms = kStepMs)
    {
        if (PauseUntil(done, ms))
            return true;
        Report(std::string(key) + " timeout");
        Keep(std::string("coop-timeout-") + key);
        Close();
        return false;
    }

    bool OpenStone()
    {
        m_app->GetViewTabsArea(m_area.OutParam());
        int layers = 0;
        // The picture named on the command line, in a tab of its own.
        const bool opened = m_area && PauseUntil(
                                          [&] {
                                              m_tab = qvldriver::TabOf(m_area.Get(), 0);
                                              m_view = qvldriver::ViewOf<vk::IDataView12>(m_tab.Get(), 0);
                                              if (m_view)
                                                  m_view->GetLayersCount(&layers);
                                              return layers >= 1;
                                          },
                                          20000);
        if (!opened) {
            Report("opened timeout");
            Close();
            return false;
        }
        m_widget = qvldriver::WidgetOf(m_view.Get());
        Report("opened tabs=" + std::to_string(m_area->GetTabsCount()) + " layers=" + std::to_string(layers));
        if (!m_view || m_widget == nullptr) {
            Close();
            return false;
        }
        m_area->ActivateTab(m_tab.Get());
        return true;
    }

    // From the start page through the sign-in page to the rooms panel.
    bool SignIn()
    {
        QPushButton* start = nullptr;
        if (!Await("signedin", [&] { return (start = OnPage<QPushButton>("startPage", "signInButton")) != nullptr; }))
            return false;
        start->click();
        QLineEdit* email = nullptr;
        if (!Await("signedin", [&] { return (email = OnPage<QLineEdit>("signindialog", "lineEditEmail")) != nullptr; }))
            return false;
        email->setText(QString::fromStdString(Environment("COOP_E2E_EMAIL")));
        OnPage<QLineEdit>("signindialog", "lineEditPassword")->setText("pw");
        OnPage<QPushButton>("signindialog", "okButton")->click();
        if (!Await("signedin", [&] { return Page("ConnectedUserPanel") != nullptr; }))
            return false;
        QLabel* shown = OnPage<QLabel>("ConnectedUserPanel", "labelEmail");
        Report("signedin email=" + (shown ? shown->text().toStdString() : std::string("<none>")));
        return true;
    }

    // A room for the active tab, this station its master; the other
    // station's user invited and inside.
    bool CreateRoomAndInvite()
    {
        QAction* create = nullptr;
        if (!Await("room", [&] {
                create = OnPage<QAction>("ConnectedUserPanel", "actionCreateRoom");
                return create != nullptr && create->isEnabled();
            }))
            return false;
        create->trigger();
        QLineEdit* title = nullptr;
        if (!Await("room", [&] { return (title = OnPage<QLineEdit>("createroomdialog", "lineEditTitle")) != nullptr; }))
            return false;
        title->setText("Stone E2E");
        OnPage<QPushButton>("createroomdialog", "okButton")->click();
        QGroupBox* room = nullptr;
        if (!Await("room", [&] {
                room = OnPage<QGroupBox>("ConnectedUserPanel", "groupBoxRoom");
                QAction* master = OnPage<QAction>("ConnectedUserPanel", "actionRoleMaster");
                return room != nullptr && room->title() == "Room: Stone E2E" && master != nullptr &&
                       master->isChecked();
            }))
            return false;
        Report("room " + room->title().toStdString() +
               " master=" + std::to_string(Role() == coop::ROLE_MASTER ? 1 : 0));

        OnPage<QLineEdit>("ConnectedUserPanel", "lineEditInviteUserToRoom")
            ->setText(QString::fromStdString(Environment("COOP_E2E_GUEST")));
        OnPage<QAction>("ConnectedUserPanel", "actionInviteUserToRoom")->trigger();
        // The members table shows a role for each member inside the room.
        QAbstractItemModel* members = nullptr;
        int inside = 0;
        if (!Await("guest", [&] {
                auto* table = OnPage<QTableView>("ConnectedUserPanel", "tableViewRoomUsers");
                members = table != nullptr ? table->model() : nullptr;
                inside = 0;
                for (int row = 0; members != nullptr && row < members->rowCount(); ++row)
                    inside += members->index(row, 1).data(Qt::DecorationRole).isNull() ? 0 : 1;
                return inside == 2;
            }))
            return false;
        Report("guest members=" + std::to_string(members->rowCount()) + " inside=" + std::to_string(inside));
        return true;
    }

    // The master's zoom and pan, with the data view controls' wheel and
    // drag; then the pointer rests over the view, and the other station is
    // told to answer with its own cursor there. The pixels of the other
    // station's colour in the view before it is told.
    int ZoomAndPan()
    {
        Report("before scale=" + Number(ScaleOf(m_view.Get())) + " shift=" + ShiftOf(m_view.Get()));
        qvldriver::ZoomWheel(m_widget, 120);
        qvldriver::DragAcross(m_widget, QPoint(60, -40), Qt::MiddleButton, 100);
        Report("zoomed scale=" + Number(ScaleOf(m_view.Get())) + " shift=" + ShiftOf(m_view.Get()));
        Keep("coop-master-zoomed");
        const int before = CountPixels(Magenta);
        // The cue names where on the canvas the pointer rests: the wheel and
        // the drag sent positions of their own before, and the other station
        // answers this one.
        const QPoint at = m_widget->rect().center() + QPoint(-30, 20);
        Point(at);
        float canvas[2] = {0.0f, 0.0f};
        m_view->ScreenToCanvas(nullptr, vk::PointF{static_cast<float>(at.x()), static_cast<float>(at.y())}, canvas);
        Cue("pointed", Number(canvas[0]) + "," + Number(canvas[1]));
        return before;
    }

    void Run()
    {
        if (!OpenStone() || !SignIn() || !CreateRoomAndInvite())
            return;
        const int before = ZoomAndPan();

        // The other station's cursor, in its user's colour, over the view.
        int after = 0;
        if (!Await("cursor", [&] { return (after = CountPixels(Magenta)) > 0; }))
            return;
        Report("cursor before=" + std::to_string(before) + " after=" + std::to_string(after));
        Report("cursorat " + SquareOnCanvas(Magenta));
        Keep("coop-remote-cursor");
        Cue("cursor");

        // The other station takes over: this one follows the room from now.
        if (!Await("role", [&] { return Role() != coop::ROLE_MASTER; }))
            return;
        Report("role " + std::to_string(Role()));

        // The room's file comes down and opens as the view's layer.
        int layers = 0;
        std::string path;
        if (!Await("roomfile", [&] {
                path = FirstLayerFile(m_view.Get(), &layers);
                return QFileInfo(QString::fromStdString(path)).fileName() == "guest-stone.png";
            }))
            return;
        Report("roomfile layers=" + std::to_string(layers) + " path=" + path);
        int green = 0;
        if (!Await("shown", [&] { return (green = CountPixels(Green)) > 0; }))
            return;
        Report("shown green=" + std::to_string(green));

        // The new master's zoom and pan appear in this station's view.
        float scale = 0.0f, x = 0.0f, y = 0.0f;
        std::sscanf(Environment("COOP_E2E_FOLLOW").c_str(), "%f %f %f", &scale, &x, &y);
        if (!Await("followed", [&] {
                float shift[2] = {0.0f, 0.0f};
                m_view->GetCanvasShift(shift);
                return std::fabs(ScaleOf(m_view.Get()) - scale) < 1e-4f && std::fabs(shift[0] - x) < 1e-3f &&
                       std::fabs(shift[1] - y) < 1e-3f;
            }))
            return;
        Report("followed scale=" + Number(ScaleOf(m_view.Get())) + " shift=" + ShiftOf(m_view.Get()));
        Keep("coop-follower");
        Report("done");
        Close();
    }

    void Close() { qvldriver::CloseSoon(m_window); }

    // ---- The pages of the panel, as a user on that screen meets them

    // The widget a click at the field's centre reaches, once the panel is
    // scrolled (as a user scrolls it) so that the field lies in its view.
    QWidget* Reach(QWidget* field)
    {
        for (QWidget* up = field->parentWidget(); up != nullptr; up = up->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(up);
            if (area == nullptr || !area->viewport()->isAncestorOf(field))
                continue;
            const QRect seen(field->mapTo(area->viewport(), QPoint(0, 0)), field->size());
            QScrollBar* bar = area->verticalScrollBar();
            if (seen.bottom() >= area->viewport()->height())
                bar->setValue(bar->value() + seen.bottom() - area->viewport()->height() + 1);
            if (seen.top() < 0)
                bar->setValue(bar->value() + seen.top());
            Pause(50);
        }
        const QRect onScreen(field->mapToGlobal(QPoint(0, 0)), field->size());
        if (!field->isVisible() || !m_window->screen()->geometry().contains(onScreen))
            return nullptr;
        return QApplication::widgetAt(onScreen.center());
    }

    // "fields=N short=S unseen=U": the page's line edits and buttons, those
    // laid out smaller than their size hint, and those a click cannot reach;
    // the first of each is named after the counts.
    std::string Measure(QWidget* page)
    {
        int fields = 0, small = 0, unseen = 0;
        std::string firstSmall, firstUnseen;
        for (QWidget* field : page->findChildren<QWidget*>()) {
            if (field->isHidden() ||
                (qobject_cast<QLineEdit*>(field) == nullptr && qobject_cast<QAbstractButton*>(field) == nullptr))
                continue;
            ++fields;
            const QSize hint = field->sizeHint();
            const std::string name = field->objectName().toStdString();
            if (field->width() < hint.width() || field->height() < hint.height()) {
                if (small++ == 0)
                    firstSmall = " short:" + name + "=" + std::to_string(field->width()) + "x" +
                                 std::to_string(field->height()) + "<" + std::to_string(hint.width()) + "x" +
                                 std::to_string(hint.height());
            }
            QWidget* reached = Reach(field);
            if (reached != field && (reached == nullptr || !field->isAncestorOf(reached))) {
                if (unseen++ == 0)
                    firstUnseen = " unseen:" + name;
            }
        }
        return "fields=" + std::to_string(fields) + " short=" + std::to_string(small) +
               " unseen=" + std::to_string(unseen) + firstSmall + firstUnseen;
    }

    // Waits for the page, measures it, keeps a screenshot and reports
    // "page <name> ..."; null when the page never came.
    QWidget* Visit(const char* name)
    {
        QWidget* page = nullptr;
        if (!Await("pages", [&] { return (page = Page(name)) != nullptr && page->isVisible(); }))
            return nullptr;
        // The panel lays the new page out on its next rounds of events.
        Pause(300);
        Report(std::string("page ") + name + " " + Measure(page));
        Keep(Environment("COOP_E2E_SHOT") + "-" + name);
        return page;
    }

    // A left click where the widget shows on screen, on whatever is there.
    bool ClickOn(QWidget* widget)
    {
        QWidget* reached = widget != nullptr ? Reach(widget) : nullptr;
        if (reached == nullptr)
            return false;
        QTest::mouseClick(reached, Qt::LeftButton, Qt::NoModifier,
                          reached->mapFromGlobal(widget->mapToGlobal(widget->rect().center())));
        return true;
    }

    // Clicks into the field and types the text, as a user does.
    bool TypeInto(QWidget* page, const char* field, const QString& text)
    {
        auto* edit = page->findChild<QLineEdit*>(QLatin1String(field));
        if (!ClickOn(edit) || QApplication::focusWidget() != edit)
            return false;
        edit->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), text);
        return edit->text() == text;
    }

    void RunPages()
    {
        // The window fills the screen, as maximised on a desktop.
        const QRect free = m_window->screen()->availableGeometry();
        m_window->setGeometry(free);
        PauseUntil([&] { return m_window->size() == free.size(); }, 5000);
        // Xvfb has no window manager to make the window active, as a user's
        // first click would.
        QApplication::setActiveWindow(m_window);
        Report("screen " + std::to_string(free.width()) + "x" + std::to_string(free.height()));

        // Each page, and the button that leaves it for the next.
        const std::pair<const char*, const char*> walk[] = {{"startPage", "signUpButton"},
                                                            {"signUpDialog", "cancelButton"},
                                                            {"startPage", "signInButton"},
                                                            {"signindialog", "forgetPasswordButton"},
                                                            {"passwordrestoredialog", "cancelButton"}};
        for (const auto& [name, button] : walk) {
            QWidget* page = Visit(name);
            if (page == nullptr || !ClickOn(page->findChild<QPushButton*>(QLatin1String(button))))
                return Close();
        }
        QWidget* signIn = Visit("signindialog");
        if (signIn == nullptr)
            return Close();
        const bool typed = TypeInto(signIn, "lineEditEmail", QString::fromStdString(Environment("COOP_E2E_EMAIL"))) &&
                           TypeInto(signIn, "lineEditPassword", "pw");
        Report("typed " + std::to_string(typed ? 1 : 0));
        if (!typed || !ClickOn(signIn->findChild<QPushButton*>("okButton")))
            return Close();
        QWidget* rooms = Visit("ConnectedUserPanel");
        if (rooms == nullptr)
            return;
        QLabel* shown = rooms->findChild<QLabel*>("labelEmail");
        Report("signedin email=" + (shown ? shown->text().toStdString() : std::string("<none>")));
        Report("done");
        Close();
    }

    // ---- A room link on the command line

    // The program was started with a link to a room of another station's
    // user: the panel opens on the page the link names, with its e-mail;
    // after the sign-in the user is asked, agrees, and the room comes in a
    // tab of its own that shows the room's file.
    void RunLink()
    {
        m_app->GetViewTabsArea(m_area.OutParam());
        if (!m_area)
            return Close();
        const int tabsBefore = m_area->GetTabsCount();
        const char* pages[] = {"signindialog", "signUpDialog"};
        QWidget* page = nullptr;
        if (!Await("linkpage", [&] {
                for (const char* name : pages)
                    if ((page = Page(name)) != nullptr && page->isVisible())
                        return true;
                return false;
            }))
            return;
        auto* email = page->findChild<QLineEdit*>(QLatin1String("lineEditEmail"));
        Report("linkpage " + page->objectName().toStdString() +
               " email=" + (email != nullptr ? email->text().toStdString() : std::string("<none>")));
        if (page->objectName() != "signindialog")
            return Close();
        // The question comes in a modal box of its own event loop: it is
        // answered from a timer, which runs inside that loop.
        auto* answer = new QTimer(m_window);
        QObject::connect(answer, &QTimer::timeout, answer, [answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible())
                return;
            Report("asked " + box->text().section('\n', 0, 0).toStdString());
            answer->stop();
            box->button(QMessageBox::Yes)->click();
        });
        answer->start(100);
        page->findChild<QLineEdit*>(QLatin1String("lineEditPassword"))->setText("pw");
        page->findChild<QPushButton*>(QLatin1String("okButton"))->click();

        // The room's tab, linked to the room, with the room's file laid out.
        std::string file;
        int layers = 0;
        if (!Await(
                "linkroom",
                [&] {
                    if (m_area->GetTabsCount() != tabsBefore + 1)
                        return false;
                    m_tab = qvldriver::TabOf(m_area.Get(), tabsBefore);
                    m_view = qvldriver::ViewOf<vk::IDataView12>(m_tab.Get(), 0);
                    file = m_view ? FirstLayerFile(m_view.Get(), &layers) : std::string();
                    return !file.empty();
                },
                2 * kStepMs))
            return;
        // The tab follows the room: this user's role in it is the room's.
        Report("linkroom tabs=" + std::to_string(tabsBefore) +
               "+1 file=" + QFileInfo(QString::fromStdString(file)).fileName().toStdString() +
               " layers=" + std::to_string(layers) + " role=" + std::to_string(Role()));
        m_widget = qvldriver::WidgetOf(m_view.Get());
        Keep("coop-link-room");
        Report("done");
        Close();
    }

    // ---- A server that floods the station with its messages

    // The user signs in from the panel; the server answers, sends "wrong
    // token" thousands of times among twenty errors and drops the
    // connection, which the station makes again. Every box of the
    // cooperative mode that opens is counted with those up at the time, and
    // read as a user reads it: its title and text, which must stay as they
    // first showed, and what it tells below them. The user closes the first
    // box once the whole flood waits behind it (the lost connection's box
    // is the eleventh to follow), each later box as it shows, and closes
    // the window while the last box before the lost connection's is up.
    void RunFlood()
    {
        QPushButton* start = nullptr;
        if (!Await("floodpage", [&] { return (start = OnPage<QPushButton>("startPage", "signInButton")) != nullptr; }))
            return;
        start->click();
        QLineEdit* email = nullptr;
        if (!Await("floodpage",
                   [&] { return (email = OnPage<QLineEdit>("signindialog", "lineEditEmail")) != nullptr; }))
            return;
        email->setText(QString::fromStdString(Environment("COOP_E2E_EMAIL")));
        OnPage<QLineEdit>("signindialog", "lineEditPassword")->setText("pw");
        auto* boxes = new BoxCount(m_window);
        qApp->installEventFilter(boxes);
        // The boxes run event loops of their own: the user's steps are made
        // from a timer, which runs inside them.
        auto* user = new QTimer(m_window);
        QObject::connect(user, &QTimer::timeout, user, [this, user, boxes] {
            QMessageBox* box = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<QMessageBox*>(window); BoxCount::Plain(shown) && shown->isVisible())
                    box = shown;
            if (box == nullptr)
                return;
            boxes->Read(box);
            const QString told = box->informativeText();
            if (boxes->read.size() == 1 && !told.endsWith("11 more messages follow."))
                return;
            if (boxes->read.size() == 1 || !told.endsWith("One more message follows.")) {
                box->button(QMessageBox::Ok)->click();
                return;
            }
            user->stop();
            Report("flood boxes=" + std::to_string(boxes->read.size()) + " opened=" + std::to_string(boxes->opened) +
                   " most=" + std::to_string(boxes->most) + " changed=" + std::to_string(boxes->changed));
            for (const BoxCount::Seen& seen : boxes->read)
                Report("box " + seen.title + "|" + seen.text + "|" + seen.told);
            boxes->closing = true;
            Report("done");
            Close();
        });
        user->start(20);
        OnPage<QPushButton>("signindialog", "okButton")->click();
    }

    // Counts the plain message boxes shown, and the most up at once, and
    // keeps what each box read showed; a box that shows once the window is
    // closing is reported.
    struct BoxCount : QObject {
        using QObject::QObject;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* shown = qobject_cast<QMessageBox*>(watched);
            if (event->type() != QEvent::Show || !Plain(shown))
                return false;
            ++opened;
            if (closing)
                Report("late " + shown->text().toStdString());
            int up = 0;
            for (QWidget* window : QApplication::topLevelWidgets())
                up += Plain(qobject_cast<QMessageBox*>(window)) && window->isVisible() ? 1 : 0;
            most = std::max(most, up);
            return false;
        }
        // The box up now, as read: its title and text as it first showed
        // them (a change of either is counted), and what it tells last.
        void Read(QMessageBox* box)
        {
            if (box != last) {
                last = box;
                read.push_back({box->windowTitle().toStdString(), box->text().toStdString(), ""});
            } else if (box->windowTitle().toStdString() != read.back().title ||
                       box->text().toStdString() != read.back().text) {
                ++changed;
            }
            read.back().told = box->informativeText().replace(QLatin1Char('\n'), QStringLiteral(" / ")).toStdString();
        }
        // The program's own error boxes are boxes of a kind of their own.
        static bool Plain(QMessageBox* box)
        {
            return box != nullptr && box->metaObject() == &QMessageBox::staticMetaObject;
        }
        struct Seen {
            std::string title, text, told;
        };
        std::vector<Seen> read;
        QPointer<QMessageBox> last;
        int opened = 0;
        int most = 0;
        int changed = 0;
        bool closing = false;
    };

    qvl::Ref<vk::IApplication8> m_app;
    qvl::Ref<coop::ISharedSession> m_session;
    QMainWindow* m_window = nullptr;
    qvl::Ref<vk::IViewTabsArea> m_area;
    qvl::Ref<vk::IViewTab> m_tab;
    qvl::Ref<vk::IDataView12> m_view;
    QWidget* m_widget = nullptr;
};

}  // namespace cooptest

QVL_REGISTER_EXPORT(cooptest::CCoopStationDriver, "com.velquor.test.CoopStationDriver/1.0");
