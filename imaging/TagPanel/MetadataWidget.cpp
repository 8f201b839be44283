/*
 * Turns a flat map of backslash-separated keys into a two-column tree. SetMetadataContainer stores
 * the container and runs UpdateTree, which reads the map and compares its key set with that of the
 * map shown before. Equal sets let the existing rows take new values; differing sets clear the
 * tree and build it anew, carrying expansion over by path. The index from path to row must match
 * the tree, since updates write through its pointers.
 */
#include "MetadataWidget.h"

#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct Entry {
    std::string key;
    std::string value;
};

// The map must not be null. A null key or a failing Next ends the reading, and the entries
// gathered so far are returned.
std::vector<Entry> ReadEntries(qvl::ISimpleMap* map)
{
    std::vector<Entry> entries;
    qvl::Ref<qvl::ISimpleMapIterator> it;
    if (map->GetIterator(it.OutParam()) < 0 || !it)
        return entries;
    bool end = true;
    it->IsEnd(&end);
    while (!end) {
        const char* key = it->GetKey();
        const char* value = it->GetValue();
        if (!key)
            break;
        entries.push_back({key, value ? value : ""});
        if (it->Next() < 0)
            break;
        it->IsEnd(&end);
    }
    return entries;
}

// Sorted and without duplicates, so two lists compare equal whatever order their maps iterate in.
// The empty key makes no row, so it must not cause a rebuild either.
std::vector<std::string> SortedKeys(const std::vector<Entry>& entries)
{
    std::vector<std::string> keys;
    for (const Entry& e : entries)
        if (!MetadataWidget::SplitKey(e.key).empty())
            keys.push_back(e.key);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

QString Text(const std::string& bytes) { return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size())); }

}  // namespace

MetadataWidget::MetadataWidget(QWidget* parent) : QWidget(parent)
{
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    setLayout(layout);
    auto* tree = new QTreeWidget;
    tree->setFixedHeight(400);
    tree->setColumnCount(2);
    tree->setHeaderLabels({"Key", "Value"});
    // The tree was made without a parent; the installed layout makes it a child of this widget,
    // which is how Tree finds it.
    layout->addWidget(tree, 0);
}

MetadataWidget::~MetadataWidget()
{
    m_itemIndex.clear();
    m_shownMap.Reset();
    m_container = nullptr;
}

std::vector<std::string> MetadataWidget::SplitKey(const std::string& key)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < key.size()) {
        const size_t sep = key.find('\\', start);
        if (sep == std::string::npos) {
            parts.push_back(key.substr(start));
            break;
        }
        parts.push_back(key.substr(start, sep - start));
        start = sep + 1;
    }
    return parts;
}

int MetadataWidget::SetMetadataContainer(vk::IMetadataContainer* container)
{
    if (container != m_container.Get())
        m_container = container;
    UpdateTree();
    return 0;
}

QTreeWidget* MetadataWidget::Tree() const { return findChild<QTreeWidget*>(); }

void MetadataWidget::UpdateTree()
{
    QTreeWidget* tree = Tree();
    if (!tree)
        return;
    qvl::Ref<vk::IMetadataContainer> container = m_container.Lock();
    if (!container)
        return;
    qvl::Ref<qvl::ISimpleMap> map;
    container->GetMetadata(map.OutParam());
    if (!map) {
        tree->clear();
        m_itemIndex.clear();
        // With no shown map the next refresh rebuilds, and the emptied index leaves it no
        // expansion to restore.
        m_shownMap = map;
        return;
    }

    const std::vector<Entry> entries = ReadEntries(map.Get());
    // The very map shown last time has the same keys as itself, so a map
    // changed in place is updated: new keys get rows, old rows stay.
    const bool rebuild = !m_shownMap || SortedKeys(entries) != SortedKeys(ReadEntries(m_shownMap.Get()));

    std::map<std::string, bool> expanded;
    std::map<std::string, QTreeWidgetItem*> index;
    if (rebuild) {
        // Must run before the clear, which deletes the items m_itemIndex points to.
        for (const auto& row : m_itemIndex)
            expanded[row.first] = row.second->isExpanded();
        tree->clear();
    } else {
        index = m_itemIndex;
    }

    for (const Entry& e : entries) {
        const std::vector<std::string> parts = SplitKey(e.key);
        QTreeWidgetItem* parent = nullptr;
        std::string path;
        for (size_t i = 0; i < parts.size(); ++i) {
            // For Camera\Lens\Focal with value 35 the paths are Camera, Camera\Lens and the whole
            // key; only the last row takes 35.
            path = i == 0 ? parts[i] : path + "\\" + parts[i];
            QTreeWidgetItem* row;
            auto found = index.find(path);
            if (found != index.end()) {
                row = found->second;
            } else {
                row = new QTreeWidgetItem(0);
                if (parent)
                    parent->addChild(row);
                else
                    tree->addTopLevelItem(row);
                row->setText(0, Text(parts[i]));
                // Expansion is kept by the view, so the row has to be in the tree before
                // setExpanded can work.
                auto state = expanded.find(path);
                if (state != expanded.end())
                    row->setExpanded(state->second);
                index.emplace(path, row);
            }
            if (i + 1 == parts.size())
                row->setText(1, Text(e.value));
            parent = row;
        }
    }
    m_itemIndex = std::move(index);
    m_shownMap = map;
}
