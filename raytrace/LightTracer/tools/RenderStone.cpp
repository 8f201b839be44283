// Renders a round stone with three inclusions through libLightTracer.so, loaded from
// beside this program and checked as the ray tracer panel checks it, and writes a
// 256x256 PNG.
#include "LightTracerApi.h"
#include "SampleStone.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The folder is taken from the running executable's own path, so the library is found whatever the
// current directory is; an executable at /opt/x/tool gives /opt/x.
std::string ProgramFolder()
{
    char path[PATH_MAX] = {};
    // readlink adds no terminating zero, so the string is built from the returned length, and a
    // failure (-1) becomes an empty string.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string text(path, length > 0 ? static_cast<size_t>(length) : 0);
    return text.substr(0, text.rfind('/'));
}

// Returns the exit code, so main can report and leave in one statement.
int Fail(const char* message)
{
    std::fprintf(stderr, "LightTracerRender: %s\n", message);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_NUMERIC, "C");  // numbers are read and printed the C way
    if (argc != 2)
        return Fail("usage: LightTracerRender output.png");
    const std::string library = ProgramFolder() + "/libLightTracer.so";
    // RTLD_NOW resolves the library's functions here, so a missing dependency fails at load and
    // not in the middle of a render.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return Fail(dlerror());
    // decltype takes the signatures from the header without referring to the functions themselves,
    // so the program needs no link against the library.
    auto version =
        reinterpret_cast<decltype(&GetImmersionRenderDllVersion)>(dlsym(handle, "GetImmersionRenderDllVersion"));
    auto compatible = reinterpret_cast<decltype(&CheckImmersionLibraryCompatibility)>(
        dlsym(handle, "CheckImmersionLibraryCompatibility"));
    auto factoryOf =
        reinterpret_cast<decltype(&GetImmersionInterfaceFactory)>(dlsym(handle, "GetImmersionInterfaceFactory"));
    if (!version || !compatible || !factoryOf)
        return Fail("the library lacks its exports");
    int major = 0, minor = 0;
    version(&major, &minor);
    // Only the major version has to match; the minor one is fetched but not compared. Both checks
    // come before the factory is requested.
    if (major != 3 || compatible() != 0)
        return Fail("the library is not compatible");

    pvxcom::Ref<IImmersionInterfaceFactory> factory(factoryOf());
    gem::samples::StoneScene stone;
    stone.layers = {gem::samples::RoundStone(24, 5.0, 1.6, 4.3)};
    stone.refractiveIndices = {2.419};
    // Each box is a low and a high corner inside the stone. The third reaches lowest: at z = -2.4
    // the pavilion still has a radius of about 5 * (1 - 2.4 / 4.3) = 2.21, and the box's farthest
    // corner is 2.06 from the axis.
    const double boxes[3][2][3] = {{{-1.5, -0.8, -1.6}, {-0.5, 0.4, -0.6}},
                                   {{0.6, 0.5, -1.0}, {1.4, 1.1, -0.2}},
                                   {{-0.3, -2.0, -2.4}, {0.5, -1.2, -1.7}}};
    for (const auto& box : boxes)
        stone.inclusions.push_back(gem::samples::Box(box[0], box[1]));
    // MakeScene reads one colour for each inclusion by index, so this list must be as long as the
    // list of boxes.
    stone.colours = {{0.9f, 0.2f, 0.1f, 0.6f}, {0.1f, 0.7f, 0.9f, 0.6f}, {0.2f, 0.2f, 0.2f, 0.8f}};
    auto scene = gem::samples::MakeScene(*factory, stone);
    if (!scene)
        return Fail("the library refused the stone");
    // Indices follow the order of the boxes, so this marks the second one.
    scene->SetInclusionMarked(1, true);
    IReprojectionsRenderer* rawRenderer = nullptr;
    factory->CreateReprojectionsRenderer(&rawRenderer);
    pvxcom::Ref<IReprojectionsRenderer> renderer(rawRenderer);
    renderer->SetScene(scene.Get());
    renderer->SetReflectionCount(3);
    // The frame is 12 units wide for a stone 10 across, which leaves about 21 of the 256 pixels
    // free on either side.
    const RenderCamera camera = gem::samples::TopCamera(0, 0, 10, 6.0f, 6.0f, 256, 256, 0.0f);
    IImageWrapper* rawImage = nullptr;
    if (renderer->Render(&rawImage, &camera) != kLtOk || !rawImage)
        return Fail("rendering failed");
    pvxcom::Ref<IImageWrapper> image(rawImage);

    // Rows come bottom first; PNG wants the top row first. Transparent pixels show
    // the background, drawn grey so that the picture reads without a viewer.
    const int width = static_cast<int>(image->GetWidth()), height = static_cast<int>(image->GetHeight());
    const auto* pixels = static_cast<const unsigned char*>(image->GetData());
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = pixels + 4 * (static_cast<size_t>(height - 1 - y) * width + x);
            // The colour is added unscaled, which suits values already multiplied by alpha: with
            // alpha 128 a channel of 50 becomes 50 + 127 * 96 / 255 = 97, and alpha 0 with black
            // gives the plain grey 96.
            for (int c = 0; c < 3; ++c)
                rgb[3 * (static_cast<size_t>(y) * width + x) + c] =
                    static_cast<unsigned char>(p[c] + (255 - p[3]) * 96 / 255);
        }
    if (!stbi_write_png(argv[1], width, height, 3, rgb.data(), width * 3))
        return Fail("the PNG could not be written");
    std::printf("wrote %dx%d to %s\n", width, height, argv[1]);
    // The renderer was given the scene, and the factory made both, so they are let go in the
    // reverse order of their creation.
    renderer.Reset(nullptr);
    scene.Reset(nullptr);
    factory.Reset(nullptr);
    return 0;
}
