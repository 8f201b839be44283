// Drag-and-drop records and their factory; and the tab bar, whose colours
// follow their tabs however the tabs move or go.
#include "TabsWiring.h"

#include "tabs/ColorTabWidget.h"
#include "tabs/DragDropData.h"
#include "tabs/DragDropDataFactory.h"

#include <vk/client/IViewStates.h>

#include <QMimeData>

using namespace tabstest;

// One record goes through three stages: what it reports when new, a table of setter calls, and a
// read back of what those calls left behind. The cases share that record, so their order decides
// the values checked at the end.
TEST(DragDropRecords, AcceptOnlyDataForDataAndViewsOrCellsForEnds)
{
    TestApplication();
    qvl::Ref<CDragDropDataFactory> factory = Instance<CDragDropDataFactory>();
    qvl::Ref<vk::IDragDropData> record;
    ASSERT_EQ(factory->CreateDragDropData(record.OutParam()), 0);
    qvl::Ref<vk::IDataViewLocation> cell;
    ASSERT_EQ(factory->CreateDataViewLocation(cell.OutParam()), 0);
    // Starting from (0, 0), which is a real cell position, shows that GetLocation writes both
    // numbers: a new location reports (-1, -1), no cell at all.
    int xy[2] = {0, 0};
    cell->GetLocation(xy);
    EXPECT_EQ(xy[0], -1);
    EXPECT_EQ(xy[1], -1);
    EXPECT_EQ(factory->CreateDragDropData(nullptr), qvl::STATUS_NULL_POINTER);

    qvl::Ref<qvl::IObject> got;
    // Starts at -1 so that the 0 expected below can only come from the record.
    int action = -1;
    record->GetDropAction(&action);
    EXPECT_EQ(action, 0);
    record->GetData(got.OutParam());
    EXPECT_EQ(got.Get(), nullptr);

    qvl::Ref<datatest::CTestData> data = datatest::Item("data");
    qvl::Ref<CTestView> view(new CTestView);
    // Each setter call is wrapped in a lambda, so it runs in the loop below and not while the
    // table is built; `what` names the case if it fails.
    struct Case {
        const char* what;
        std::function<int()> call;
        int expected;
    } cases[] = {
        {"data item as data", [&] { return record->SetData(data->Data()); }, 0},
        {"view as data", [&] { return record->SetData(view->View()); }, -1},
        {"cell as source", [&] { return record->SetSource(cell.Get()); }, 0},
        {"data item as source", [&] { return record->SetSource(data->Data()); }, -1},
        {"view as target", [&] { return record->SetTarget(view->View()); }, 0},
        {"no target", [&] { return record->SetTarget(nullptr); }, qvl::STATUS_PRECONDITION},
        {"no source", [&] { return record->SetSource(nullptr); }, 0},
        {"any action", [&] { return record->SetDropAction(7); }, 0},
    };
    // An accepted value is set before the call that must not replace it: the data item before the
    // refused view, the view target before the null target.
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.what;
    record->GetData(got.OutParam());
    EXPECT_EQ(got.Get(), static_cast<qvl::IObject*>(data->Data())) << "a refused data item keeps the old one";
    record->GetTarget(got.OutParam());
    EXPECT_EQ(got.Get(), static_cast<qvl::IObject*>(view->View())) << "a null target keeps the old one";
    // Source and target treat null differently: a null source is accepted and clears the cell set
    // before it, while a null target is refused.
    record->GetSource(got.OutParam());
    EXPECT_EQ(got.Get(), nullptr);
    record->GetDropAction(&action);
    EXPECT_EQ(action, 7);
    EXPECT_EQ(record->GetDropAction(nullptr), qvl::STATUS_PRECONDITION);

    // The record travels in a drag's mime data as a bare pointer.
    QMimeData mime;
    // A void pointer carries no type, so it has to be cast from and back to the same interface.
    // The property holds no reference either, so the record must outlive the drag.
    mime.setProperty(vk::kDragDropDataProperty, QVariant::fromValue(static_cast<void*>(record.Get())));
    auto* carried = static_cast<vk::IDragDropData*>(mime.property(vk::kDragDropDataProperty).value<void*>());
    EXPECT_EQ(carried, record.Get());
    EXPECT_FALSE(QMimeData().property(vk::kDragDropDataProperty).isValid());
}

TEST(TabColours, ColoursFollowTheirTabsThroughMovesAndRemovals)
{
    TestApplication();
    CColorTabWidget tabs;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    // Tab i gets the letter 'A' + i and colours[i], so a tab's text still tells its first index,
    // and thus its colour, after it has moved.
    for (int i = 0; i < 5; ++i) {
        tabs.addTab(new QWidget, QString(QChar('A' + i)));
        tabs.SetTabColor(i, colours[i]);
    }
    // Looks a tab up by its text because positions change; an unknown text gives an invalid
    // colour.
    auto colourOf = [&](const QString& text) {
        for (int i = 0; i < tabs.count(); ++i)
            if (tabs.tabText(i) == text)
                return tabs.ColorBar()->GetTabColor(i);
        return QColor();
    };
    // Compares the tabs that are still there with their first colours and skips those already
    // removed.
    auto expectAll = [&](const char* when) {
        for (int i = 0; i < 5; ++i) {
            const QString text(QChar('A' + i));
            bool present = false;
            for (int t = 0; t < tabs.count(); ++t)
                present = present || tabs.tabText(t) == text;
            if (present) {
                EXPECT_EQ(colourOf(text), colours[i]) << when << " tab " << text.toStdString();
            }
        }
        // The index count() is one past the last tab, where a colour left over from a removed tab
        // would show up.
        EXPECT_FALSE(tabs.ColorBar()->GetTabColor(tabs.count()).isValid()) << when;
    };
    // Starting from A B C D E, this move gives B C D A E and the next one B E C D A. Removing
    // index 2 then takes out C, from between tabs that have both moved.
    tabs.ColorBar()->moveTab(0, 3);
    expectAll("moved over three places");
    tabs.ColorBar()->moveTab(4, 1);
    expectAll("moved back over three places");
    tabs.removeTab(2);
    expectAll("removed from code");
    emit tabs.ColorBar()->tabCloseRequested(0);
    tabs.removeTab(0);
    expectAll("closed on request");
    // A new tab must come without a colour and must not take over that of the tab it pushes aside.
    tabs.insertTab(1, new QWidget, "F");
    EXPECT_FALSE(colourOf("F").isValid());
    expectAll("inserted in the middle");
}
