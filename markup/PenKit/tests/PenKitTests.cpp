// Colours, pens and brushes: defaults, the setters' ranges, shared colours,
// and what a painter makes of them.
#include <PenKitFactories.h>

#include <vk/PenKitQt.h>

#include <gtest/gtest.h>

using namespace qvl;

namespace {

// Exercises the factories and their objects through the public interfaces. Make fetches a
// factory's singleton, creates an object and queries it for the wanted interface, checking the
// refusal of a null out on the way; Rgba turns a colour into a vector, so that one comparison
// covers four channels. The tests use these to check defaults and ranges, then shared colours,
// then the conversion to Qt's pen and brush.
template <class I, class F>
Ref<I> Make()
{
    Ref<F> factory;
    F::GetInstance(&factory);
    Ref<IObject> object;
    EXPECT_EQ(0, factory->CreateObject(object.OutParam()));
    EXPECT_EQ(-4, factory->CreateObject(nullptr));
    return QueryRef<I>(object.Get());
}

std::vector<int> Rgba(vk::IColor* color)
{
    // Starts at -1, a value that no expected list here holds, so a channel that was not written
    // shows up.
    std::vector<int> v(4, -1);
    color->GetRGBA(&v[0], &v[1], &v[2], &v[3]);
    return v;
}

TEST(PenKit, DefaultsAndRanges)
{
    Ref<vk::IPen> pen = Make<vk::IPen, CPenFactory>();
    Ref<vk::IBrush> brush = Make<vk::IBrush, CBrushFactory>();
    ASSERT_TRUE(pen && brush);
    EXPECT_EQ((std::vector<int>{1, 0, 0, 1}),
              (std::vector<int>{pen->GetStyle(), pen->GetCapStyle(), pen->GetJoinStyle(), pen->GetWidth()}));
    Ref<vk::IColor> color;
    pen->GetColor(color.OutParam());
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), Rgba(color.Get()));
    EXPECT_EQ(1, brush->GetStyle());

    struct Case {
        int (vk::IPen::*set)(int);
        int (vk::IPen::*get)();
        int value;
        int result;
    };
    // The rows share one pen and run in order, so each starts from what the rows before it left.
    // Values on either side of a limit are paired, such as style 6 refused and 5 taken.
    const Case cases[] = {
        {&vk::IPen::SetStyle, &vk::IPen::GetStyle, 6, -7},
        {&vk::IPen::SetStyle, &vk::IPen::GetStyle, -1, -7},
        {&vk::IPen::SetStyle, &vk::IPen::GetStyle, 5, 0},
        {&vk::IPen::SetWidth, &vk::IPen::GetWidth, 0, -7},
        {&vk::IPen::SetWidth, &vk::IPen::GetWidth, -2, -7},
        {&vk::IPen::SetWidth, &vk::IPen::GetWidth, 3, 0},
        {&vk::IPen::SetCapStyle, &vk::IPen::GetCapStyle, 4, -7},
        {&vk::IPen::SetCapStyle, &vk::IPen::GetCapStyle, 3, 0},
        {&vk::IPen::SetJoinStyle, &vk::IPen::GetJoinStyle, 4, -7},
    };
    for (const Case& c : cases) {
        const int before = ((*pen).*c.get)();
        EXPECT_EQ(c.result, ((*pen).*c.set)(c.value)) << c.value;
        // A refused value must leave the old one: style 6 answers -7 and the getter still gives 1.
        // An accepted one must be read back, as 5 is.
        EXPECT_EQ(c.result == 0 ? c.value : before, ((*pen).*c.get)()) << c.value;
    }
    // 17 is the highest brush style taken; 18 is refused and must leave 17 in place.
    EXPECT_EQ(0, brush->SetStyle(17));
    EXPECT_EQ(-7, brush->SetStyle(18));
    EXPECT_EQ(17, brush->GetStyle());
}

TEST(PenKit, ColoursAreStoredAsGivenAndShared)
{
    Ref<CColorFactory> colors;
    CColorFactory::GetInstance(&colors);
    EXPECT_EQ(-7, colors->CreateColor(1, 2, 3, 4, nullptr));
    Ref<vk::IColor> color;
    ASSERT_EQ(0, colors->CreateColor(300, -5, 0, 0, color.OutParam()));
    EXPECT_EQ((std::vector<int>{300, -5, 0, 0}), Rgba(color.Get()));
    int r = 0, g = 0, b = 0;
    // Alpha may be left out by passing null, but a null for green fails the precondition.
    EXPECT_EQ(0, color->GetRGBA(&r, &g, &b, nullptr));
    EXPECT_EQ(-7, color->GetRGBA(&r, nullptr, &b, nullptr));

    Ref<vk::IPen> a = Make<vk::IPen, CPenFactory>(), b2 = Make<vk::IPen, CPenFactory>();
    a->SetColor(color.Get());
    b2->SetColor(color.Get());
    // Changed after both pens were given the colour, so the new channels can reach them only
    // through the shared object.
    color->SetRGBA(10, 20, 30, 40);
    EXPECT_EQ(QColor(10, 20, 30, 40), vk::ToQPen(a.Get()).color());
    EXPECT_EQ(QColor(10, 20, 30, 40), vk::ToQPen(b2.Get()).color());
    a->SetColor(nullptr);
    Ref<vk::IColor> none;
    EXPECT_EQ(0, a->GetColor(none.OutParam()));
    EXPECT_FALSE(none);
}

TEST(PenKit, PainterReadsTheNumbersAsQtDoes)
{
    Ref<vk::IPen> pen = Make<vk::IPen, CPenFactory>();
    pen->SetCapStyle(3);
    pen->SetJoinStyle(2);
    pen->SetStyle(2);
    pen->SetWidth(4);
    const QPen q = vk::ToQPen(pen.Get());
    // Cap and join numbers are not the values of Qt's own enumerators, so the conversion has to
    // map them: cap 3 comes out flat, cap 1 square and join 2 round. The line style 2 is
    // Qt::DashLine as it stands.
    EXPECT_EQ(Qt::FlatCap, q.capStyle());
    EXPECT_EQ(Qt::RoundJoin, q.joinStyle());
    EXPECT_EQ(Qt::DashLine, q.style());
    EXPECT_EQ(4, q.width());
    pen->SetCapStyle(1);
    EXPECT_EQ(Qt::SquareCap, vk::ToQPen(pen.Get()).capStyle());
    Ref<vk::IBrush> brush = Make<vk::IBrush, CBrushFactory>();
    brush->SetStyle(14);
    EXPECT_EQ(Qt::DiagCrossPattern, vk::ToQBrush(brush.Get()).style());
}

}  // namespace
