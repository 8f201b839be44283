// What the stereo tests share: a real X window with a compatibility-profile
// GL context (the way a view draws), read-back of its back buffer before the
// swap, RGBA test pictures and the loading of the stereo plug-ins.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IImage.h>
#include <qvl/interfaces/IObject.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWindow>

#include <GL/gl.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace stereotest {

inline QGuiApplication* Application()
{
    static int argc = 1;
    static char name[] = "stereo-tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return app;
}

// A shown window whose GL context is current after construction.
class GLWindow {
public:
    GLWindow(int width, int height, int stencilBits = 8) : m_width((Application(), width)), m_height(height)
    {
        Application();
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(stencilBits);
        format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
        m_window.setSurfaceType(QSurface::OpenGLSurface);
        m_window.setFormat(format);
        m_window.setFlags(Qt::FramelessWindowHint);
        m_window.setGeometry(0, 0, width, height);
        m_window.create();
        m_window.show();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!m_window.isExposed() && std::chrono::steady_clock::now() < until)
            QGuiApplication::processEvents(QEventLoop::AllEvents, 20);
        m_context.setFormat(format);
        m_ok = m_context.create() && m_context.makeCurrent(&m_window);
    }
    ~GLWindow()
    {
        if (m_ok)
            m_context.doneCurrent();
    }
    bool Ok() const { return m_ok; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void MakeCurrent() { m_context.makeCurrent(&m_window); }
    QOpenGLContext& Context() { return m_context; }

    // RGBA of the back buffer, rows from the bottom (window row 0) up.
    std::vector<uint8_t> ReadBack()
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(m_width) * m_height * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    void Swap() { m_context.swapBuffers(&m_window); }

private:
    int m_width;
    int m_height;
    QWindow m_window;
    QOpenGLContext m_context;
    bool m_ok = false;
};

// An RGBA picture of 8 bits per channel; row 0 in memory is the top row
// unless the orientation says otherwise.
class CTestImage : public qvl::IConstImage, public qvl::ObjectImpl {
public:
    CTestImage(int width, int height, int orientation = qvl::IO_TOPLEFT)
        : m_width(width),
          m_height(height),
          m_orientation(orientation),
          m_pixels(static_cast<size_t>(width) * height * 4, 0)
    {
    }
    // Tests derive pictures of other formats from this one; they are released
    // through its Release, so the destructor must reach theirs.
    virtual ~CTestImage() = default;
    QVL_IMPLEMENT_OBJECT(CTestImage)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IConstImage>(qvl::IConstImage::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IImageBase::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IObjectBase::IID(), this)});
    }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetFormat() override { return qvl::IF_RGBA; }
    int GetRepres() override { return qvl::IR_8U; }
    int GetOrientation() override { return m_orientation; }
    int GetPixelSize() override { return 4; }
    int GetStride() override { return m_width * 4; }
    const void* GetData() override { return m_pixels.data(); }

    // Pixel (x, y) of memory row y.
    uint8_t* At(int x, int y) { return &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4]; }

private:
    int m_width;
    int m_height;
    int m_orientation;
    std::vector<uint8_t> m_pixels;
};

// An opaque picture of random colours, each colour repeated over blocks of
// blockX by blockY pixels.
inline qvl::Ref<CTestImage> RandomImage(int width, int height, unsigned seed, int blockX = 1, int blockY = 1)
{
    qvl::Ref<CTestImage> image(new CTestImage(width, height));
    std::srand(seed);
    std::vector<uint8_t> block;
    for (int by = 0; by < height; by += blockY) {
        for (int bx = 0; bx < width; bx += blockX) {
            const uint8_t rgb[3] = {static_cast<uint8_t>(std::rand() & 0xFF), static_cast<uint8_t>(std::rand() & 0xFF),
                                    static_cast<uint8_t>(std::rand() & 0xFF)};
            for (int y = by; y < by + blockY && y < height; ++y) {
                for (int x = bx; x < bx + blockX && x < width; ++x) {
                    uint8_t* p = image->At(x, y);
                    p[0] = rgb[0];
                    p[1] = rgb[1];
                    p[2] = rgb[2];
                    p[3] = 255;
                }
            }
        }
    }
    return image;
}

// A plug-in library and its GetExport.
class PluginLibrary {
public:
    explicit PluginLibrary(const std::string& name)
    {
        const char* bin = std::getenv("QVL_BIN_DIR");
        const std::string path = std::string(bin != nullptr ? bin : ".") + "/plugins/" + name + ".qvllib";
        m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle != nullptr)
            m_getExport = reinterpret_cast<GetExportFn>(dlsym(m_handle, "GetExport"));
    }
    bool Ok() const { return m_getExport != nullptr; }
    int GetExport(const char* id, qvl::IObject** out) { return m_getExport(id, out); }
    template <class I>
    qvl::Ref<I> Export(const char* id)
    {
        qvl::Ref<qvl::IObject> object;
        if (m_getExport == nullptr || m_getExport(id, object.OutParam()) < 0)
            return qvl::Ref<I>();
        return qvl::QueryRef<I>(object.Get());
    }

private:
    using GetExportFn = int (*)(const char*, qvl::IObject**);
    void* m_handle = nullptr;
    GetExportFn m_getExport = nullptr;
};

}  // namespace stereotest
