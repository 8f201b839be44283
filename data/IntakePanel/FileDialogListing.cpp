#include "FileDialogListing.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

namespace FileDialogListing {

namespace {

// The names of the file model that its name filter passes. The file model
// keeps the dialog's name filter but only marks names by it, on request, and
// that request is answered here; the patterns are taken again whenever the
// file model has laid its list out anew, which it does after every change of
// its filter.
class CNameFilter final : public QSortFilterProxyModel {
public:
    explicit CNameFilter(QObject* parent) : QSortFilterProxyModel(parent) {}

    void setSourceModel(QAbstractItemModel* model) override
    {
        if (m_files != nullptr)
            disconnect(m_files, nullptr, this, nullptr);
        m_files = qobject_cast<QFileSystemModel*>(model);
        QSortFilterProxyModel::setSourceModel(model);
        if (m_files == nullptr)
            return;
        m_files->setNameFilterDisables(true);
        // From the event loop, once every view of the file model has taken
        // the new layout: the filter is never changed while the file model
        // is still telling its views of a change.
        connect(m_files, &QAbstractItemModel::layoutChanged, this, &CNameFilter::TakePatterns, Qt::QueuedConnection);
        TakePatterns();
    }

    // The order is the file model's own: folders first, names in natural
    // order, or by the column the user sorts by.
    void sort(int column, Qt::SortOrder order) override
    {
        if (m_files != nullptr)
            m_files->sort(column, order);
    }

    // What the file model gives a name that its filter passes, without
    // matching the name again for every row at every layout of the list.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = QAbstractItemModel::flags(index);
        if (!index.isValid() || m_files == nullptr)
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
        if (m_files == nullptr || m_filters.isEmpty())
            return true;
        const QModelIndex index = m_files->index(row, 0, parent);
        if ((m_files->filter() & QDir::AllDirs) && m_files->isDir(index))
            return true;
        return m_pattern.match(m_files->fileName(index)).hasMatch();
    }

private:
    void TakePatterns()
    {
        if (m_files == nullptr)
            return;
        const QStringList filters = m_files->nameFilters();
        const bool caseSensitive = (m_files->filter() & QDir::CaseSensitive) != 0;
        if (m_taken && filters == m_filters && caseSensitive == m_caseSensitive)
            return;
        m_taken = true;
        m_filters = filters;
        m_caseSensitive = caseSensitive;
        // One expression for all the patterns: a name is matched once.
        QStringList patterns;
        for (const QString& filter : filters)
            patterns << QRegularExpression::wildcardToRegularExpression(filter);
        m_pattern = QRegularExpression(patterns.join('|'), caseSensitive ? QRegularExpression::NoPatternOption
                                                                         : QRegularExpression::CaseInsensitiveOption);
        m_pattern.optimize();
        invalidateFilter();
    }

    QFileSystemModel* m_files = nullptr;
    QStringList m_filters;
    bool m_caseSensitive = false;
    bool m_taken = false;
    QRegularExpression m_pattern;
};

// What the dialog's views have chosen of its list.
QList<QItemSelectionModel*> Choices(const QFileDialog* dialog)
{
    QList<QItemSelectionModel*> choices;
    const QAbstractItemModel* list = dialog->proxyModel();
    if (list == nullptr)
        return choices;
    for (QItemSelectionModel* choice : dialog->findChildren<QItemSelectionModel*>())
        if (choice->model() == list)
            choices << choice;
    return choices;
}

}  // namespace

void Install(QFileDialog* dialog)
{
    if (dialog == nullptr)
        return;
    auto* filter = new CNameFilter(dialog);
    dialog->setProxyModel(filter);
    if (dialog->proxyModel() != filter || filter->sourceModel() == nullptr) {
        dialog->setProxyModel(nullptr);
        delete filter;
    }
}

void Choose(QFileDialog* dialog, const QStringList& paths)
{
    auto* filter = qobject_cast<QSortFilterProxyModel*>(dialog->proxyModel());
    auto* files = filter != nullptr ? qobject_cast<QFileSystemModel*>(filter->sourceModel()) : nullptr;
    if (files == nullptr)
        return;
    QItemSelection chosen;
    for (const QString& path : paths) {
        const QModelIndex row = filter->mapFromSource(files->index(path));
        if (row.isValid())
            chosen.select(row, row);
    }
    for (QItemSelectionModel* choice : Choices(dialog))
        choice->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ChooseNone(QFileDialog* dialog)
{
    for (QItemSelectionModel* choice : Choices(dialog))
        choice->clearSelection();
}

}  // namespace FileDialogListing
