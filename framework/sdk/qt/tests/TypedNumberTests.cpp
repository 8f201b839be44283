// The fields that numbers are typed into, typed with the keys under a
// locale that writes a decimal comma and under one that writes a point,
// and under the locale that the run took from its environment (de_DE in
// the comma-locale run).
#include <qvl/utils/TypedNumbers.h>

#include <TypedKeys.h>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QApplication* Application()
{
    static int argc = 1;
    static char name[] = "QvlQtUtilsTests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return application;
}

// What a field holds after a text of qvltest::kTypedNumbers was typed into
// it and Return pressed: the number the program takes, and what it shows.
struct Held {
    double value;
    const char* shown;
};

// A spin box takes each number that the keys make as they come; a text
// that is no number is not taken, and the box keeps (and shows) the last
// number it took, that of the digits before the separator.
TEST(TypedNumbers, FieldsReadThePointAndTheUsersDecimalCommaAndNeverAGroupSeparator)
{
    Application();
    struct Reading {
        bool number;
        double value;
    };
    const struct {
        Reading text;
        Held decimals, integer;
    } comma[] =
        {
            {{true, 0.002}, {0.002, "0.00200"}, {0, "0"}}, {{true, 0.002}, {0.002, "0.00200"}, {0, "0"}},
            {{true, 2.417}, {2.417, "2.41700"}, {2, "2"}}, {{true, 1.517}, {1.517, "1.51700"}, {1, "1"}},
            {{true, 1.54}, {1.54, "1.54000"}, {1, "1"}},   {{true, 12}, {12, "12.00000"}, {12, "12"}},
        },
      point[] = {
          {{true, 0.002}, {0.002, "0.00200"}, {0, "0"}}, {{false, 0}, {0, "0.00000"}, {0, "0"}},
          {{false, 0}, {2, "2.00000"}, {2, "2"}},        {{true, 1.517}, {1.517, "1.51700"}, {1, "1"}},
          {{false, 0}, {1, "1.00000"}, {1, "1"}},        {{true, 12}, {12, "12.00000"}, {12, "12"}},
      };
    static_assert(sizeof(comma) / sizeof(comma[0]) == qvltest::kTypedNumberCount);
    for (const char* locale : {"de_DE", "C", ""}) {
        SCOPED_TRACE(*locale ? locale : "the run's own locale");
        const qvltest::QtUserLocale user(locale);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* line = new QLineEdit(&window);
        auto* decimals = new QtUtils::TypedDoubleSpinBox(&window);
        decimals->setDecimals(5);
        auto* integer = new QtUtils::TypedSpinBox(&window);
        integer->setRange(0, 9999);
        for (QWidget* field :
             {static_cast<QWidget*>(line), static_cast<QWidget*>(decimals), static_cast<QWidget*>(integer)})
            column->addWidget(field);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (int k = 0; k < qvltest::kTypedNumberCount; ++k) {
            const QString text = QString::fromLatin1(qvltest::kTypedNumbers[k]);
            SCOPED_TRACE(qvltest::kTypedNumbers[k]);
            const auto& expected = qvltest::QtUserLocale::Comma() ? comma[k] : point[k];
            qvltest::TypeNumber(line, text);
            bool number = !expected.text.number;
            EXPECT_DOUBLE_EQ(expected.text.value, QtUtils::ReadTypedNumber(line->text(), &number));
            EXPECT_EQ(expected.text.number, number);
            decimals->setValue(0.001);
            qvltest::TypeNumber(decimals, text);
            EXPECT_DOUBLE_EQ(expected.decimals.value, decimals->value());
            EXPECT_EQ(expected.decimals.shown, decimals->text());
            integer->setValue(10);
            qvltest::TypeNumber(integer, text);
            EXPECT_EQ(expected.integer.value, integer->value());
            EXPECT_EQ(expected.integer.shown, integer->text());
        }
    }
}

// What typing leaves on show: the user's decimal comma as a point, and a
// text that is no number as it was typed until the field is left, when the
// box shows the number it keeps.
TEST(TypedNumbers, TheBoxShowsTheDecimalCommaAsAPointAndWhatIsNoNumberUntilItIsLeft)
{
    Application();
    const qvltest::QtUserLocale user("de_DE");
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* decimals = new QtUtils::TypedDoubleSpinBox(&window);
    decimals->setDecimals(5);
    auto* integer = new QtUtils::TypedSpinBox(&window);
    integer->setRange(1, 9999);
    column->addWidget(decimals);
    column->addWidget(integer);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    decimals->setValue(0.001);
    QTest::keyClick(decimals, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(decimals, "2,417");
    EXPECT_EQ("2.417", decimals->text());
    EXPECT_DOUBLE_EQ(2.417, decimals->value());
    // A second separator, a group separator of either kind, a space: no number.
    const struct {
        const char* typed;
        const char* shown;
    } none[] = {{"1,540,5", "1.540.5"}, {"1.540,5", "1.540.5"}, {"1 540", "1 540"}};
    for (const auto& c : none) {
        SCOPED_TRACE(c.typed);
        integer->setValue(7);
        integer->setFocus();
        ASSERT_TRUE(integer->hasFocus());
        QTest::keyClick(integer, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(integer, c.typed);
        EXPECT_EQ(c.shown, integer->text());
        EXPECT_EQ(1, integer->value());
        // Leaving the field ends the typing as Return does.
        decimals->setFocus();
        EXPECT_EQ(1, integer->value());
        EXPECT_EQ("1", integer->text());
    }
    // Letters and signs inside the number are refused key by key, as the
    // toolkit refuses them.
    integer->setValue(7);
    QTest::keyClick(integer, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(integer, "4x-2");
    EXPECT_EQ("42", integer->text());
    EXPECT_EQ(42, integer->value());
}

}  // namespace
