// The curve widget painted into an image: where the polyline and the frame
// fall for the tables the panel hands it.
#include "LutWidget.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "LutWidgetTests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The widget at 100 x height painted on white; true where a pixel is dark.
QImage Paint(const std::vector<float>* table, int height = 100)
{
    App();
    CLutWidget widget(nullptr);
    widget.resize(100, height);
    if (table != nullptr)
        widget.SetLUT(*table);
    QImage image(100, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 220; }

// Antialiased lines on whole coordinates spread over the pixels around them.
bool DarkNear(const QImage& image, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.rect().contains(x + dx, y + dy) && Dark(image, x + dx, y + dy))
                return true;
    return false;
}

}  // namespace

TEST(LutWidget, DrawsTheTableInsideItsFrame)
{
    std::vector<float> diagonal(100), zeros(100, 0.0f), one(1, 0.5f), overshoot(100, 0.5f);
    for (int i = 0; i < 100; ++i)
        diagonal[i] = i / 99.0f;
    overshoot[50] = 1.02f;
    struct Case {
        const char* name;
        const std::vector<float>* table;
        std::vector<std::pair<int, int>> dark, light;
    };
    const Case cases[] = {
        {"empty: only the frame", nullptr, {{0, 50}, {50, 0}, {98, 50}, {50, 98}}, {{50, 50}, {25, 75}, {99, 99}}},
        {"one entry: only the frame", &one, {{0, 0}, {98, 98}}, {{50, 50}, {50, 49}}},
        {"diagonal from bottom left to top right", &diagonal, {{25, 74}, {50, 49}, {75, 24}}, {{25, 25}, {75, 75}}},
        {"zeros along the bottom row", &zeros, {{25, 99}, {50, 99}, {75, 99}}, {{50, 50}, {50, 95}}},
        {"an entry above the top keeps the line going", &overshoot, {{25, 49}, {75, 49}}, {{25, 25}, {75, 75}}},
    };
    for (const Case& c : cases) {
        const QImage image = Paint(c.table);
        for (auto [x, y] : c.dark)
            EXPECT_TRUE(DarkNear(image, x, y)) << c.name << " at " << x << "," << y;
        for (auto [x, y] : c.light)
            EXPECT_FALSE(Dark(image, x, y)) << c.name << " at " << x << "," << y;
    }
}

// A point's row is H minus the product H x entry in single precision, rounded
// in double: a product a hair below half a pixel stays on the bottom row,
// where a sum in single precision would round it up to the row above.
TEST(LutWidget, RoundsEachEntrysProductWithTheHeightInDouble)
{
    const int h = 102;
    const float belowHalf = std::nextafter(0.5f, 0.0f);
    float entry = 0.5f / h;
    while (static_cast<float>(h) * entry >= 0.5f)
        entry = std::nextafter(entry, 0.0f);
    while (static_cast<float>(h) * entry < belowHalf)
        entry = std::nextafter(entry, 1.0f);
    ASSERT_EQ(belowHalf, static_cast<float>(h) * entry);
    ASSERT_EQ(1.0f, static_cast<float>(h) * entry + 0.5f);
    const std::vector<float> table(100, entry);
    const QImage image = Paint(&table, h + 1);
    for (int x : {25, 50, 75})
        EXPECT_TRUE(Dark(image, x, h)) << x;
}

TEST(LutWidget, KeepsItsHeightAndStretchesAcross)
{
    App();
    CLutWidget widget(nullptr);
    EXPECT_EQ(widget.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(widget.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(widget.minimumHeight(), 100);
    EXPECT_EQ(widget.minimumWidth(), 100);
    std::vector<float> table{0.0f, 1.0f};
    widget.SetLUT(table);
    EXPECT_EQ(widget.LUT(), table);
}
