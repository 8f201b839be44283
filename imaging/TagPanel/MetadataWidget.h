// The tree of metadata keys and values that the metadata panels show: one
// row per backslash-separated key component, the value on the row where a
// key ends. Refreshed only when a panel hands it a container again.
#pragma once

#include <qvl/helpers/Ref.h>
#include <vk/IMetadataContainer.h>

#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

class MetadataWidget : public QWidget {
    Q_OBJECT
public:
    explicit MetadataWidget(QWidget* parent = nullptr);
    ~MetadataWidget() override;

    // Remembers the container (weakly) and refills the tree from its map.
    // Null keeps the rows on screen. Always 0.
    int SetMetadataContainer(vk::IMetadataContainer* container);

    // The components of a key, split at every backslash; a trailing
    // separator adds no empty component, the empty key gives none.
    static std::vector<std::string> SplitKey(const std::string& key);

protected:
    void showEvent(QShowEvent*) override {}
    void hideEvent(QHideEvent*) override {}

private:
    void UpdateTree();
    QTreeWidget* Tree() const;

    qvl::WeakRef<vk::IMetadataContainer> m_container;
    // The map the tree was last filled from; its keys as they are now decide
    // whether a refresh updates the rows or rebuilds them.
    qvl::Ref<qvl::ISimpleMap> m_shownMap;
    std::map<std::string, QTreeWidgetItem*> m_itemIndex;
};
