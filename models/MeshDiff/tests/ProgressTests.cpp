// The comparison behind its progress dialog: Cancel ends the work and the
// dialog goes.
#include "AabbMetricCalculator.h"
#include "CompareProcessor.h"
#include "ComparisonModels.h"
#include "ModelGraphs.h"
#include "TestApplication.h"

#include <qvl/utils/BackgroundWorker.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

ProgressDialog* OpenDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<ProgressDialog*>(widget))
            return dialog;
    return nullptr;
}

}  // namespace

TEST(ComparisonProgress, CancelEndsTheWorkAndClosesTheDialog)
{
    TestApplication();
    qvl::Ref<vk::ITriModel> compared = modeltest::MakeModel(meshdiff::testing::Cube(20), "compared");
    qvl::Ref<vk::ITriModel> referenced = modeltest::MakeModel(meshdiff::testing::Cube(19.8), "referenced");
    qvl::Ref<vk::CTriModelFactory> factory;
    vk::CTriModelFactory::GetInstance(&factory);
    auto calculator = meshdiff::testing::MakeAabbMetricCalculator();

    bool sawDialog = false;
    QTimer::singleShot(300, [&] {
        ProgressDialog* dialog = OpenDialog();
        sawDialog = dialog != nullptr;
        if (dialog != nullptr)
            dialog->findChild<QPushButton*>()->click();
    });
    QElapsedTimer timer;
    timer.start();
    meshdiff::JobResult result;
    const int status =
        meshdiff::RunJobUnderProgressDialog(compared.Get(), referenced.Get(), calculator.Get(), factory.Get(), result);
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(meshdiff::kComparisonCancelled, status);
    EXPECT_TRUE(result.distances.empty());
    EXPECT_FALSE(result.model);
    QApplication::processEvents();
    EXPECT_EQ(nullptr, OpenDialog());
    // Far less than the whole refinement of a 20 mm cube to 0.05 mm edges.
    EXPECT_LT(timer.elapsed(), 20000);
}
