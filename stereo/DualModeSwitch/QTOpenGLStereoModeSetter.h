// Keeps the two eyes of a frame apart in the GL context current on the
// calling thread: colour masks (anaglyph), a stencil row mask (row
// interlace) or the left and right back buffers (quad buffer).
#pragma once

#include <qvl/ObjectImpl.h>
#include <vk/stereo/IStereoModeSetter.h>

#include <cstdint>
#include <vector>

namespace stereomodesetter {

class CQTOpenGLStereoModeSetter : public IStereoModeSetter, public qvl::ObjectImpl {
public:
    CQTOpenGLStereoModeSetter();
    virtual ~CQTOpenGLStereoModeSetter();

    QVL_IMPLEMENT_OBJECT(CQTOpenGLStereoModeSetter)
    int QueryInterface(const char* id, void** out) override;

    int IsModeSupported(int mode) override;
    int SetMode(int mode) override;
    int GetMode(int* out) override;
    int SetAnaglyphMasks(int leftChannels, int rightChannels) override;
    int SetRowParity(int x, int y, int width, int height) override;
    int BeginFrame(bool swapEyes) override;
    int SelectEye(int eye) override;
    int EndFrame() override;

    // Run once by the class object with the caller's context current; the
    // setter is ready afterwards whatever happens to the shader program.
    void BuildInterlaceProgram();

private:
    int CheckReady() const;
    void WriteRowMask();

    int32_t m_nMode = SETTER_MODE_MONO;
    uint32_t m_uProgram = 0;
    uint8_t m_nRowParity = 0;
    bool m_bSwapEyes = false;
    bool m_bReady = false;
    // The window area that the row mask must cover: from the window origin
    // to the far corner of the last viewport given to SetRowParity.
    int32_t m_nMaskWidth = 0;
    int32_t m_nMaskHeight = 0;
    // One byte per pixel, row r holding r & 1; rebuilt only on a size change.
    std::vector<uint8_t> m_rowMask;
    int32_t m_nMaskBuiltWidth = 0;
    int32_t m_nMaskBuiltHeight = 0;
    int32_t m_nLeftChannels = CHANNELS_ALL;
    int32_t m_nRightChannels = CHANNELS_ALL;
};

}  // namespace stereomodesetter
