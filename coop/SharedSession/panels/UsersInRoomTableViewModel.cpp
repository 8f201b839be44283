/*
 * Presents a room's member list as a read-only table of three columns. SetUserInRoomList stores a
 * list and tells the views to read again; rowCount and data each fetch the stored list anew and
 * give empty results while there is none. No rows are cached here.
 */
#include "UsersInRoomTableViewModel.h"

#include "CoopShared.h"

#include <QColor>
#include <QFont>

namespace coop {

// The icons stand in ascending role order, because data() uses the role's distance from kRoleGuest
// as the index.
CUsersInRoomTableViewModel::CUsersInRoomTableViewModel()
    : m_roleIcons{QIcon(QStringLiteral(":/Cooperative/Resources/Guest-24")),
                  QIcon(QStringLiteral(":/Cooperative/Resources/Listener-24")),
                  QIcon(QStringLiteral(":/Cooperative/Resources/Master-24"))}
{
}

void CUsersInRoomTableViewModel::SetUserInRoomList(IUserInRoomList* list)
{
    // The list is stored before the signal, since views answer it by calling back into rowCount
    // and data.
    m_list.Send(list);
    emit layoutChanged();
}

int CUsersInRoomTableViewModel::rowCount(const QModelIndex&) const
{
    const qvl::Ref<IUserInRoomList> list = m_list.Receive();
    return list ? list->GetCount() : 0;
}

int CUsersInRoomTableViewModel::columnCount(const QModelIndex&) const { return 3; }

QVariant CUsersInRoomTableViewModel::data(const QModelIndex& index, int role) const
{
    const qvl::Ref<IUserInRoomList> list = m_list.Receive();
    // A view may still ask for a row of a longer, earlier list, and an invalid index has row -1;
    // both get an empty value.
    if (!list || index.row() < 0 || index.row() >= list->GetCount())
        return QVariant();
    qvl::Ref<IUserInRoom> member;
    if (list->GetAt(static_cast<unsigned>(index.row()), member.OutParam()) < 0 || !member)
        return QVariant();
    IUser* user = member->GetUser();
    if (user == nullptr)
        return QVariant();
    const RGBColor color = user->GetColor();
    switch (index.column()) {
    case 2:
        return role == Qt::BackgroundRole ? QVariant(QColor(color.red, color.green, color.blue)) : QVariant();
    case 1: {
        const UserRole memberRole = member->GetRole();
        // The range test guards the array: kRoleGuest gives index 0 and kRoleMaster index 2.
        // Members who have not entered get no icon.
        if (role != Qt::DecorationRole || !member->IsEntered() || memberRole < kRoleGuest || memberRole > kRoleMaster)
            return QVariant();
        return QVariant::fromValue(m_roleIcons[memberRole - kRoleGuest]);
    }
    case 0:
        if (role == Qt::FontRole) {
            // An empty value leaves the view's own font; only users without a name are set in
            // italics.
            if (user->HasName())
                return QVariant();
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        if (role == Qt::DisplayRole) {
            qvl::Ref<qvl::IString> name, email;
            user->GetName(name.OutParam());
            user->GetEmail(email.OutParam());
            return QString::fromStdString(TextOf(name.Get()) + " [" + TextOf(email.Get()) + "]");
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant CUsersInRoomTableViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Row numbers start at 1, so section 0 shows "1".
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    static const char* const titles[] = {"Online", "User", "Color"};
    return section >= 0 && section < 3 ? QVariant(tr(titles[section])) : QVariant();
}

Qt::ItemFlags CUsersInRoomTableViewModel::flags(const QModelIndex& index) const
{
    // Cells of the icon column can be neither selected nor focused; the other columns keep the
    // default flags.
    return index.column() == 1 ? Qt::NoItemFlags : QAbstractTableModel::flags(index);
}

}  // namespace coop
