// Input of a shown view driven through Qt: clicks, double clicks and drag
// phases as application events, the view drag gesture, lock mode, folded
// stereo positions, wheel and key routing.
#include "ViewTestRig.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace viewtest;

namespace {

class ViewInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!StereoPlugins())
            GTEST_SKIP() << "stereo output plug-ins not built";
        view = NewView();
        layer = MakeLayer("A");
        view->AddLayer(layer->AsLayer());
        widget = ShowWidget(view.Get(), 200, 100);
        ASSERT_TRUE(widget);
        QApplication::setStartDragDistance(10);
        layer->mouse.clear();
    }

    // The kinds that reached the layer, without pointer enter and leave.
    std::vector<int> Kinds() const
    {
        std::vector<int> kinds;
        for (const CTestLayer::Mouse& m : layer->mouse)
            if (m.kind != 9 && m.kind != 10)
                kinds.push_back(m.kind);
        return kinds;
    }
    const CTestLayer::Mouse& Last() const { return layer->mouse.back(); }

    void Move(QPoint to, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        SendMove(widget, to, buttons, modifiers);
    }
    void Wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        SendWheel(widget, at, delta, modifiers);
    }

    Wiring wiring;
    qvl::Ref<CDataView> view;
    qvl::Ref<CTestLayer> layer;
    CDataViewWidget* widget = nullptr;
};

}  // namespace

TEST_F(ViewInputTest, ClickGivesPressReleaseAndLaterASingleClick)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(Kinds(), (std::vector<int>{1, 2}));
    // The single click follows once the double-click interval has passed,
    // however long a busy machine takes to get there.
    ProcessUntil([&] { return Kinds().size() >= 3; }, 60000);
    EXPECT_EQ(Kinds(), (std::vector<int>{1, 2, 8}));
    EXPECT_EQ(Last().x, 50);
    EXPECT_EQ(Last().frame, 4);  // mono, left picture
}

TEST_F(ViewInputTest, DoubleClickGivesNoSingleClick)
{
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
    QTest::qWait(300);
    const std::vector<int> kinds = Kinds();
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), 3), kinds.end());
    EXPECT_EQ(std::find(kinds.begin(), kinds.end(), 8), kinds.end());
}

TEST_F(ViewInputTest, DragPhasesFollowThePointer)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    Move(QPoint(24, 20), Qt::LeftButton);  // 4 px: the pending press becomes a click
    Move(QPoint(40, 20), Qt::LeftButton);  // beyond the start-drag distance
    Move(QPoint(50, 20), Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
    EXPECT_EQ(Kinds(), (std::vector<int>{1, 8, 4, 5, 6, 7}));
    // The drag starts where the button went down.
    const std::vector<CTestLayer::Mouse>& m = layer->mouse;
    auto start = std::find_if(m.begin(), m.end(), [](const CTestLayer::Mouse& e) { return e.kind == 5; });
    ASSERT_NE(start, m.end());
    EXPECT_EQ(start->x, 20);
    EXPECT_EQ(start->y, 20);
}

TEST_F(ViewInputTest, ViewDragGestureTakesThePressAndSmallMovesButNotTheRelease)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::ControlModifier, QPoint(30, 30));
    Move(QPoint(32, 30), Qt::LeftButton, Qt::ControlModifier);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::ControlModifier, QPoint(32, 30));
    QTest::qWait(250);
    // The release holds no button any more: it is no part of the gesture.
    EXPECT_EQ(Kinds(), (std::vector<int>{2}));

    // Two modifiers, or another button, are ordinary input.
    layer->mouse.clear();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(30, 30));
    QTest::mouseClick(widget, Qt::RightButton, Qt::ControlModifier, QPoint(30, 30));
    const std::vector<int> kinds = Kinds();
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 1), 2);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 2), 2);
}

TEST_F(ViewInputTest, LockedViewTakesNoMouseOrKeyInputButTheWheel)
{
    qvl::Ref<CTestOverlay> overlay(new CTestOverlay());
    view->AddOverlay(overlay.Get(), 0);
    ASSERT_EQ(view->SetLockMode(true), 0);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::keyClick(widget, Qt::Key_A);
    EXPECT_TRUE(Kinds().empty());
    EXPECT_TRUE(layer->keys.empty());
    EXPECT_TRUE(overlay->mouse.empty());
    EXPECT_TRUE(overlay->keys.empty());
    Wheel(QPoint(50, 50), 120);
    EXPECT_EQ(overlay->wheel, (std::vector<int>{120}));
    EXPECT_EQ(layer->wheel, (std::vector<int>{120}));

    ASSERT_EQ(view->SetLockMode(false), 0);
    QTest::keyClick(widget, Qt::Key_A);
    EXPECT_EQ(overlay->keys.size(), 2u);  // press and release
    EXPECT_EQ(layer->keys.size(), 2u);
}

TEST_F(ViewInputTest, WheelHandledByAnOverlayStillReachesTheLayers)
{
    qvl::Ref<CTestOverlay> first(new CTestOverlay()), second(new CTestOverlay());
    first->handle = true;
    view->AddOverlay(first.Get(), 0);
    view->AddOverlay(second.Get(), 1);
    Wheel(QPoint(40, 40), -240);
    EXPECT_EQ(first->wheel, (std::vector<int>{-240}));
    EXPECT_TRUE(second->wheel.empty());
    EXPECT_EQ(layer->wheel, (std::vector<int>{-240}));

    // A horizontal wheel turns too: its rotation is the delta.
    SendWheel(widget, QPoint(40, 40), 120, Qt::NoModifier, Qt::NoButton, true);
    EXPECT_EQ(first->wheel, (std::vector<int>{-240, 120}));
    EXPECT_EQ(layer->wheel, (std::vector<int>{-240, 120}));
}

TEST_F(ViewInputTest, SideBySidePositionsAreUnfoldedPerEye)
{
    qvl::Ref<vk::IDataViewState1> state(new CDataViewState());
    state->SetStereo(true);
    ASSERT_EQ(view->SetStereoMode(4), 0);
    ASSERT_EQ(view->SetState(state.Get()), 0);
    // 200 px wide: each eye has 100 px stretched to the full width.
    QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, QPoint(150, 30));
    EXPECT_EQ(Last().frame, 2);
    EXPECT_EQ(Last().x, 2 * 150 - 150);
    QTest::mouseRelease(widget, Qt::RightButton, Qt::NoModifier, QPoint(150, 30));
    QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, QPoint(20, 30));
    EXPECT_EQ(Last().frame, 1);
    EXPECT_EQ(Last().x, 40 - 50);
    QTest::mouseRelease(widget, Qt::RightButton, Qt::NoModifier, QPoint(20, 30));

    ASSERT_EQ(view->SetStereoMode(5), 0);
    QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, QPoint(30, 75));
    EXPECT_EQ(Last().frame, 2);
    EXPECT_EQ(Last().y, 2 * 75 - 75);
    QTest::mouseRelease(widget, Qt::RightButton, Qt::NoModifier, QPoint(30, 75));
}
