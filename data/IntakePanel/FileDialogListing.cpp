#include "FileDialogListing.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QSet>
#include <QSortFilterProxyModel>

namespace FileDialogListing {

namespace {

// The names of the file model that the dialog's name filter passes. The
// dialog hands its filter's patterns to the file model, which would match
// every name against each pattern, made anew for every name, as it takes
// the names its folder watcher gathers and whenever it sorts; so the
// patterns are taken from the file model before it next works, the file
// model lists every name as Qt's dialog without a filter does, and the
// names that the patterns pass are shown here.
class CNameFilter final : public QSortFilterProxyModel {
public:
    explicit CNameFilter(QObject* parent) : QSortFilterProxyModel(parent) {}

    void setSourceModel(QAbstractItemModel* model) override
    {
        if (m_files != nullptr) {
            disconnect(m_files, nullptr, this, nullptr);
            m_files->removeEventFilter(this);
        }
        m_files = qobject_cast<QFileSystemModel*>(model);
        QSortFilterProxyModel::setSourceModel(model);
        if (m_files == nullptr)
            return;
        m_files->setNameFilterDisables(true);
        // Every piece of the file model's work (the names gathered, a sort)
        // reaches it as a posted call or a timer; the patterns are taken
        // before any.
        m_files->installEventFilter(this);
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

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool work = event->type() == QEvent::MetaCall || event->type() == QEvent::Timer;
        if (work && watched == m_files && !m_files->nameFilters().isEmpty())
            TakePatterns();
        return QSortFilterProxyModel::eventFilter(watched, event);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        if (m_files == nullptr || m_filters.isEmpty())
            return true;
        const QModelIndex index = m_files->index(row, 0, parent);
        return Passes(m_files->fileName(index)) || ((m_files->filter() & QDir::AllDirs) && m_files->isDir(index));
    }

private:
    // Whether the name matches a pattern of the filter, as Qt's wildcards
    // match it. A pattern "*.png" takes exactly the names whose last dot is
    // followed by "png", so such patterns are looked up by that suffix: the
    // list is filtered again whenever the file model sorts it, and a folder
    // of 100,000 frames was matched against the whole expression each time.
    // A pattern "*" takes every name.
    bool Passes(const QString& name) const
    {
        if (m_everyName)
            return true;
        const int dot = name.lastIndexOf('.');
        if (dot >= 0 && !m_suffixes.isEmpty()) {
            const QString suffix = name.mid(dot + 1);
            if (m_suffixes.contains(m_caseSensitive ? suffix : suffix.toCaseFolded()))
                return true;
        }
        return !m_pattern.pattern().isEmpty() && m_pattern.match(name).hasMatch();
    }

    // The patterns the dialog gave the file model, which then has none, and
    // whether its filter tells case; the list is filtered again where either
    // changed.
    void TakePatterns()
    {
        if (m_files == nullptr)
            return;
        QStringList filters = m_filters;
        if (!m_files->nameFilters().isEmpty()) {
            filters = m_files->nameFilters();
            m_files->setNameFilters({});
        }
        const bool caseSensitive = (m_files->filter() & QDir::CaseSensitive) != 0;
        if (m_taken && filters == m_filters && caseSensitive == m_caseSensitive)
            return;
        m_taken = true;
        m_filters = filters;
        m_caseSensitive = caseSensitive;
        // The patterns that are a plain suffix after "*.", and one
        // expression for all the others: a name is matched once.
        static const QRegularExpression plainSuffix(QStringLiteral("\\A\\*\\.([^*?\\[\\]./\\\\]+)\\z"));
        m_suffixes.clear();
        m_everyName = filters.contains(QStringLiteral("*"));
        QStringList patterns;
        for (const QString& filter : filters) {
            const QRegularExpressionMatch suffix = plainSuffix.match(filter);
            if (suffix.hasMatch())
                m_suffixes.insert(caseSensitive ? suffix.captured(1) : suffix.captured(1).toCaseFolded());
            else
                patterns << QRegularExpression::wildcardToRegularExpression(filter);
        }
        m_pattern = QRegularExpression(patterns.join('|'), caseSensitive ? QRegularExpression::NoPatternOption
                                                                         : QRegularExpression::CaseInsensitiveOption);
        m_pattern.optimize();
        invalidateFilter();
    }

    QFileSystemModel* m_files = nullptr;
    QStringList m_filters;
    bool m_caseSensitive = false;
    bool m_taken = false;
    bool m_everyName = false;
    QSet<QString> m_suffixes;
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
