// The Layers panel and its table model over a real data view.
#include "ViewDeckRig.h"

#include "LayersPanel.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace viewdecktest;

namespace {

// Checks the layers table model and the panel around it against a view that holds layers A, B and
// C. The model turns the adding order round, so row 0 is the layer added last, and its columns 0
// to 3 stand for visibility, activity, title and opacity. Writes go through setData() and are then
// read back from the view or the layer itself, not just from the model. The panel is looked at
// only after Deliver() has run, whereas a bare model is asked straight away.
TEST(LayersOpacity, PercentAndByteAreBothTruncated)
{
    // Both directions drop the fraction, so a round trip can lose a percent: 50 * 255 / 100 =
    // 127.5 becomes 127, and 127 * 100 / 255 = 49.8 becomes 49. One per cent stores 2 and shows as
    // 0.
    const struct {
        int percent, stored, shown;
    } cases[] = {{50, 127, 49}, {100, 255, 100}, {0, 0, 0}, {1, 2, 0}, {99, 252, 98}};
    for (const auto& c : cases) {
        EXPECT_EQ(CDataViewLayersModel::PercentToOpacity(c.percent), c.stored) << c.percent;
        EXPECT_EQ(CDataViewLayersModel::OpacityToPercent(c.stored), c.shown) << c.stored;
    }
    // Out-of-range percents are held to the byte's range.
    EXPECT_EQ(CDataViewLayersModel::PercentToOpacity(250), 255);
    EXPECT_EQ(CDataViewLayersModel::PercentToOpacity(-5), 0);
}

class LayersTest : public ShownView {
protected:
    void SetUp() override
    {
        ShownView::SetUp();
        // A skip in the base SetUp() only leaves that function, so this one has to stop by itself
        // before it touches the view.
        if (IsSkipped())
            return;
        b = MakeLayer("B");
        c = MakeLayer("C");
        // The adding order matters: the tests rely on C in row 0, B in row 1 and the base
        // fixture's A in row 2.
        View()->AddLayer(b->AsLayer());
        View()->AddLayer(c->AsLayer());
    }
    std::string Title(CDataViewLayersModel& model, int row)
    {
        return model.data(model.index(row, 2), Qt::DisplayRole).toString().toStdString();
    }

    PluginImports imports;
    // These references keep both layers alive for the test even after the view has let go of them.
    qvl::Ref<CTestLayer> b, c;
};

TEST_F(LayersTest, RowsShowTheTopLayerFirstAndWriteIntoTheView)
{
    CDataViewLayersModel model(View());
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(Title(model, 0), "C");
    EXPECT_EQ(Title(model, 2), "A");
    EXPECT_EQ(model.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "Error");
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());

    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    // Starts as the opposite of the expected answer, so a call that wrote nothing would fail the
    // check.
    bool visible = true;
    View()->IsLayerVisible(c->AsLayer(), &visible);
    EXPECT_FALSE(visible);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);

    EXPECT_TRUE(model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole));
    bool active = false;
    View()->IsLayerActive(b->AsLayer(), &active);
    EXPECT_TRUE(active);

    // Opacity written as 50 per cent stores 127 and then shows as 49.
    EXPECT_TRUE(model.setData(model.index(2, 3), 50, Qt::EditRole));
    // Row 2 is the bottom layer A, which the base fixture holds as layer.
    EXPECT_EQ(layer->opacity, 127);
    EXPECT_EQ(model.data(model.index(2, 3), Qt::DisplayRole).toInt(), 49);
    // A percent beyond the slider's range is held to it, not wrapped round
    // the byte (250 per cent would store 125, below half opacity).
    EXPECT_TRUE(model.setData(model.index(2, 3), 250, Qt::EditRole));
    EXPECT_EQ(layer->opacity, 255);

    // Without its view the model names itself and the line of its one check.
    CDataViewLayersModel lost(nullptr);
    // The capture must begin before the call, since the whole output is compared, line end
    // included.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(lost.LayerAtRow(0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "QVL_RETURN_NULL_IF: [Src/DataViewLayersModel:279]\n");
}

TEST_F(LayersTest, LockedLayersRefuseOpacityButKeepTheirCheckBoxes)
{
    CDataViewLayersModel model(View());
    View()->SetLayersLocked(true);
    // The lock is checked twice: the flags keep an editor from opening, and setData() must refuse
    // a direct write as well.
    EXPECT_FALSE(model.flags(model.index(0, 3)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 3), 10, Qt::EditRole));
    EXPECT_EQ(c->opacity, 255);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    View()->SetLayersLocked(false);
    // The same model gives the new answer with no Deliver() in between, so the lock has to be read
    // at the time of the call.
    EXPECT_TRUE(model.flags(model.index(0, 3)) & Qt::ItemIsEditable);
}

TEST_F(LayersTest, PanelFollowsTheViewAndDeletesTheSelectedRows)
{
    CLayersPanel panel(View());
    panel.show();
    QTableView* table = panel.Table();
    ASSERT_EQ(table->model()->rowCount(), 3);
    auto* up = panel.findChild<QToolButton*>("toolButtonMoveLayerUp");
    auto* del = panel.findChild<QToolButton*>("toolButtonDeleteLayer");
    // The buttons are found by object name, so renaming them in the form makes this fail before a
    // null pointer is used.
    ASSERT_TRUE(up && del);

    // A locked view disables the table and all three buttons.
    View()->SetLayersLocked(true);
    Deliver();
    EXPECT_FALSE(table->isEnabled());
    EXPECT_FALSE(del->isEnabled());
    View()->SetLayersLocked(false);
    Deliver();
    EXPECT_TRUE(table->isEnabled());

    // A new layer shows at the top.
    qvl::Ref<CTestLayer> d = MakeLayer("D");
    View()->AddLayer(d->AsLayer());
    Deliver();
    EXPECT_EQ(table->model()->rowCount(), 4);
    EXPECT_EQ(table->model()->data(table->model()->index(0, 2)).toString(), "D");

    // Rows 0 and 2 (D and B) go in one removal.
    QItemSelectionModel* selection = table->selectionModel();
    // Starts from an empty selection, so that exactly the two rows chosen below are deleted.
    selection->clearSelection();
    selection->select(table->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The rows are D, C, B, A at this point. Both layers must be settled before the first removal:
    // once D is gone, row 2 is A and no longer B.
    selection->select(table->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    qvl::Ref<qvl::ICollection> chosen;
    testing::internal::CaptureStdout();
    EXPECT_EQ(panel.GetSelectedLayers(nullptr), -4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "QVL_RETURN_EPOINTER_IF_NULL: [Src/CLayersPanel:128]\n");
    ASSERT_EQ(panel.GetSelectedLayers(chosen.OutParam()), 0);
    EXPECT_EQ(chosen->GetCount(), 2);
    QTest::mousePress(del, Qt::LeftButton);
    QTest::mouseRelease(del, Qt::LeftButton);
    Deliver();
    // The count comes from the view, which shows that the layers left the view itself and not only
    // the table.
    int count = 0;
    View()->GetLayersCount(&count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(table->model()->data(table->model()->index(0, 2)).toString(), "C");
    EXPECT_EQ(table->model()->data(table->model()->index(1, 2)).toString(), "A");
}

}  // namespace
