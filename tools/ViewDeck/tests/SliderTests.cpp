// The slider helpers: the slider that returns to 0 on a double click on its
// handle, and the slider cell editor.
#include <QSliderDelegate.h>
#include <QSliderEx.h>

#include "TestApplication.h"

#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Tests a slider that a double click sets back to 0 and a delegate that edits table cells with a
// slider. HandleCentre() asks the widget style where the handle is drawn, so the clicks land on or
// beside it whatever the style. The delegate is then taken through its calls in the order an item
// view makes them: create the editor, fill it, place it, write the value back.
QPoint HandleCentre(QSliderEx& slider)
{
    // The option is filled by hand because QSlider keeps its own initStyleOption() protected.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    // Right for a horizontal, left-to-right slider that is not inverted; a vertical one would need
    // true here.
    option.upsideDown = false;
    option.subControls = QStyle::SC_SliderHandle | QStyle::SC_SliderGroove;
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).center();
}

struct DoubleClickCase {
    int minimum, maximum, value;
    Qt::MouseButton button;
    bool onHandle;
    int expected;
};

TEST(Sliders, DoubleClickOnTheHandleReturnsToZeroWhenZeroIsInRange)
{
    TestApplication();
    // The value must stay when the range lacks 0, as in 10 to 100, or when another button is used.
    // In the last row the ends multiply to -2,500,000,000, below the 32-bit minimum of
    // -2,147,483,648.
    const DoubleClickCase cases[] = {
        {-1000, 1000, 250, Qt::LeftButton, true, 0},
        {-1000, 1000, 250, Qt::LeftButton, false, 250},
        {0, 100, 40, Qt::LeftButton, true, 0},
        {10, 100, 40, Qt::LeftButton, true, 40},
        {-1000, 1000, 250, Qt::RightButton, true, 250},
        {-1000, 1000, 250, Qt::MiddleButton, true, 250},
        // A range whose ends multiply beyond 32 bits still holds 0.
        {-50000, 50000, 12500, Qt::LeftButton, true, 0},
    };
    for (const DoubleClickCase& c : cases) {
        QSliderEx slider;
        slider.setOrientation(Qt::Horizontal);
        slider.setRange(c.minimum, c.maximum);
        slider.setValue(c.value);
        slider.resize(300, 24);
        slider.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
        const QPoint handle = HandleCentre(slider);
        // The point beside the handle is taken from the far half of the 300 pixel slider: 250 in
        // -1000 to 1000 puts the handle near x = 187, so the click goes to x = 10.
        const QPoint at = c.onHandle ? handle : QPoint(handle.x() < 150 ? 280 : 10, handle.y());
        QTest::mouseDClick(&slider, c.button, Qt::NoModifier, at);
        EXPECT_EQ(slider.value(), c.expected) << c.minimum << ".." << c.maximum << " button " << c.button
                                              << (c.onHandle ? " on the handle" : " beside it");
    }
}

TEST(Sliders, CellEditorStartsFromTheShownValueAndWritesTheEditRole)
{
    TestApplication();
    QStandardItemModel model(1, 3);
    model.setData(model.index(0, 0), 140, Qt::DisplayRole);
    model.setData(model.index(0, 1), "not a number", Qt::DisplayRole);
    model.setData(model.index(0, 2), 37, Qt::DisplayRole);
    QSliderDelegate delegate(0, 100);
    // Declared before the editor so that it is destroyed after it; a parent that went first would
    // delete its child, and the unique_ptr would delete it again.
    QWidget parent;
    QStyleOptionViewItem option;
    option.rect = QRect(3, 4, 120, 20);

    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, option, model.index(0, 0)));
    auto* slider = qobject_cast<QSlider*>(editor.get());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    delegate.setEditorData(slider, model.index(0, 0));
    EXPECT_EQ(slider->value(), 100);  // clamped to the range
    // The slider still stands at 100, so the 0 below shows that text which is no number sets the
    // value instead of being passed over.
    delegate.setEditorData(slider, model.index(0, 1));
    EXPECT_EQ(slider->value(), 0);
    delegate.setEditorData(slider, model.index(0, 2));
    EXPECT_EQ(slider->value(), 37);
    delegate.updateEditorGeometry(slider, option, model.index(0, 2));
    EXPECT_EQ(slider->geometry(), option.rect);

    // 64 differs from the 37 already in the cell, so the check below can only pass if the value
    // was written.
    slider->setValue(64);
    delegate.setModelData(slider, &model, model.index(0, 2));
    EXPECT_EQ(model.data(model.index(0, 2), Qt::EditRole).toInt(), 64);
}

}  // namespace
