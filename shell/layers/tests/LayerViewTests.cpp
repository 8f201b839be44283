// A picture layer in a real data view under Mesa's llvmpipe: a PNG written
// by Python's OpenCV, loaded by the picture loader, made into a layer by the
// application host and read back from the frame buffer at scale 1.
#include "ViewTestRig.h"

#include "layers/PictureDataViewLayer.h"

#include <ImageFactory.h>
#include <ImageLoader.h>
#include <PictureKit.h>

#include <QTest>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace viewtest;

namespace {

// The view is larger than the picture on both axes, so the check also covers a margin that must
// stay black: (200 - 64) / 2 = 68 columns on the left and right, (100 - 48) / 2 = 26 rows above
// and below.
constexpr int kViewWidth = 200;
constexpr int kViewHeight = 100;
constexpr int kPictureWidth = 64;
constexpr int kPictureHeight = 48;

// The picture's colour at a pixel counted from its top-left corner; the
// Python writer uses the same formula.
Rgba PictureColour(int x, int y)
{
    // The mask wraps each sum at 256: pixel (63, 47) gives red 456 & 255 = 200, green 481 & 255 =
    // 225 and blue 580 & 255 = 68. Any change here must also be made in the Python text in
    // WritePng.
    return Rgba{uint8_t((x * 5 + y * 3) & 255), uint8_t((x * 7 + 40) & 255), uint8_t((y * 11 + x) & 255), 255};
}

// Returns the path of the PNG, or an empty string when the script ends with a non-zero status,
// which the test treats as a failure.
std::string WritePng()
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "layer-view";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "picture.png").string();
    const std::string script = folder / "write_png.py";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Python opens the script. OpenCV stores pixels as blue, green, red, hence the reversed order
    // of the three formulas.
    std::ofstream(script) << "import sys\nimport numpy as np\nimport cv2\n"
                             "w, h = " << kPictureWidth << ", " << kPictureHeight << "\n"
                             "img = np.zeros((h, w, 3), np.uint8)\n"
                             "for y in range(h):\n"
                             "    for x in range(w):\n"
                             "        img[y, x] = [(y * 11 + x) & 255, (x * 7 + 40) & 255, (x * 5 + y * 3) & 255]\n"
                             "sys.exit(0 if cv2.imwrite(sys.argv[1], img) else 1)\n";
    if (std::system(("/usr/bin/python3 '" + script + "' '" + path + "'").c_str()) != 0)
        return std::string();
    return path;
}

}  // namespace

TEST(LayerInView, PngPictureIsShownPixelExactAtScaleOne)
{
    if (!StereoPlugins())
        GTEST_SKIP() << "stereo output plug-ins not built";
    const std::string png = WritePng();
    ASSERT_FALSE(png.empty()) << "python3 with numpy and cv2 could not write the picture";

    Wiring wiring;
    qvl::Ref<qvl::IImageFactory> images(new qvl::ImageFactory());
    qvl::Ref<PictureKit::CPictureKit> kit;
    PictureKit::CPictureKit::GetInstance(&kit);
    kit->SetImport("ImageFactory", Services::proxy(images.Get()).Get());
    const char* bin = std::getenv("QVL_BIN_DIR");
    kit->SetLibraryFolder(bin != nullptr ? bin : "");
    ASSERT_EQ(0, kit->OnImportsLoaded());
    // The application host and the loader get the same kit and the same image factory, so the
    // loaded picture and its layer work with one set of image services.
    wiring.Set("ImageUtils", static_cast<PictureKit::IPictureKit3*>(kit.Get()));
    wiring.Set("ImagePool", images.Get());
    qvl::Ref<vk::CImageLoader> loader;
    vk::CImageLoader::GetInstance(&loader);
    loader->SetImport("Image", Services::proxy(images.Get()).Get());
    loader->SetImport("ImageUtils", Services::proxy(static_cast<PictureKit::IPictureKit3*>(kit.Get())).Get());

    qvl::Ref<vk::IData> data;
    ASSERT_EQ(0, loader->LoadData(png.c_str(), data.OutParam()));
    qvl::Ref<vk::IDataViewLayer> layer;
    ASSERT_EQ(0, wiring.app->CreateDataViewLayer(data.Get(), layer.OutParam()));

    qvl::Ref<CDataView> view = NewView();
    ASSERT_EQ(0, view->AddLayer(layer.Get()));
    // Scale 1 and a zero shift put the canvas origin at the middle of the view with one unit per
    // pixel; the expected coordinates below hold only for that.
    ASSERT_EQ(0, view->SetScale(1));
    const float noShift[2] = {0, 0};
    view->SetCanvasShift(noShift);
    CDataViewWidget* widget = view->Widget();
    widget->resize(kViewWidth, kViewHeight);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    widget->makeCurrent();
    ASSERT_EQ(0, widget->RenderDataView(vk::RectF{0, 0, float(kViewWidth), float(kViewHeight)}));
    std::vector<Rgba> pixels(kViewWidth * kViewHeight);
    // The frame is read from the back buffer before any buffer swap is asked for here, since a
    // swap may leave the back buffer undefined.
    glReadBuffer(GL_BACK);
    // Rows of 200 * 4 = 800 bytes must follow each other without padding, as the index row *
    // kViewWidth + column assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kViewWidth, kViewHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

    // The picture lies at x = -32 ... 32, y = -24 ... 24 on the canvas, one
    // unit per pixel; canvas y grows upwards, frame buffer rows from the bottom.
    int wrong = 0;
    std::string first;
    for (int row = 0; row < kViewHeight; ++row) {
        for (int column = 0; column < kViewWidth; ++column) {
            // Column 68 maps to x = 0 and column 131 to x = 63. Row 26 maps to fromBottom = 0,
            // which is picture row 47, the lowest one.
            const int x = column - kViewWidth / 2 + kPictureWidth / 2;
            const int fromBottom = row - kViewHeight / 2 + kPictureHeight / 2;
            const bool inside = x >= 0 && x < kPictureWidth && fromBottom >= 0 && fromBottom < kPictureHeight;
            const Rgba want = inside ? PictureColour(x, kPictureHeight - 1 - fromBottom) : Rgba{0, 0, 0, 0};
            const Rgba got = pixels[row * kViewWidth + column];
            // Alpha is left out of the comparison, so the alpha values in the wanted colours have
            // no effect.
            if (got.r != want.r || got.g != want.g || got.b != want.b) {
                if (wrong++ == 0)
                    first = "(" + std::to_string(column) + ", " + std::to_string(row) + ") got " +
                            std::to_string(got.r) + "," + std::to_string(got.g) + "," + std::to_string(got.b) +
                            " want " + std::to_string(want.r) + "," + std::to_string(want.g) + "," +
                            std::to_string(want.b);
            }
        }
    }
    EXPECT_EQ(0, wrong) << "first at " << first;

    // The layers leave the view before the host loses the imports they were made with.
    view->RemoveAllLayers();
    wiring.app->SetImport("ImageUtils", nullptr);
    wiring.app->SetImport("ImagePool", nullptr);
}
