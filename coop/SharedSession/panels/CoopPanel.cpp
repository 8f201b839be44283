/*
 * Builds the form with the user's rooms and keeps it in step with the cooperative client. Events
 * from the client, the tabs area and the opened rooms reload the room list, update the create-room
 * action, or do both, on the panel's thread. A selection in the rooms table leads through
 * roomSelected to ShowRoom, which fills the lower half and sets m_currentRoomId, the room that the
 * role, invite and disconnect gestures act on. These gestures only emit signals; the form changes
 * when a later event reloads the list. Widgets must be built and models attached before the first
 * list is loaded.
 */
#include "CoopPanel.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "FormStyle.h"
#include "GridSeparatorsDelegate.h"
#include "OwnerThread.h"
#include "SettingsDialog.h"
#include "SharedSession.h"

#include <qvl/Result.h>
#include <qvl/helpers/Logger.h>
#include <vk/client/ApplicationParts.h>

#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace coop {

namespace {

constexpr const char* kLinkExtension = ".qvlfilelinkdata";

// The form's texts are translated in the form's own name.
QString Tr(const char* text) { return QCoreApplication::translate("ConnectedUserPanel", text); }

// The room must not be null, so callers test it first. The id is returned as a copy that does not
// depend on the string object fetched here.
std::string IdOf(IRoom* room)
{
    qvl::Ref<qvl::IString> id;
    room->GetId(id.OutParam());
    return TextOf(id.Get());
}

// The button takes its text, icon, tip, and enabled and checked state from the action and follows
// later changes. The rest of the panel therefore switches actions and leaves the buttons alone.
QToolButton* ToolButton(const char* name, QAction* action, QWidget* parent, bool expanding)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIconSize(QSize(24, 24));
    button->setDefaultAction(action);
    if (expanding) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    return button;
}

}  // namespace

// Names a group of files by its first and last file: a.mp4, b.mp4 and c.mp4 give "a.mp4 .. c.mp4".
// Only the end of the finished line decides whether it is a link, but then the extension is
// replaced wherever it occurs, so a group of two links shows " [Local]" after both names. Without
// file names the line is empty.
QString RoomFilesLine(const std::vector<std::string>& fileNames)
{
    if (fileNames.empty())
        return QString();
    QString line = QString::fromStdString(fileNames.front());
    if (fileNames.size() > 1)
        line += QStringLiteral(" .. ") + QString::fromStdString(fileNames.back());
    // The room holds only a link: each station finds the media in its own
    // local folders.
    if (line.endsWith(QLatin1String(kLinkExtension), Qt::CaseSensitive))
        line.replace(QLatin1String(kLinkExtension), QStringLiteral(" [Local]"), Qt::CaseSensitive);
    return line;
}

CoopPanel::CoopPanel(ICooperativeClient* client, IOpenedRooms* openedRooms, int cursorSize)
    : m_client(client),
      m_openedRooms(openedRooms),
      m_roomsModel(new CRoomsTableViewModel(client)),
      m_membersModel(new CUsersInRoomTableViewModel()),
      m_cursorSize(cursorSize)
{
    // A queued connection has to copy its arguments and finds their type by name, so the type of
    // roleRequested's argument is registered before anyone can connect to that signal.
    qRegisterMetaType<coop::UserRole>("coop::UserRole");
    QVL_ASSERT_AND_RETURN_IF_NULL(client);
    QVL_ASSERT_AND_RETURN_IF_NULL(openedRooms);
    // Comes before any event is connected, because the handlers use the actions and labels of the
    // form without testing them for null.
    BuildForm();
    const qvl::Ref<CSharedSession> plugin = CSharedSession::OfClient(client);
    m_factory = plugin->Import<ICooperativeClientFactory>("CooperativeClientFactory");
    const qvl::Ref<vk::IApplication> application = plugin->Import<vk::IApplication>("Application");
    m_mainWindow = vk::MainWindowOf(application.Get());
    // The events of the client, the tabs area and the registry come on
    // their own threads; the panel is changed on its own.
    m_tabsArea = vk::TabsAreaOf<vk::IViewTabsArea>(application.Get()).Get();
    if (m_tabsArea)
        m_tabsArea.Connect(&vk::IViewTabsArea::TabActivated, this, &CoopPanel::OnTabsOrLinksChanged);
    // All these events lead to the same full reload, so nothing is read from the event itself and
    // another event needs no more than an entry in this list.
    for (auto event : {&ICooperativeClient::RoomUserDataChanged, &ICooperativeClient::RoomSlotListChanged,
                       &ICooperativeClient::RoomUserListChanged, &ICooperativeClient::RoomTitleChanged,
                       &ICooperativeClient::RoomUserRoleChanged, &ICooperativeClient::RoomAdded,
                       &ICooperativeClient::RoomRemoved, &ICooperativeClient::RoomUserPresenceChanged,
                       &ICooperativeClient::RoomFileListChanged, &ICooperativeClient::UserToRoomNotificationReceived})
        m_client.Connect(event, this, &CoopPanel::OnClientEvent);
    // These events can change only whether the active tab may get a new room. Cleared is connected
    // separately because it reloads the room list as well.
    for (auto event : {&IOpenedRooms::StatusChanged, &IOpenedRooms::LinkAdded, &IOpenedRooms::LinkRemoved})
        m_openedRooms.Connect(event, this, &CoopPanel::OnTabsOrLinksChanged);
    m_openedRooms.Connect(&IOpenedRooms::Cleared, this, &CoopPanel::OnLinksCleared);
    qvl::Ref<IUser> me;
    client->GetThisUser(me.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL(me.Get());
    qvl::Ref<qvl::IString> email;
    me->GetEmail(email.OutParam());
    m_email->setText(QString::fromStdString(TextOf(email.Get())));
    // Must run before OnRoomListChanged: it gives the table its model, and with it a selection
    // model, and connects roomSelected to ShowRoom. Without that the first list would leave the
    // room part of the form unfilled.
    ConnectGestures();
    UpdateCreateRoomAction();
    OnRoomListChanged();
    SetupInviteCompleter();
}

CoopPanel::~CoopPanel()
{
    QVL_LOG_AS(CSharedSession, ::qvl::LOG_DEBUG, "CoopPanel::~CoopPanel") << "CoopPanel destructor";
    // Events raised on other threads from now on find no panel.
    m_tabsArea.ReleaseConnections();
    m_openedRooms.ReleaseConnections();
    m_client.ReleaseConnections();
}

void CoopPanel::BuildForm()
{
    setObjectName(QStringLiteral("ConnectedUserPanel"));
    resize(284, 565);
    setWindowTitle(Tr("ConnectedUserPanel"));
    // The actions are children of the panel and are deleted with it. They are made before the
    // layouts, since each tool button needs its action when it is created.
    auto makeAction = [this](const char* name, const QString& text, const QString& tip, const char* icon,
                             bool checkable) {
        auto* action = new QAction(QIcon(QStringLiteral(":/Cooperative/Resources/") + QLatin1String(icon)), text, this);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(tip);
        action->setCheckable(checkable);
        return action;
    };
    m_signOut = makeAction("actionSignout", Tr("Sign out"), Tr("Sign out from your account"), "SignOut-24.png", false);
    m_createRoom = makeAction("actionCreateRoom", Tr("Create room"),
                              Tr("Create new online room for opened media in active tab"), "NewRoom-24.png", false);
    m_connect = makeAction("actionConnect", Tr("Connect"),
                           Tr("Connect to the online room and open its media in a new tab"), "Connect-24.png", false);
    m_disconnect =
        makeAction("actionDisconnect", Tr("Disconnect"), Tr("Leave cooperation room"), "Disconnect-24.png", false);
    // The index in m_roles is also the distance from kRoleGuest: RequestRole and ShowRoom are
    // given kRoleGuest + i. The order guest, listener, master must therefore match the order of
    // the role values.
    m_roles[0] = makeAction("actionRoleGuest", Tr("Guest"),
                            Tr("Request guest role in the room (view-only role).") + "\n" +
                                Tr("Presentation settings are controlled by room master user."),
                            "Guest-24.png", true);
    m_roles[1] = makeAction("actionRoleListener", Tr("Listener"),
                            Tr("Request active listener role in the room.") + "\n" +
                                Tr("Your cursor is visible to other room users.") + "\n" +
                                Tr("Presentation settings are controlled by room master user."),
                            "Listener-24.png", true);
    m_roles[2] = makeAction("actionRoleMaster", Tr("Master"),
                            Tr("Request master role in the room.") + "\n" +
                                Tr("Your mouse cursor is visible to other room users.") + "\n" +
                                Tr("You control presentation settings for all room users."),
                            "Master-24.png", true);
    m_inviteAction = makeAction("actionInviteUserToRoom", Tr("Invite user to room"),
                                Tr("Invite specified user to the selected room"), "AddUser-24.png", false);
    m_settings = makeAction("actionSettings", Tr("Settings"), Tr("Show settings dialog"), "Settings.png", false);

    QVBoxLayout* column = Margined(new QVBoxLayout(this), "verticalLayout");
    QFrame* frame = RaisedFrame("frame", this);
    auto* account = new QHBoxLayout(frame);
    account->setObjectName(QStringLiteral("horizontalLayout"));
    account->setSpacing(6);
    // Left and right the style's margins.
    account->setContentsMargins(-1, 6, -1, 6);
    m_email = new QLabel(Tr("user email"), frame);
    m_email->setObjectName(QStringLiteral("labelEmail"));
    m_email->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    account->addWidget(m_email);
    for (QToolButton* button : {ToolButton("toolButtonSettings", m_settings, frame, false),
                                ToolButton("toolButtonSignOut", m_signOut, frame, false)}) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
        account->addWidget(button);
    }
    column->addWidget(frame);

    auto* roomsGroup = new QGroupBox(Tr("Rooms"), this);
    roomsGroup->setObjectName(QStringLiteral("groupBoxRooms"));
    QVBoxLayout* roomsColumn = Margined(new QVBoxLayout(roomsGroup), "verticalLayout_2");
    roomsColumn->addWidget(ToolButton("toolButtonCreateRoom", m_createRoom, roomsGroup, true));
    m_rooms = new QTableView(roomsGroup);
    m_rooms->setObjectName(QStringLiteral("tableViewRooms"));
    // With editing off, a double click cannot open an editor in the cell; activating a row asks
    // for a connection to its room instead.
    m_rooms->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rooms->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rooms->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rooms->setShowGrid(false);
    m_rooms->horizontalHeader()->hide();
    m_rooms->verticalHeader()->hide();
    roomsColumn->addWidget(m_rooms);
    column->addWidget(roomsGroup);

    m_roomGroup = new QGroupBox(Tr("Room"), this);
    m_roomGroup->setObjectName(QStringLiteral("groupBoxRoom"));
    QVBoxLayout* roomColumn = Margined(new QVBoxLayout(m_roomGroup), "verticalLayout_3");
    auto* entry = new QHBoxLayout();
    entry->setObjectName(QStringLiteral("horizontalLayout_2"));
    entry->addWidget(ToolButton("toolButtonConnect", m_connect, m_roomGroup, true));
    entry->addWidget(ToolButton("toolButtonDisconnect", m_disconnect, m_roomGroup, true));
    roomColumn->addLayout(entry);
    auto* roleGroup = new QGroupBox(Tr("My role in room"), m_roomGroup);
    roleGroup->setObjectName(QStringLiteral("groupBoxRoleInRoom"));
    auto* roleRow = Margined(new QHBoxLayout(roleGroup), "horizontalLayout_3");
    const char* const roleButtons[] = {"toolButtonRoleGuest", "toolButtonRoleListener", "toolButtonRoleMaster"};
    for (int i = 0; i < 3; ++i) {
        QToolButton* button = ToolButton(roleButtons[i], m_roles[i], roleGroup, false);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        roleRow->addWidget(button);
    }
    roomColumn->addWidget(roleGroup);
    auto* usersGroup = new QGroupBox(Tr("Room users"), m_roomGroup);
    usersGroup->setObjectName(QStringLiteral("groupBoxRoomUsers"));
    QVBoxLayout* usersColumn = Margined(new QVBoxLayout(usersGroup), "verticalLayout_4");
    m_members = new QTableView(usersGroup);
    m_members->setObjectName(QStringLiteral("tableViewRoomUsers"));
    // This policy makes the view emit customContextMenuRequested, on which the notification menu
    // depends; with the default policy that signal would not come.
    m_members->setContextMenuPolicy(Qt::CustomContextMenu);
    m_members->setSelectionMode(QAbstractItemView::SingleSelection);
    m_members->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_members->setShowGrid(false);
    usersColumn->addWidget(m_members);
    auto* inviteRow = new QHBoxLayout();
    inviteRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    m_invite = new QLineEdit(usersGroup);
    m_invite->setObjectName(QStringLiteral("lineEditInviteUserToRoom"));
    m_invite->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Only a hint for on-screen keyboards and other input methods. It does not keep wrong text
    // out, so Invite checks the address itself.
    m_invite->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_invite->setPlaceholderText(Tr("Invite new user to room by email"));
    inviteRow->addWidget(m_invite);
    inviteRow->addWidget(ToolButton("toolButtonAddUserToRoom", m_inviteAction, usersGroup, false));
    usersColumn->addLayout(inviteRow);
    roomColumn->addWidget(usersGroup);
    auto* filesGroup = new QGroupBox(Tr("Room files"), m_roomGroup);
    filesGroup->setObjectName(QStringLiteral("groupBox"));
    QVBoxLayout* filesColumn = Margined(new QVBoxLayout(filesGroup), "verticalLayout_5");
    m_files = new QListView(filesGroup);
    m_files->setObjectName(QStringLiteral("listViewRoomFiles"));
    filesColumn->addWidget(m_files);
    roomColumn->addWidget(filesGroup);
    column->addWidget(m_roomGroup);
}

void CoopPanel::ConnectGestures()
{
    // The button is found by its object name, so renaming it in BuildForm needs the same change
    // here; otherwise findChild gives null and the click opens no dialog.
    connect(findChild<QToolButton*>(QStringLiteral("toolButtonSettings")), &QToolButton::clicked, this,
            &CoopPanel::onSettingsClicked);
    // Signing out and creating a room are passed straight on as signals of the panel, which does
    // nothing else with them.
    connect(m_signOut, &QAction::triggered, this, &CoopPanel::signOutClicked, Qt::DirectConnection);
    connect(m_createRoom, &QAction::triggered, this, &CoopPanel::createRoomClicked, Qt::DirectConnection);

    // Sizes follow the main window's font, so the tables keep their
    // proportions: a sixth of the width of "0", multiples cut toward zero.
    const double x = QFontMetrics(m_mainWindow ? m_mainWindow->font() : QApplication::font())
                         .horizontalAdvance(QStringLiteral("0")) /
                     6.0;
    // If "0" is 7 pixels wide, x is 7/6 and times(40) gives 46, cut from 46.67; at 9 pixels x is
    // 1.5 and times(40) gives 60.
    const auto times = [x](int factor) { return static_cast<int>(x * factor); };
    // The model goes in before the column settings below: a header without a model has no
    // sections, so widths and resize modes would have nothing to apply to.
    m_rooms->setModel(m_roomsModel.Get());
    m_rooms->setFixedHeight(times(300));
    // A view does not take ownership of its delegate; the table is given as parent so that the
    // delegate is deleted with it.
    m_rooms->setItemDelegate(new GridSeparatorsDelegate(m_rooms));
    m_rooms->verticalHeader()->hide();
    m_rooms->verticalHeader()->setDefaultSectionSize(times(40));
    m_rooms->setColumnWidth(2, 20);
    m_rooms->setColumnWidth(0, 20);
    m_rooms->horizontalHeader()->hide();
    m_rooms->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_rooms->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_rooms->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    // The window context lets the key work while the focus is on another widget of the same
    // window. The handler takes the table's current row, and a null room ends it before a signal
    // is sent.
    auto* remove = new QShortcut(QKeySequence::Delete, m_rooms, nullptr, nullptr, Qt::WindowShortcut);
    connect(remove, &QShortcut::activated, this, [this] {
        qvl::Ref<IRoom> room = m_roomsModel->GetRoomAtIndex(m_rooms->currentIndex());
        QVL_ASSERT_AND_RETURN_IF_NULL(room.Get());
        emit roomDeletingRequested(QString::fromStdString(IdOf(room.Get())));
    });
    // Activation uses the row it is given, not m_currentRoomId, and asks for the connection
    // without looking at whether the user has entered the room already.
    connect(m_rooms, &QTableView::activated, this, [this](const QModelIndex& index) {
        qvl::Ref<IRoom> room = m_roomsModel->GetRoomAtIndex(index);
        QVL_ASSERT_AND_RETURN_IF_NULL(room.Get());
        emit roomConnectingRequested(QString::fromStdString(IdOf(room.Get())));
    });
    // The selection model exists only once setModel has run, and setting another model would
    // replace it, so this connection has to be made after that call and again after any new one.
    connect(m_rooms->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                qvl::Ref<IRoom> room = m_roomsModel->GetRoomAtIndex(current);
                emit roomSelected(room ? QString::fromStdString(IdOf(room.Get())) : QString());
            });
    // The panel listens to its own signal, so every way of choosing a room, by mouse, keyboard or
    // reload, fills the form through the same step. An id that the model does not find leads to
    // ShowRoom with null, which empties the room part.
    connect(this, &CoopPanel::roomSelected, this,
            [this](const QString& roomId) { ShowRoom(m_roomsModel->GetRoomById(roomId.toUtf8().constData()).Get()); });
    connect(m_connect, &QAction::triggered, this, [this] {
        QVL_ASSERT_AND_RETURN_IF(m_currentRoomId.isEmpty());
        // The room is looked up again at the click, so a request is sent only for a room that the
        // model still holds.
        qvl::Ref<IRoom> room = m_roomsModel->GetRoomById(m_currentRoomId.toUtf8().constData());
        QVL_ASSERT_AND_RETURN_IF_NULL(room.Get());
        emit roomConnectingRequested(QString::fromStdString(IdOf(room.Get())));
    });
    connect(m_disconnect, &QAction::triggered, this, [this] {
        QVL_ASSERT_AND_RETURN_IF(m_currentRoomId.isEmpty());
        emit roomDisconnectingRequested(m_currentRoomId);
    });
    for (int i = 0; i < 3; ++i)
        connect(m_roles[i], &QAction::triggered, this, [this, i] { RequestRole(kRoleGuest + i); });

    // As with the rooms table, the model comes first, because the column settings need existing
    // columns.
    m_members->setModel(m_membersModel.Get());
    m_members->verticalHeader()->hide();
    m_members->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_members->verticalHeader()->setDefaultSectionSize(times(20));
    m_members->setColumnWidth(1, 20);
    m_members->setColumnWidth(2, 20);
    m_members->horizontalHeader()->hide();
    m_members->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_members->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_members->setFixedHeight(times(120));
    connect(m_members, &QTableView::customContextMenuRequested, this, &CoopPanel::onUsersInRoomContextMenuRequested);
    connect(m_inviteAction, &QAction::triggered, this, &CoopPanel::Invite);
    m_files->setModel(&m_roomFiles);
}

// The lambda captures nothing and uses only the panel handed to it, so nothing from the event has
// to stay alive until the panel's thread runs it.
void CoopPanel::OnClientEvent(qvl::NotifyData&)
{
    RunOnOwnerThread(this, [](CoopPanel* self) { self->OnRoomListChanged(); });
}

void CoopPanel::OnTabsOrLinksChanged(qvl::NotifyData&)
{
    RunOnOwnerThread(this, [](CoopPanel* self) { self->UpdateCreateRoomAction(); });
}

void CoopPanel::OnLinksCleared(qvl::NotifyData&)
{
    RunOnOwnerThread(this, [](CoopPanel* self) {
        self->OnRoomListChanged();
        self->UpdateCreateRoomAction();
    });
}

// Reads the whole list again from the client. When the client is gone the factory supplies a list
// instead, so that the table does not keep the old rooms. If no list can be had, the method
// returns before the model is touched.
void CoopPanel::OnRoomListChanged()
{
    qvl::Ref<IRoomList> list;
    if (qvl::Ref<ICooperativeClient> client = m_client.Lock())
        client->GetRoomList(list.OutParam());
    else if (m_factory)
        m_factory->CreateRoomList(list.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL(list.Get());
    UpdateRoomsModel(list.Get());
    // With a duration of 0 the alert lasts until the window is activated; if the window is active
    // already, nothing happens.
    QApplication::alert(m_mainWindow ? m_mainWindow.data() : window(), 0);
}

// Replaces the list and keeps the shown room selected even if its row has moved. With rooms A, B
// and C and B shown, removing B selects C, now in row 1. With C shown, removing C leaves two rows,
// so row 2 is cut back to 1 and B is selected. An empty list gives -1, which clears the selection.
void CoopPanel::UpdateRoomsModel(IRoomList* list)
{
    // Copied before the model changes, because a selection change during the replacement would run
    // ShowRoom and overwrite m_currentRoomId. The old row must be looked up now for the same kind
    // of reason: afterwards the room may be gone.
    const QByteArray current = m_currentRoomId.toUtf8();
    const int oldRow = m_roomsModel->FindRowOfRoom(current.constData());
    m_roomsModel->SetRoomList(list);
    int newRow = m_roomsModel->FindRowOfRoom(current.constData());
    if (newRow < 0) {
        // The room shown is gone: the one that took its place comes into view.
        newRow = oldRow;
        if (newRow >= m_roomsModel->rowCount())
            newRow = m_roomsModel->rowCount() - 1;
    }
    SelectRoomRow(newRow);
}

// A row outside the model is allowed and means that no room is selected.
void CoopPanel::SelectRoomRow(int row)
{
    const qvl::Ref<IRoom> room = m_roomsModel->GetRoomAt(row);
    // The selection model is null until ConnectGestures has set the table's model.
    if (m_rooms != nullptr && m_rooms->selectionModel() != nullptr) {
        if (row < 0 || row >= m_roomsModel->rowCount())
            m_rooms->selectionModel()->clear();
        else
            m_rooms->selectionModel()->setCurrentIndex(m_roomsModel->index(row, 1), QItemSelectionModel::SelectCurrent);
    }
    // Emitted here as well because the selection model reports only a change of row. After a
    // reload the row is often the same while title, role or members are new, and ShowRoom must
    // still run. When the row does change, ShowRoom runs twice for the same room.
    emit roomSelected(room ? QString::fromStdString(IdOf(room.Get())) : QString());
}

// An id that is not found gives a negative row, which clears the selection.
void CoopPanel::SelectRoomById(const char* roomId) { SelectRoomRow(m_roomsModel->FindRowOfRoom(roomId)); }

// Fills the room part of the form, or empties it when room is null. Everything is read afresh, so
// calling it again for the same room is how the form gets refreshed.
void CoopPanel::ShowRoom(IRoom* room)
{
    const qvl::Ref<ICooperativeClient> client = m_client.Lock();
    if (!client)
        return;
    bool entered = false;
    UserRole role = kRoleGuest;
    if (room != nullptr) {
        qvl::Ref<IUserInRoom> me;
        // Returning here leaves the form and m_currentRoomId as they were, so both still belong to
        // the previous room. A call that succeeds without a user counts as a room that is not
        // entered.
        QVL_ASSERT_AND_RETURN_IF_FAILED(client->GetThisUserInRoom(IdOf(room).c_str(), me.OutParam()));
        if (me) {
            entered = me->IsEntered();
            role = me->GetRole();
        }
    }
    // Set before UpdateRoomFiles is called at the end, since that method finds the room through
    // this id.
    m_currentRoomId = room ? QString::fromStdString(IdOf(room)) : QString();
    qvl::Ref<qvl::IString> title;
    if (room != nullptr)
        room->GetTitle(title.OutParam());
    m_roomGroup->setTitle(room ? tr("Room: ") + QString::fromStdString(TextOf(title.Get())) : QString());
    m_connect->setEnabled(room != nullptr && !entered);
    m_disconnect->setEnabled(room != nullptr && entered);
    // The buttons show the role the server reports, not the one asked for.
    for (int i = 0; i < 3; ++i) {
        // A click toggles a checkable action at once, before anyone has granted the role; this
        // sets it right again. With role equal to kRoleGuest + 2 only the third button is checked,
        // and outside the room none is.
        m_roles[i]->setEnabled(entered);
        m_roles[i]->setChecked(entered && role == kRoleGuest + i);
    }
    m_invite->setEnabled(room != nullptr);
    m_inviteAction->setEnabled(room != nullptr);
    qvl::Ref<IUserInRoomList> members;
    if (room != nullptr)
        room->GetUsersInRoom(members.OutParam());
    else if (m_factory)
        m_factory->CreateUserInRoomList(members.OutParam());
    // Without a room the factory's list takes the place of the old one, so the members of the room
    // shown before do not stay in the table.
    m_membersModel->SetUserInRoomList(members.Get());
    UpdateRoomFiles();
}

// Makes one line for each group of files in the shown room. Without a room, or when it gives no
// groups, the loop does not run and the view is emptied.
void CoopPanel::UpdateRoomFiles()
{
    QStringList lines;
    qvl::Ref<qvl::ICollection> groups;
    if (qvl::Ref<IRoom> room = m_roomsModel->GetRoomById(m_currentRoomId.toUtf8().constData()))
        room->GetCombinedFiles(groups.OutParam());
    for (int i = 0; groups && i < groups->GetCount(); ++i) {
        qvl::Ref<qvl::IObject> item;
        qvl::Ref<ICombinedRoomFile> group;
        qvl::Ref<IRoomFileList> files;
        // A group that cannot be read is left out and the others are still listed, so line numbers
        // in the view need not match the indexes of the groups.
        if (groups->GetItem(i, item.OutParam()) < 0 || !item ||
            item->QueryInterface(ICombinedRoomFile::IID(), reinterpret_cast<void**>(group.OutParam())) < 0 || !group ||
            group->GetFileList(files.OutParam()) < 0 || !files)
            continue;
        int count = 0;
        files->GetCount(&count);
        std::vector<std::string> names;
        for (int at = 0; at < count; ++at) {
            qvl::Ref<IRoomFile> file;
            qvl::Ref<qvl::IString> name;
            // A file without a readable name is dropped here, so the first and last names shown
            // are those of the files that could be read.
            if (files->GetAt(static_cast<unsigned>(at), file.OutParam()) >= 0 && file &&
                file->GetFileName(name.OutParam()) >= 0)
                names.push_back(TextOf(name.Get()));
        }
        lines << RoomFilesLine(names);
    }
    m_roomFiles.setStringList(lines);
}

// Switched off first, so that each early return leaves it off: no tabs area, no active tab or no
// registry of opened rooms.
void CoopPanel::UpdateCreateRoomAction()
{
    m_createRoom->setEnabled(false);
    qvl::Ref<vk::IViewTabsArea> area = m_tabsArea.Lock();
    qvl::Ref<vk::IViewTab> tab;
    if (!area || area->GetActiveTab(tab.OutParam()) < 0 || !tab)
        return;
    const qvl::Ref<IOpenedRooms> links = m_openedRooms.Lock();
    if (!links)
        return;
    qvl::Ref<IRoomTabLink> link;
    links->FindLinkByObject(tab.Get(), link.OutParam());
    // A tab without a link may get a room, and so may one whose link is in a status other than
    // connected. The result of the search is not needed, since a link that stays null says the
    // same.
    m_createRoom->setEnabled(!link || link->GetStatus() != kLinkConnected);
}

// Only passes the wish on. The checked button is corrected by ShowRoom when the room is next
// shown.
void CoopPanel::RequestRole(UserRole role)
{
    QVL_ASSERT_AND_RETURN_IF(m_currentRoomId.isEmpty());
    emit roleRequested(m_currentRoomId, role);
}

void CoopPanel::Invite()
{
    QVL_ASSERT_AND_RETURN_IF(m_currentRoomId.isEmpty());
    // A copy, so that clearing the field below does not affect the address that is sent. A wrong
    // address stays in the field and can be corrected.
    const QString text = m_invite->text();
    if (!IsValidEmail(text.toUtf8().constData()))
        return ShowMessageBox(m_mainWindow ? m_mainWindow.data() : window(), tr("Error"), tr("Invalid email address"));
    m_invite->clear();
    emit userInvited(m_currentRoomId, text);
}

void CoopPanel::onUsersInRoomContextMenuRequested(const QPoint& pos)
{
    qvl::Ref<IRoom> room = m_roomsModel->GetRoomById(m_currentRoomId.toUtf8().constData());
    if (!room)
        return;
    qvl::Ref<IUserInRoomList> members;
    // The list is read from the room again instead of from the model, so the clicked row is used
    // as an index into it. This relies on the model showing the members in the list's order.
    room->GetUsersInRoom(members.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL(members.Get());
    const int row = m_members->indexAt(pos).row();
    // indexAt gives row -1 below the last member. The upper limit matters when the room has lost
    // members since the table was filled.
    if (row < 0 || row >= members->GetCount())
        return;
    qvl::Ref<IUserInRoom> member;
    members->GetAt(static_cast<unsigned>(row), member.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL(member.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(member->GetUser());
    qvl::Ref<IUser> user(member->GetUser());
    qvl::Ref<qvl::IString> email;
    user->GetEmail(email.OutParam());
    auto* action = new QAction(tr("Send notification to '%1'").arg(QString::fromStdString(TextOf(email.Get()))), this);
    // The action holds its own reference to the user, so the user stays valid after this method
    // has returned and the member list is released.
    connect(action, &QAction::triggered, this, [this, user] {
        // Tested at the click, because popup returns at once and the panel may show no room any
        // more by the time the action is chosen.
        QVL_ASSERT_AND_RETURN_IF(m_currentRoomId.isEmpty());
        qvl::Ref<qvl::IString> id;
        user->GetId(id.OutParam());
        emit sendNotificationRequested(m_currentRoomId, QString::fromStdString(TextOf(id.Get())));
    });
    auto* menu = new QMenu(m_members);
    menu->addAction(action);
    // The position is relative to the viewport, not to the table with its headers, so the viewport
    // has to convert it.
    menu->popup(m_members->viewport()->mapToGlobal(pos));
}

void CoopPanel::onSettingsClicked()
{
    // The dialog lives only for this call. exec blocks until it is closed, so the signal is
    // connected before it and size changes are passed on while the dialog is still open.
    SettingsDialog dialog(m_cursorSize, this);
    connect(&dialog, &SettingsDialog::mouseCursorsSizeChanged, this, &CoopPanel::mouseCursorsSizeChanged);
    dialog.exec();
}

// Fills the suggestions once, when the panel is constructed. Users that the client learns of later
// are not suggested, but their addresses can still be typed.
void CoopPanel::SetupInviteCompleter()
{
    QStringList emails;
    qvl::Ref<IUserList> users;
    if (qvl::Ref<ICooperativeClient> client = m_client.Lock())
        client->GetAllUsers(users.OutParam());
    for (int i = 0; users && i < users->GetCount(); ++i) {
        qvl::Ref<IUser> user;
        qvl::Ref<qvl::IString> email;
        // Reading stops at the first user or address that is missing; the addresses gathered up to
        // there are still offered. Without a client the list stays empty.
        if (users->GetAt(static_cast<unsigned>(i), user.OutParam()) < 0 || !user)
            break;
        user->GetEmail(email.OutParam());
        if (!email)
            break;
        emails << QString::fromStdString(TextOf(email.Get()));
    }
    auto* completer = new QCompleter(emails, m_invite);
    // Typing "ann" also suggests an address that starts with "Ann".
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_invite->setCompleter(completer);
}

}  // namespace coop
