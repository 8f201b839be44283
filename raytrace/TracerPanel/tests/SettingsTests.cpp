// The "Renderer settings" form on a real renderer of a stone: what it shows,
// what it writes back, and the refractive indices the scene cannot keep.
#include "OptixRendererSettings.h"
#include "TracerRig.h"

#include "ContextTranslator.h"

#include <TypedKeys.h>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMetaMethod>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>

using namespace tracertest;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Wire();
        renderer = NewRenderer();
        ASSERT_EQ(0, renderer->SetModel(Model(Stone(1)).Get()));
        ASSERT_TRUE(SetUpDone(renderer.Get()));
        renderer->GetViewScene(scene.OutParam());
        ASSERT_TRUE(scene);
        form.reset(new COptixRendererSettings(renderer.Get()));
        edit = form->findChild<QLineEdit*>("editRI");
        button = form->findChild<QPushButton*>("buttonChangeColor");
        spin = form->findChild<QSpinBox*>("spinReflectionCount");
        ASSERT_TRUE(edit && button && spin);
    }

    double Index()
    {
        double index = 0.0, absorption = 0.0;
        scene->GetRefractiveIndex(0, &index, &absorption);
        return index;
    }

    // Types `text` into the field over an index of 1.25 and leaves it: the stone gets
    // `value` when the text is `accepted`, else keeps 1.25, which the field shows again.
    void ExpectTyped(const char* text, bool accepted, double value)
    {
        edit->setText("1.25");
        emit edit->editingFinished();
        const double before = Index();
        ASSERT_NEAR(1.25, before, 1e-6);
        edit->setText(text);
        emit edit->editingFinished();
        renderertest::Pump([] { return false; }, 3);
        if (accepted) {
            EXPECT_NEAR(value, Index(), 1e-6) << text;
        } else {
            EXPECT_EQ(before, Index()) << text;
            EXPECT_EQ(QString::number(before, 'g', 6), edit->text()) << text;
        }
        EXPECT_TRUE(std::isfinite(Index())) << text;
        double parsed = -1.0;
        EXPECT_EQ(accepted, COptixRendererSettings::ParseRefractiveIndex(text, &parsed)) << text;
    }

    Ref<COptixRenderer> renderer;
    Ref<vk::IOptixRendererViewScene1> scene;
    std::unique_ptr<COptixRendererSettings> form;
    QLineEdit* edit = nullptr;
    QPushButton* button = nullptr;
    QSpinBox* spin = nullptr;
};

TEST_F(SettingsTest, TheFormShowsWhatTheRendererHolds)
{
    EXPECT_EQ("SettingsOptixRenderer", form->objectName());
    EXPECT_EQ("2.419", edit->text());
    EXPECT_EQ("background-color: #ff0000", button->styleSheet());
    scene->SetInclusionColor(1.0f, 0.5f, 0.0f);
    renderertest::Pump([this] { return button->styleSheet() == "background-color: #ff7f00"; });
    EXPECT_EQ("background-color: #ff7f00", button->styleSheet());
    spin->setValue(4);
    EXPECT_EQ(4, renderer->GetReflectionCount());
    form->SetLayersLocked(true);
    EXPECT_FALSE(edit->isEnabled() || button->isEnabled() || spin->isEnabled());
    form->SetLayersLocked(false);
    EXPECT_TRUE(edit->isEnabled() && button->isEnabled() && spin->isEnabled());
}

struct IndexCase {
    const char* text;
    bool accepted;
    double value;
};

// Whatever the field holds reaches the stone, text that is no number as 0 (the
// decimal point is "." whatever the locale); only a number the scene cannot
// keep in single precision is not passed on, since the view could then not be
// saved readably: the stone keeps its index and the field shows it again.
TEST_F(SettingsTest, TheFieldSetsTheIndexUnlessTheSceneCannotKeepIt)
{
    const IndexCase cases[] = {
        {"1.5", true, 1.5},   {" 2.42 ", true, 2.42}, {"1", true, 1.0},     {"abc", true, 0.0},
        {"4", true, 4.0},     {"0", true, 0.0},       {"-2.4", true, -2.4}, {"1e400", false, 0},
        {"1e308", false, 0},  {"nan", false, 0},      {"inf", false, 0},    {"1e39", false, 0},
        {"4.01", true, 4.01}, {"0.99", true, 0.99},   {"", true, 0.0},      {"2.4x", true, 0.0},
    };
    for (const IndexCase& c : cases)
        ExpectTyped(c.text, c.accepted, c.value);
}

// The user's decimal comma is a decimal separator beside the point: under a
// locale that writes one (the program's comma-locale run), "1,54" is 1.54,
// elsewhere it is no number and gives 0. A comma before three digits is no
// group separator ("2,417", diamond, is never 2417), a point stays the decimal
// point, and text that is a number in neither way still gives 0.
TEST_F(SettingsTest, TheUsersDecimalCommaIsADecimalSeparatorBesideThePoint)
{
    const bool comma = QLocale().decimalPoint() == QLatin1Char(',');
    struct SRead {
        bool accepted;
        double value;
    };
    const struct {
        const char* text;
        SRead withComma, without;
    } cases[] = {
        {"1,54", {true, 1.54}, {true, 0.0}},   {"2,4", {true, 2.4}, {true, 0.0}},
        {" 2,42 ", {true, 2.42}, {true, 0.0}}, {"-2,4", {true, -2.4}, {true, 0.0}},
        {"1,5e1", {true, 15.0}, {true, 0.0}},  {"1.540", {true, 1.54}, {true, 1.54}},
        {"1.540,5", {true, 0.0}, {true, 0.0}}, {"2,4x", {true, 0.0}, {true, 0.0}},
        {"1,0e39", {false, 0}, {true, 0.0}},   {"1,0e400", {false, 0}, {true, 0.0}},
        {"2,417", {true, 2.417}, {true, 0.0}}, {"1,517", {true, 1.517}, {true, 0.0}},
        {"1,333", {true, 1.333}, {true, 0.0}}, {"1,540", {true, 1.54}, {true, 0.0}},
    };
    for (const auto& c : cases) {
        const SRead& expected = comma ? c.withComma : c.without;
        ExpectTyped(c.text, expected.accepted, expected.value);
    }
}

// Numbers typed into the form with the keys under a locale that writes a
// decimal comma and under one that writes a point: the stone takes the index
// with either decimal separator that the user writes, never a group
// separator ("2,417", diamond, is not 2417), and text that is no number as 0;
// the reflection count takes no separator at all, only the digits before it.
// Both fields show their numbers with a point.
TEST_F(SettingsTest, TypedNumbersReachTheStoneAsTheUserWritesThem)
{
    const struct {
        double index[2];  // under a decimal comma, under a decimal point
        const char* shown[2];
        int reflections;
    } cases[] = {
        {{0.002, 0.002}, {"0.002", "0.002"}, 0}, {{0.002, 0}, {"0.002", "0"}, 0}, {{2.417, 0}, {"2.417", "0"}, 2},
        {{1.517, 1.517}, {"1.517", "1.517"}, 1}, {{1.54, 0}, {"1.54", "0"}, 1},   {{12, 12}, {"12", "12"}, 12},
    };
    static_assert(sizeof(cases) / sizeof(cases[0]) == qvltest::kTypedNumberCount);
    for (const char* locale : {"de_DE", "C"}) {
        SCOPED_TRACE(locale);
        const qvltest::QtUserLocale user(locale);
        const int column = qvltest::QtUserLocale::Comma() ? 0 : 1;
        COptixRendererSettings typed(renderer.Get());
        typed.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&typed));
        auto* index = typed.findChild<QLineEdit*>("editRI");
        auto* reflections = typed.findChild<QSpinBox*>("spinReflectionCount");
        ASSERT_TRUE(index && reflections);
        for (int k = 0; k < qvltest::kTypedNumberCount; ++k) {
            SCOPED_TRACE(qvltest::kTypedNumbers[k]);
            scene->SetRefractiveIndex(0, 1.25, 0.0);
            renderer->SetReflectionCount(7);
            renderertest::Pump([&] { return index->text() == "1.25" && reflections->value() == 7; });
            qvltest::TypeNumber(index, qvltest::kTypedNumbers[k]);
            EXPECT_NEAR(cases[k].index[column], Index(), 1e-6);
            renderertest::Pump([&] { return index->text() == cases[k].shown[column]; });
            EXPECT_EQ(cases[k].shown[column], index->text());
            qvltest::TypeNumber(reflections, qvltest::kTypedNumbers[k]);
            EXPECT_EQ(cases[k].reflections, renderer->GetReflectionCount());
            EXPECT_EQ(QString::number(cases[k].reflections), reflections->text());
        }
    }
}

// The form's texts are translated in the form's own context.
TEST_F(SettingsTest, TheFormsTextsAreTranslatedInItsContext)
{
    shelltest::CContextTranslator translator({"COptixRendererSettings"});
    COptixRendererSettings translated(renderer.Get());
    EXPECT_EQ("[COptixRendererSettings]COptixRendererSettings", translated.windowTitle());
    const char* labels[][2] = {
        {"label", "RI"}, {"label_2", "Inclusions color"}, {"labReflectionCount", "Reflection count"}};
    for (const auto& label : labels) {
        const QLabel* shown = translated.findChild<QLabel*>(label[0]);
        ASSERT_TRUE(shown) << label[0];
        EXPECT_EQ(QString("[COptixRendererSettings]") + label[1], shown->text());
    }
}

// The form's slots, in their order, the renderer's "Updated" among them.
TEST_F(SettingsTest, TheFormHasItsFourSlots)
{
    const QMetaObject* meta = form->metaObject();
    const char* names[] = {"OnRiUpdated", "OnChangeColorClick", "OnReflectionChanged", "OnRendererUpdated"};
    for (int k = 0; k < 4; ++k) {
        const QMetaMethod method = meta->method(meta->methodOffset() + k);
        EXPECT_EQ(QMetaMethod::Slot, method.methodType()) << names[k];
        EXPECT_EQ(QMetaMethod::Private, method.access()) << names[k];
        EXPECT_EQ(QByteArray(names[k]), method.name()) << k;
    }
    EXPECT_EQ(meta->methodOffset() + 4, meta->methodCount());
}

}  // namespace
