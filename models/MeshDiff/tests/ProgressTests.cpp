// The comparison behind its progress dialog.
#include "AabbMetricCalculator.h"
#include "CompareProcessor.h"
#include "ComparisonModels.h"
#include "ModelGraphs.h"
#include "TestApplication.h"

#include <qvl/utils/BackgroundWorker.h>

#include <QApplication>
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

// A started comparison runs to its end: Cancel, pressed while the work runs,
// leaves the dialog waiting for it, and the result is complete.
TEST(ComparisonProgress, CancelDoesNotStopAStartedComparison)
{
    TestApplication();
    qvl::Ref<vk::ITriModel> compared = modeltest::MakeModel(meshdiff::testing::Cube(4), "compared");
    qvl::Ref<vk::ITriModel> referenced = modeltest::MakeModel(meshdiff::testing::Cube(3.96), "referenced");
    qvl::Ref<vk::CTriModelFactory> factory;
    vk::CTriModelFactory::GetInstance(&factory);
    auto calculator = meshdiff::testing::MakeAabbMetricCalculator();

    // The first events that the waiting loop serves come while the work runs.
    bool sawDialog = false;
    QTimer::singleShot(0, [&] {
        ProgressDialog* dialog = OpenDialog();
        sawDialog = dialog != nullptr;
        if (dialog != nullptr)
            dialog->findChild<QPushButton*>()->click();
    });
    meshdiff::JobResult result;
    ::testing::internal::CaptureStdout();
    const int status =
        meshdiff::RunJobUnderProgressDialog(compared.Get(), referenced.Get(), calculator.Get(), factory.Get(), result);
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(0, status);
    ASSERT_TRUE(result.model);
    EXPECT_GT(result.distances.size(), 1000u);
    QApplication::processEvents();
    EXPECT_EQ(nullptr, OpenDialog());
}
