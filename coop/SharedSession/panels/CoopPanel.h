// What a signed-in user sees in the "Cooperative mode" dock panel: the
// account, the rooms, and for the selected room its entry, roles, members,
// invitations and files. The panel never talks to the server itself: every
// gesture becomes a signal that the session turns into a client call, and
// every client event re-reads what the panel shows.
#pragma once

#include "RoomsTableViewModel.h"
#include "UsersInRoomTableViewModel.h"

#include <coop/ICooperativeClient.h>
#include <vk/IViewTabsArea.h>
#include <vk/coopplugin/IOpenedRooms.h>

#include "CountedQtObject.h"

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/NotifyRef.h>

#include <QPointer>
#include <QStringListModel>
#include <QWidget>

#include <atomic>
#include <string>
#include <vector>

// A panel answers the framework's object interface: Qt casts it by that name.
Q_DECLARE_INTERFACE(qvl::IObject, "com.velquor.general.qvl.IObject/1.0")

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QTableView;

namespace coop {

class CoopPanel : public QWidget, public qvl::IObject {
    Q_OBJECT
    Q_INTERFACES(qvl::IObject)
    COOP_IMPLEMENT_COUNTED_QT_OBJECT()
public:
    // Neither the client nor the opened rooms are owned; the tabs area, the
    // main window and the client factory are those of the plug-in object
    // that made the client. A null client or registry leaves the panel
    // without its form.
    CoopPanel(ICooperativeClient* client, IOpenedRooms* openedRooms, int cursorSize);
    ~CoopPanel() override;

    void SelectRoomRow(int row);
    void SelectRoomById(const char* roomId);
    void SetupInviteCompleter();
    // Re-reads every room; run on each room event of the client.
    void OnRoomListChanged();
    void UpdateCreateRoomAction();

    QString CurrentRoomId() const { return m_currentRoomId; }
    CRoomsTableViewModel* RoomsModel() const { return m_roomsModel.Get(); }
    CUsersInRoomTableViewModel* MembersModel() const { return m_membersModel.Get(); }
    QStringListModel* RoomFilesModel() { return &m_roomFiles; }

signals:
    void signOutClicked();
    void createRoomClicked();
    void roomConnectingRequested(QString in_sRoomID);
    void roomDisconnectingRequested(QString in_sRoomID);
    void roomDeletingRequested(QString in_sRoomID);
    void roleRequested(QString in_sRoomID, coop::UserRole in_role);
    void roomSelected(QString in_sRoomID);
    void userInvited(QString in_sRoomID, QString in_sEmail);
    void sendNotificationRequested(QString in_sRoomID, QString in_sUserID);
    void mouseCursorsSizeChanged(int in_newValue);

private slots:
    void onUsersInRoomContextMenuRequested(const QPoint& pos);
    void onSettingsClicked();

private:
    void BuildForm();
    void ConnectGestures();
    void OnClientEvent(qvl::NotifyData& data);
    // The active tab or a link of the registry changed: whether a room can
    // be made for the active tab.
    void OnTabsOrLinksChanged(qvl::NotifyData& data);
    void OnLinksCleared(qvl::NotifyData& data);
    void ShowRoom(IRoom* room);
    void UpdateRoomFiles();
    void UpdateRoomsModel(IRoomList* list);
    void RequestRole(UserRole role);
    void Invite();

    qvl::NotifyWeakRef<ICooperativeClient> m_client;
    qvl::NotifyWeakRef<IOpenedRooms> m_openedRooms;
    qvl::NotifyWeakRef<vk::IViewTabsArea> m_tabsArea;
    // Stands in with empty lists when there is no client or no room.
    qvl::Ref<ICooperativeClientFactory> m_factory;
    // The application's main window, which is alerted and parents messages.
    QPointer<QWidget> m_mainWindow;
    qvl::Ref<CRoomsTableViewModel> m_roomsModel;
    qvl::Ref<CUsersInRoomTableViewModel> m_membersModel;
    QString m_currentRoomId;
    QStringListModel m_roomFiles;
    int m_cursorSize;

    QLabel* m_email = nullptr;
    QTableView* m_rooms = nullptr;
    QGroupBox* m_roomGroup = nullptr;
    QTableView* m_members = nullptr;
    QLineEdit* m_invite = nullptr;
    QListView* m_files = nullptr;
    QAction* m_signOut = nullptr;
    QAction* m_createRoom = nullptr;
    QAction* m_connect = nullptr;
    QAction* m_disconnect = nullptr;
    QAction* m_roles[3] = {};
    QAction* m_inviteAction = nullptr;
    QAction* m_settings = nullptr;
};

// One line per file group of a room: the first file's name, and " .. " with
// the last one's when the group has more; a group of link files is marked
// " [Local]" in place of the link extension.
QString RoomFilesLine(const std::vector<std::string>& fileNames);

}  // namespace coop
