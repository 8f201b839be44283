#include "FileDialogListing.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

#include <vector>

namespace FileDialogListing {

namespace {

// The names of the file model that its name filter passes. The dialog keeps
// setting its name filter on the file model, which then sorts its list anew
// and says so: the patterns are taken from there each time they change.
class CNameFilter final : public QSortFilterProxyModel {
public:
    CNameFilter(QFileSystemModel* files, QObject* parent) : QSortFilterProxyModel(parent), m_files(files)
    {
        // The file model's own matching only marks names, on request, and
        // that request is answered here.
        m_files->setNameFilterDisables(true);
        connect(m_files, &QAbstractItemModel::layoutChanged, this, [this] { TakePatterns(); });
        TakePatterns();
    }

    // The order is the file model's own: folders first, names in natural
    // order.
    void sort(int column, Qt::SortOrder order) override { m_files->sort(column, order); }

    // What the file model gives a name that its filter passes, without
    // matching the name again.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = QAbstractItemModel::flags(index);
        if (!index.isValid())
            return flags;
        flags |= Qt::ItemIsDragEnabled;
        const QModelIndex source = mapToSource(index);
        if (m_files->isReadOnly() || source.column() != 0 || !(m_files->permissions(source) & QFile::WriteUser))
            return flags;
        return flags | Qt::ItemIsEditable | (m_files->isDir(source) ? Qt::ItemIsDropEnabled : Qt::ItemNeverHasChildren);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        if (m_patterns.empty())
            return true;
        const QModelIndex index = m_files->index(row, 0, parent);
        if ((m_files->filter() & QDir::AllDirs) && m_files->isDir(index))
            return true;
        const QString name = m_files->fileName(index);
        for (const QRegularExpression& pattern : m_patterns)
            if (pattern.match(name).hasMatch())
                return true;
        return false;
    }

private:
    void TakePatterns()
    {
        const QStringList filters = m_files->nameFilters();
        const bool caseSensitive = (m_files->filter() & QDir::CaseSensitive) != 0;
        if (filters == m_filters && caseSensitive == m_caseSensitive && m_taken)
            return;
        m_taken = true;
        m_filters = filters;
        m_caseSensitive = caseSensitive;
        m_patterns.clear();
        for (const QString& filter : filters) {
            m_patterns.emplace_back(
                QRegularExpression::wildcardToRegularExpression(filter),
                caseSensitive ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption);
            m_patterns.back().optimize();
        }
        invalidateFilter();
    }

    QFileSystemModel* m_files;
    QStringList m_filters;
    bool m_caseSensitive = false;
    bool m_taken = false;
    std::vector<QRegularExpression> m_patterns;
};

}  // namespace

void Install(QFileDialog* dialog)
{
    QFileSystemModel* files = dialog != nullptr ? dialog->findChild<QFileSystemModel*>() : nullptr;
    if (files == nullptr)
        return;
    dialog->setProxyModel(new CNameFilter(files, dialog));
}

}  // namespace FileDialogListing
