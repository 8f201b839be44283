// The comparison panel as the user meets it: its starting state, and the
// signals its buttons, table choice and sensitivity give; and the start of a
// comparison that cannot make its calculator.
#include "Comparison3DWidget.h"
#include "MeshDiff.h"
#include "TestApplication.h"
#include "WindowProcessorFactory.h"

#include <ProxyDouble.h>
#include <TypedKeys.h>
#include <qvl/ObjectImpl.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using meshdiff::Comparison3DWidget;

namespace {

// Looks a widget up by type and object name among all descendants of the panel. A missing one
// records a failure but does not stop the test: the null pointer still comes back, so tests that
// go on using the widget assert on it first.
template <class T>
T* Child(QWidget& panel, const char* name)
{
    T* child = panel.findChild<T*>(name);
    EXPECT_NE(nullptr, child) << name;
    return child;
}

}  // namespace

TEST(ComparisonPanel, StartsWithCompareAndResetOffAndTheFirstTable)
{
    // Qt widgets can only be built once an application object exists, so this call stands before
    // the panel.
    TestApplication();
    Comparison3DWidget panel;
    EXPECT_EQ("ComparisonWidget", panel.objectName());
    EXPECT_EQ("Comparison 3D models", panel.windowTitle());
    EXPECT_FALSE(Child<QPushButton>(panel, "pbCompare")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(panel, "pbResetScale")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(panel, "pbExchange")->isEnabled());
    EXPECT_EQ("Interchange", Child<QPushButton>(panel, "pbExchange")->text());
    const struct {
        const char* edit;
        const char* box;
        const char* title;
        const char* placeholder;
    } lines[] = {{"ledReferenceModel", "gbReference", "Reference model:", "select reference model"},
                 {"ledComparedModel", "gbCompared", "Compared model:", "select compared model"}};
    // Each row ties a line edit to the group box around it: the box carries the title, while the
    // edit starts empty, shows its placeholder and takes no typing.
    for (const auto& line : lines) {
        QLineEdit* edit = Child<QLineEdit>(panel, line.edit);
        ASSERT_NE(nullptr, edit);
        EXPECT_TRUE(edit->text().isEmpty()) << line.edit;
        EXPECT_TRUE(edit->isReadOnly()) << line.edit;
        EXPECT_EQ(line.placeholder, edit->placeholderText()) << line.edit;
        EXPECT_EQ(line.title, Child<QGroupBox>(panel, line.box)->title()) << line.box;
    }
    QComboBox* ramps = Child<QComboBox>(panel, "cbPresetRamps");
    ASSERT_NE(nullptr, ramps);
    // The order in the list is not the order of the types: type 3 comes first. The type travels as
    // the item's user data, so position 0 stands for table 3 and position 1 for table 1.
    const std::vector<std::pair<int, const char*>> items = {{3, "Blue-Grey-Red"},
                                                            {1, "Blue-White-Orange-Red"},
                                                            {2, "Blue-Grey-Orange-Red"},
                                                            {4, "GMT Polar"},
                                                            {5, "MPL seismic"},
                                                            {6, "MPL seismic Grey"},
                                                            {7, "Blue-Green-White-Yellow-Red"},
                                                            {8, "Anomaly Color Table"},
                                                            {9, "Temp Diff Color Table"},
                                                            {10, "MeshLab Jet"}};
    // An assertion and not an expectation, because the loop runs to the combo box's own count and
    // would read past the vector if the box held more.
    ASSERT_EQ(static_cast<int>(items.size()), ramps->count());
    for (int i = 0; i < ramps->count(); ++i) {
        EXPECT_EQ(items[i].first, ramps->itemData(i, Qt::UserRole).toInt()) << i;
        EXPECT_EQ(items[i].second, ramps->itemText(i)) << i;
    }
    EXPECT_EQ(0, ramps->currentIndex());
    // Index and table type differ here: index 0 is chosen, and the panel answers with the 3 stored
    // in that item.
    EXPECT_EQ(3, panel.GetColorTable());
    QDoubleSpinBox* sensitivity = Child<QDoubleSpinBox>(panel, "dbsZeroSensitivity");
    ASSERT_NE(nullptr, sensitivity);
    EXPECT_EQ(5, sensitivity->decimals());
    EXPECT_DOUBLE_EQ(0.001, sensitivity->value());
    EXPECT_EQ("0.00100", sensitivity->text());
}

TEST(ComparisonPanel, ActionsBecomeSignalsWithTheTableTypeAndTheSensitivity)
{
    TestApplication();
    Comparison3DWidget panel;
    std::vector<int> tables;
    std::vector<double> sensitivities;
    int starts = 0, interchanges = 0, resets = 0;
    // The handlers keep the arguments in order, so the checks below see the number of signals as
    // well as their values.
    QObject::connect(&panel, &Comparison3DWidget::ChangedColorScale, [&](int t) { tables.push_back(t); });
    QObject::connect(&panel, &Comparison3DWidget::ChangedSensitivity, [&](double s) { sensitivities.push_back(s); });
    QObject::connect(&panel, &Comparison3DWidget::Start, [&] { ++starts; });
    QObject::connect(&panel, &Comparison3DWidget::InterchangeModels, [&] { ++interchanges; });
    QObject::connect(&panel, &Comparison3DWidget::ResetScale, [&] { ++resets; });

    QComboBox* ramps = Child<QComboBox>(panel, "cbPresetRamps");
    ASSERT_NE(nullptr, ramps);
    // The box starts on "Blue-Grey-Red", and a combo box reports only a change of index. Going to
    // another table first makes the return to the first one a change too, which gives 10 and then
    // 3.
    ramps->setCurrentIndex(ramps->findText("MeshLab Jet"));
    ramps->setCurrentIndex(ramps->findText("Blue-Grey-Red"));
    EXPECT_EQ((std::vector<int>{10, 3}), tables);

    QDoubleSpinBox* sensitivity = Child<QDoubleSpinBox>(panel, "dbsZeroSensitivity");
    ASSERT_NE(nullptr, sensitivity);
    // One step is 0.0005: from the starting 0.001 the value goes to 0.0015, to 0.002 and back to
    // 0.0015, with one signal for each step.
    sensitivity->stepUp();
    sensitivity->stepUp();
    sensitivity->stepDown();
    ASSERT_EQ(3u, sensitivities.size());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR((std::vector<double>{0.0015, 0.002, 0.0015})[i], sensitivities[i], 1e-12) << i;

    // Interchange swaps the titles before it says so, also with empty ones.
    QPushButton* exchange = Child<QPushButton>(panel, "pbExchange");
    ASSERT_NE(nullptr, exchange);
    // Both titles are still empty here, and the click must give its signal all the same.
    exchange->click();
    EXPECT_EQ(1, interchanges);
    panel.SetModelTitles("cut.stl", "rough.stl");
    QString seenReference, seenCompared;
    // The titles are read inside the handler, at the moment of the signal. Reading them after the
    // click would also pass if the panel swapped them only after it had spoken.
    QObject::connect(&panel, &Comparison3DWidget::InterchangeModels, [&] {
        seenReference = Child<QLineEdit>(panel, "ledReferenceModel")->text();
        seenCompared = Child<QLineEdit>(panel, "ledComparedModel")->text();
    });
    // The earlier counter is still connected, so it reaches 2. The first argument of
    // SetModelTitles is the reference, so "cut.stl" moves from the reference line to the compared
    // one.
    exchange->click();
    EXPECT_EQ(2, interchanges);
    EXPECT_EQ("rough.stl", seenReference);
    EXPECT_EQ("cut.stl", seenCompared);

    // Compare and Reset scale speak once the plug-in enables them.
    panel.SetCompareEnabled(true);
    // Both buttons start disabled, and click() does nothing on a disabled button, so without these
    // two calls no signal would come.
    panel.SetResetScaleEnabled(true);
    Child<QPushButton>(panel, "pbCompare")->click();
    Child<QPushButton>(panel, "pbResetScale")->click();
    EXPECT_EQ(1, starts);
    EXPECT_EQ(1, resets);
    // Disabled again, the same click must leave the count at 1.
    panel.SetCompareEnabled(false);
    Child<QPushButton>(panel, "pbCompare")->click();
    EXPECT_EQ(1, starts);
}

// The sensitivity typed with the keys under a locale that writes a decimal
// comma and under one that writes a point: the comparison takes it with
// either decimal separator that the user writes and never a group separator
// ("0.002" is 0.002 mm, never 2), and the box shows it with a point. Text
// that is no number is not taken: the box keeps what it took before the
// separator.
TEST(ComparisonPanel, ATypedSensitivityIsTheNumberTheUserWrote)
{
    TestApplication();
    // Row by row these are the results for the typed texts of the same index in kTypedNumbers. In
    // the second row the decimal comma gives 0.002, while under a point the box keeps only the 0
    // before the separator.
    const struct {
        double taken[2];  // under a decimal comma, under a decimal point
        const char* shown[2];
    } cases[] = {
        {{0.002, 0.002}, {"0.00200", "0.00200"}}, {{0.002, 0}, {"0.00200", "0.00000"}},
        {{2.417, 2}, {"2.41700", "2.00000"}},     {{1.517, 1.517}, {"1.51700", "1.51700"}},
        {{1.54, 1}, {"1.54000", "1.00000"}},      {{12, 12}, {"12.00000", "12.00000"}},
    };
    // The loop below indexes both tables with one counter. A text added to the shared list without
    // a row here stops the build, where it would otherwise read past the end.
    static_assert(sizeof(cases) / sizeof(cases[0]) == qvltest::kTypedNumberCount);
    for (const char* locale : {"de_DE", "C"}) {
        SCOPED_TRACE(locale);
        // The locale is set before the panel is built and, being declared first, outlives it:
        // locals are destroyed in reverse order.
        const qvltest::QtUserLocale user(locale);
        // The column follows the separator that is really in force and not the name of the locale.
        const int column = qvltest::QtUserLocale::Comma() ? 0 : 1;
        Comparison3DWidget panel;
        std::vector<double> sensitivities;
        QObject::connect(&panel, &Comparison3DWidget::ChangedSensitivity,
                         [&](double s) { sensitivities.push_back(s); });
        panel.show();
        // The keys are meant for a window on the screen, so typing waits until it is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        QDoubleSpinBox* sensitivity = Child<QDoubleSpinBox>(panel, "dbsZeroSensitivity");
        ASSERT_NE(nullptr, sensitivity);
        for (int k = 0; k < qvltest::kTypedNumberCount; ++k) {
            SCOPED_TRACE(qvltest::kTypedNumbers[k]);
            // Each text starts from the same value. Setting it may give a signal of its own, so
            // the list is cleared after it and before the typing; the other order would let that
            // signal pass for a typed one.
            sensitivity->setValue(0.001);
            sensitivities.clear();
            qvltest::TypeNumber(sensitivity, qvltest::kTypedNumbers[k]);
            // Guards back() below, which has no meaning on an empty vector.
            ASSERT_FALSE(sensitivities.empty());
            // Typing may report values on the way, such as 1 before 12, so only the last one
            // counts.
            EXPECT_DOUBLE_EQ(cases[k].taken[column], sensitivities.back());
            EXPECT_EQ(cases[k].shown[column], sensitivity->text());
        }
    }
}

namespace {

// A calculator factory that cannot make its object.
class CRefusingFactory : public qvl::IFactory, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CRefusingFactory)
public:
    // The three ids lead to the same IFactory pointer, so the import can be asked for as a factory
    // or as a plain object.
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IFactory>(qvl::IFactory::IID(), this),
                                    qvl::QueryPart<qvl::IFactory>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IFactory>(qvl::IObjectBase::IID(), this)});
    }
    // Fails without touching the out pointer, which takes a starting comparison past the first
    // step and ends it at the second.
    int CreateObject(qvl::IObject**) override { return qvl::STATUS_FAIL; }
};

}  // namespace

// A comparison first makes its calculator in three steps, each with its own
// check line when it fails: no calculator factory, a factory that cannot make
// its object, an object that is no calculator (here a window processor).
TEST(ComparisonStart, EachStepOfMakingTheCalculatorHasItsCheckLine)
{
    TestApplication();
    qvl::Ref<meshdiff::CMeshDiff> plugin;
    meshdiff::CMeshDiff::GetInstance(&plugin);
    ASSERT_TRUE(plugin);
    qvl::Ref<inclusionscan::CWindowProcessorFactory> processors;
    inclusionscan::CWindowProcessorFactory::GetInstance(&processors);
    qvl::Ref<CRefusingFactory> refusing(new CRefusingFactory);
    // The first and third cases share a check name: no factory is a null, and so is the calculator
    // asked of an object that is none. Only the refused creation reports a failed status.
    const struct {
        qvl::IObject* factory;
        const char* check;
    } cases[] = {{nullptr, "QVL_ASSERT_AND_RETURN_IF_NULL: ["},
                 {refusing.Get(), "QVL_ASSERT_AND_RETURN_IF_FAILED: ["},
                 {static_cast<qvl::IFactory*>(processors.Get()), "QVL_ASSERT_AND_RETURN_IF_NULL: ["}};
    for (const auto& c : cases) {
        // Drops the factory of the case before, so that the first case, which sets none, and each
        // later one start without an import.
        plugin->ReleaseImports();
        if (c.factory != nullptr)
            qvltest::SetImport(plugin.Get(), "Polyhedron3DCalculatorFactory", c.factory);
        ::testing::internal::CaptureStdout();
        plugin->OnStartComparison();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        const size_t at = printed.find(c.check);
        ASSERT_NE(std::string::npos, at) << c.check << "\n" << printed;
        // The source path must follow the opening bracket directly: its position is that of the
        // check plus the check's length.
        EXPECT_EQ(at + std::strlen(c.check), printed.find("models/MeshDiff/MeshDiff.cpp:", at)) << printed;
        // The search starts one character after the line already found, so a hit would be a
        // further check line from a start that went on after its failure.
        EXPECT_EQ(std::string::npos, printed.find("QVL_", at + 1)) << "one check line only\n" << printed;
    }
    // The plug-in must not keep the last case's factory once the test is over.
    plugin->ReleaseImports();
}
