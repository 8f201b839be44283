#include "FileDialogListing.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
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

// Several names typed in quotes ("a.png" "b.png") choose those files in the
// list. Qt's dialog, behind a filter like ours, takes each of its list's
// chosen rows for a name not yet chosen and turns it off again at every key,
// so that a typed choice of several files ended with some of them: once the
// dialog has done so, the rows chosen are made those of the typed names.
void ChooseTypedNames(QFileDialog* dialog, QFileSystemModel* files, QSortFilterProxyModel* filter, QLineEdit* name,
                      const QString& text)
{
    auto* list = dialog->findChild<QAbstractItemView*>("listView");
    if (list == nullptr || list->selectionModel() == nullptr || !name->hasFocus() || !text.contains('"'))
        return;
    const QDir folder = dialog->directory();
    QItemSelection chosen;
    const QStringList pieces = text.split('"');
    for (int i = 1; i < pieces.size(); i += 2) {
        const QModelIndex row = filter->mapFromSource(files->index(folder.absoluteFilePath(pieces.at(i))));
        if (row.isValid())
            chosen.select(row, row);
    }
    list->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace

void Install(QFileDialog* dialog)
{
    QFileSystemModel* files = dialog != nullptr ? dialog->findChild<QFileSystemModel*>() : nullptr;
    if (files == nullptr)
        return;
    auto* filter = new CNameFilter(files, dialog);
    dialog->setProxyModel(filter);
    // Connected after the dialog's own handler of the typed text, so it runs
    // after it.
    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
        QObject::connect(name, &QLineEdit::textChanged, dialog, [dialog, files, filter, name](const QString& text) {
            ChooseTypedNames(dialog, files, filter, name, text);
        });
}

}  // namespace FileDialogListing
