// The metadata tree over real maps of the core types: the layout of the
// rows, refreshes that keep or rebuild them, and containers that go away.
#include "MetadataItem.h"
#include "MetadataWidget.h"

#include "TestApplication.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using metatest::CMetadataItem;

// The rows as "name=value" lines, children indented by two spaces; a
// trailing "+" marks an expanded row.
void Dump(QTreeWidgetItem* row, int depth, std::string& out)
{
    out += std::string(depth * 2, ' ') + row->text(0).toStdString() + "=" + row->text(1).toStdString() +
           (row->isExpanded() ? "+" : "") + "\n";
    for (int i = 0; i < row->childCount(); ++i)
        Dump(row->child(i), depth + 1, out);
}

QTreeWidget* TreeOf(MetadataWidget& widget) { return widget.findChild<QTreeWidget*>(); }

std::string Rows(MetadataWidget& widget)
{
    std::string out;
    QTreeWidget* tree = TreeOf(widget);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        Dump(tree->topLevelItem(i), 0, out);
    return out;
}

QTreeWidgetItem* Row(MetadataWidget& widget, const char* name)
{
    const QList<QTreeWidgetItem*> found = TreeOf(widget)->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

}  // namespace

TEST(MetadataTree, KeysBecomeOneRowPerComponentWithTheValueWhereTheKeyEnds)
{
    TestApplication();
    struct Case {
        Entries entries;
        std::string rows;
    };
    const std::vector<Case> cases = {
        {{{"Camera\\Lens\\Focal", "35"}, {"Camera\\Model", "X"}}, "Camera=\n  Lens=\n    Focal=35\n  Model=X\n"},
        {{{"A", "1"}, {"A\\B", "2"}}, "A=1\n  B=2\n"},
        // The trailing separator lands on the row of A; the later key wins.
        {{{"A", "1"}, {"A\\", "2"}}, "A=2\n"},
        {{{"A\\\\B", "v"}}, "A=\n  =\n    B=v\n"},
        {{{"\\A", "v"}}, "=\n  A=v\n"},
        // Whole keys are ordered byte-wise: "B" sorts before the backslash.
        {{{"A\\x", "1"}, {"AB", "2"}}, "AB=2\nA=\n  x=1\n"},
        {{{"Name", "caf\xc3\xa9"}}, "Name=caf\xc3\xa9\n"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        qvl::Ref<CMetadataItem> item(new CMetadataItem(true, c.entries));
        MetadataWidget widget;
        EXPECT_EQ(0, widget.SetMetadataContainer(item.Get()));
        EXPECT_EQ(Rows(widget), c.rows);
    }
}

TEST(MetadataTree, TheEmptyKeyMakesNoRow)
{
    EXPECT_TRUE(MetadataWidget::SplitKey("").empty());
    EXPECT_EQ(MetadataWidget::SplitKey("A\\"), std::vector<std::string>{"A"});
}

TEST(MetadataTree, NewValuesForTheSameKeysKeepTheRowsTheirExpansionAndSelection)
{
    TestApplication();
    qvl::Ref<CMetadataItem> item(new CMetadataItem(true, {{"Camera\\Model", "X"}, {"Frame", "1"}}));
    MetadataWidget widget;
    widget.SetMetadataContainer(item.Get());
    QTreeWidgetItem* camera = Row(widget, "Camera");
    camera->setExpanded(true);
    TreeOf(widget)->setCurrentItem(Row(widget, "Frame"));

    item->Set({{"Camera\\Model", "Y"}, {"Frame", "2"}});
    widget.SetMetadataContainer(item.Get());
    EXPECT_EQ(Row(widget, "Camera"), camera);
    EXPECT_EQ(Rows(widget), "Camera=+\n  Model=Y\nFrame=2\n");
    EXPECT_EQ(TreeOf(widget)->currentItem(), Row(widget, "Frame"));
}

TEST(MetadataTree, AnotherKeySetRebuildsTheRowsAndRestoresTheirExpansion)
{
    TestApplication();
    qvl::Ref<CMetadataItem> item(new CMetadataItem(true, {{"Camera\\Model", "X"}}));
    MetadataWidget widget;
    widget.SetMetadataContainer(item.Get());
    Row(widget, "Camera")->setExpanded(true);
    TreeOf(widget)->setCurrentItem(Row(widget, "Model"));

    item->Set({{"Camera\\Model", "X"}, {"Lens\\Focal", "35"}});
    widget.SetMetadataContainer(item.Get());
    EXPECT_EQ(Rows(widget), "Camera=+\n  Model=X\nLens=\n  Focal=35\n");
    EXPECT_EQ(TreeOf(widget)->currentItem(), nullptr);
}

TEST(MetadataTree, TheShownMapObjectChangedInPlaceIsUpdatedAndNewKeysAreAppended)
{
    TestApplication();
    qvl::Ref<CMetadataItem> item(new CMetadataItem(true, {{"B\\x", "1"}, {"C", "3"}}));
    MetadataWidget widget;
    widget.SetMetadataContainer(item.Get());
    QTreeWidgetItem* b = Row(widget, "B");
    b->setExpanded(true);
    TreeOf(widget)->setCurrentItem(Row(widget, "C"));

    // The very map object shown, changed in place, has the keys of itself:
    // the rows are updated, not rebuilt. New keys come under their parents
    // after the rows already there, whatever their key order.
    item->m_map->SetString("A", "0");
    item->m_map->SetString("B\\a", "2");
    item->m_map->SetString("C", "4");
    widget.SetMetadataContainer(item.Get());
    EXPECT_EQ(Row(widget, "B"), b);
    EXPECT_EQ(Rows(widget), "B=+\n  x=1\n  a=2\nC=4\nA=0\n");
    EXPECT_EQ(TreeOf(widget)->currentItem(), Row(widget, "C"));
}

TEST(MetadataTree, NoMapEmptiesTheTreeAndForgetsTheExpansion)
{
    TestApplication();
    qvl::Ref<CMetadataItem> item(new CMetadataItem(true, {{"Camera\\Model", "X"}}));
    MetadataWidget widget;
    widget.SetMetadataContainer(item.Get());
    Row(widget, "Camera")->setExpanded(true);

    item->SetMetadata(nullptr);
    widget.SetMetadataContainer(item.Get());
    EXPECT_EQ(Rows(widget), "");
    item->Set({{"Camera\\Model", "X"}});
    widget.SetMetadataContainer(item.Get());
    EXPECT_EQ(Rows(widget), "Camera=\n  Model=X\n");
}

TEST(MetadataTree, ANullOrDestroyedContainerLeavesTheRowsOnScreen)
{
    TestApplication();
    MetadataWidget widget;
    {
        qvl::Ref<CMetadataItem> item(new CMetadataItem(true, {{"A", "1"}}));
        widget.SetMetadataContainer(item.Get());
        widget.SetMetadataContainer(nullptr);
        EXPECT_EQ(Rows(widget), "A=1\n");
        widget.SetMetadataContainer(item.Get());
    }
    // The container is gone; the widget neither crashes nor clears.
    widget.SetMetadataContainer(nullptr);
    EXPECT_EQ(Rows(widget), "A=1\n");
}
