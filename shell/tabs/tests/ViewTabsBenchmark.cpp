// Switching between two tabs of four views, each view drawing a 1920x1080
// picture through OpenGL, beside switching between two pages of four plain
// QLabel images of the same size in the same run. A switch is complete when
// every widget of the new page has painted.
#include "HostDouble.h"
#include "TestProxy.h"
#include "TestViews.h"

#include "ServiceTestDoubles.h"

#include "tabs/ViewTab.h"
#include "tabs/ViewTabState.h"
#include "tabs/ViewTabsArea.h"

#include <Collection.h>
#include <DeserializableCollection.h>
#include <JSONSerializerFactory.h>
#include <VariantFactory.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>

namespace {

// The seed shifts red by 40 and green by 20 a step, so pictures differ: the top left pixel is (40,
// 20, 0) for seed 1 and (80, 40, 0) for seed 2. The mask wraps each channel at 256.
QImage Picture(int seed)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // RGB32 stores one QRgb per pixel, which is what allows a row to be written through this
        // cast.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb((x + seed * 40) & 255, (y + seed * 20) & 255, (x ^ y) & 255);
    }
    return image;
}

// What a data view's widget does for one picture layer: a texture drawn
// over the whole widget.
class CPictureWidget : public CDataViewWidget {
public:
    CPictureWidget(vk::IInternalDataView* view, QImage picture) : CDataViewWidget(view), m_picture(std::move(picture))
    {
    }

protected:
    // Qt calls this once, before the first paintGL, so the texture is uploaded a single time and
    // later frames only draw it.
    void initializeGL() override { m_texture = bindTexture(m_picture); }
    void paintGL() override
    {
        glClear(GL_COLOR_BUFFER_BIT);
        // From -1 to 1 both ways is the whole viewport as long as the matrices are left at
        // identity.
        drawTexture(QRectF(-1, -1, 2, 2), m_texture);
        // Waits until the drawing is done, so that its cost falls inside the measured switch.
        glFinish();
        // A data view widget swaps its buffers itself, after each frame.
        swapBuffers();
    }

private:
    QImage m_picture;
    GLuint m_texture = 0;
};

template <class T>
qvl::Ref<T> Instance()
{
    qvl::Ref<T> instance;
    T::GetInstance(&instance);
    return instance;
}

// The imports that tabs need to publish and apply their states, in the
// shell core as the host hands them over.
void WireHost()
{
    shelltest::CoreImport("StringFactory", svctest::Strings().Get());
    shelltest::CoreImport("VariantFactory", qvl::VariantFactory::Instance().Get());
    shelltest::CoreImport("Collection",
                          static_cast<qvl::ICollectionFactory*>(Instance<qvl::CollectionFactory>().Get()));
    qvl::Ref<qvl::ICollection> exports(new qvl::Collection);
    exports->Add(qvl::Ref<shelltest::CProxy>(
                     new shelltest::CProxy(static_cast<qvl::IDeserializable*>(Instance<CViewTabStateFactory>().Get()),
                                           {{"serid", vk::kViewTabStateSerId}}))
                     .Get());
    // The imports are chained from the inside out: the state factory goes into the exports, those
    // into the deserializers, these into the JSON factory, and that one into the shell core.
    auto deserializers = Instance<CDeserializableCollection>();
    deserializers->SetImport("Deserializers", exports.Get());
    auto json = Instance<CJSONSerializerFactory>();
    svctest::SetImport(json.Get(), "String", svctest::Strings().Get());
    svctest::SetImport(json.Get(), "DeserializersCollection",
                       static_cast<qvl::IDeserializableCollection*>(deserializers.Get()));
    shelltest::CoreImport("SerializerFactory", static_cast<qvl::ISerializerFactory*>(json.Get()));
}

void PaintNow(QWidget* page)
{
    // repaint paints before it returns, whereas update would only queue a paint. The children are
    // painted one by one, at any depth, and processEvents then handles what is still queued.
    page->repaint();
    for (QWidget* child : page->findChildren<QWidget*>())
        if (child->isVisible())
            child->repaint();
    QCoreApplication::processEvents();
}

void BM_SwitchTabOfFourPictureViews(benchmark::State& state)
{
    WireHost();
    int seed = 0;
    // The maker refers to the local seed and must be taken back before this function returns. The
    // inner function refers to the maker's own picture, so the widget has to be built before the
    // maker returns.
    CViewTab::SetViewMaker([&seed](qvl::Ref<vk::IDataView>* out) {
        QImage picture = Picture(++seed);
        *out = (new tabstest::CTestView([&picture](vk::IInternalDataView* view) {
                   return new CPictureWidget(view, std::move(picture));
               }))->View();
        return 0;
    });
    qvl::Ref<CViewTabsArea> area(new CViewTabsArea);
    QStackedWidget pages;
    pages.resize(1600, 1000);
    qvl::Ref<vk::IViewTab> tabs[2];
    for (auto& tab : tabs) {
        area->AddEmptyTab();
        area->GetTab(area->GetTabsCount() - 1, tab.OutParam());
        qvl::QueryRef<vk::IViewTab3>(tab.Get())->SetViewLayoutType(4);
        QWidget* page = nullptr;
        tab->GetWidget(&page);
        // The stack becomes the parent of the page.
        pages.addWidget(page);
    }
    pages.show();
    // Both pages are shown and painted once before timing, which keeps first-time work such as the
    // texture upload out of the result. Page 1 is current afterwards, so the first timed turn, to
    // page 0, is a real switch.
    for (int i = 0; i < 2; ++i) {
        pages.setCurrentIndex(i);
        PaintNow(pages.currentWidget());
    }
    int next = 0;
    for (auto _ : state) {
        area->ActivateTab(tabs[next].Get());
        pages.setCurrentIndex(next);
        PaintNow(pages.currentWidget());
        next = 1 - next;
    }
    // The tabs go while the stack that holds their pages still exists; declared after the area, it
    // would otherwise be destroyed first.
    area->RemoveAllTabs();
    CViewTab::SetViewMaker(nullptr);
}
BENCHMARK(BM_SwitchTabOfFourPictureViews)->Unit(benchmark::kMillisecond);

void BM_SwitchPageOfFourLabels(benchmark::State& state)
{
    QStackedWidget pages;
    pages.resize(1600, 1000);
    int seed = 0;
    for (int p = 0; p < 2; ++p) {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        for (int i = 0; i < 4; ++i) {
            auto* label = new QLabel;
            // The conversion to a pixmap happens during setup and is not timed.
            label->setPixmap(QPixmap::fromImage(Picture(++seed)));
            label->setScaledContents(true);
            // Without an explicit minimum the label would ask for the full size of its picture,
            // and four of them would not fit the 1600x1000 page.
            label->setMinimumSize(10, 10);
            grid->addWidget(label, i / 2, i % 2);
        }
        pages.addWidget(page);
    }
    pages.show();
    int next = 0;
    for (auto _ : state) {
        pages.setCurrentIndex(next);
        PaintNow(pages.currentWidget());
        next = 1 - next;
    }
}
BENCHMARK(BM_SwitchPageOfFourLabels)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Widgets and pixmaps need the application object first. It also takes Qt's own options out of
    // the arguments before the benchmark library reads them.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
