// The practical limit of the machine for a frame of pictures, as the
// benchmarks of the stereo output and of the views measure it beside their
// own frames: each frame uploads every picture into a texture of its own and
// draws it as one textured quad of the fixed-function pipeline, then ends
// with glFinish and the swap, as a repaint does.
#pragma once

#include <qvl/interfaces/IImage.h>

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <functional>
#include <vector>

namespace stereotest {

// One picture of a bare frame: RGBA pixels that stay put, or an image locked
// for reading while it is uploaded; it covers the window's full height and
// the normalised x range [left, right].
struct BareQuad {
    const void* pixels = nullptr;
    qvl::IImage* image = nullptr;
    float left = -1.0f;
    float right = 1.0f;
};

struct BareFrame {
    int pictureWidth = 0;
    int pictureHeight = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    // Each quad drawn over the ones before it by its alpha.
    bool blend = false;
    std::vector<BareQuad> quads;
};

// Draws the frames of state in the GL context current on entry; swap shows
// one. The context's matrices are left as they were found.
inline void RunBareFrames(benchmark::State& state, const BareFrame& frame, const std::function<void()>& swap)
{
    const int count = static_cast<int>(frame.quads.size());
    std::vector<GLuint> textures(frame.quads.size());
    glGenTextures(count, textures.data());
    for (GLuint texture : textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frame.pictureWidth, frame.pictureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glViewport(0, 0, frame.windowWidth, frame.windowHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    if (frame.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        for (int k = 0; k < count; ++k) {
            const BareQuad& quad = frame.quads[k];
            glBindTexture(GL_TEXTURE_2D, textures[k]);
            if (quad.image != nullptr)
                quad.image->LockForRead();
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame.pictureWidth, frame.pictureHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                            quad.image != nullptr ? quad.image->GetConstData() : quad.pixels);
            if (quad.image != nullptr)
                quad.image->Unlock();
            glBegin(GL_QUADS);
            glTexCoord2f(0, 1);
            glVertex2f(quad.left, -1);
            glTexCoord2f(1, 1);
            glVertex2f(quad.right, -1);
            glTexCoord2f(1, 0);
            glVertex2f(quad.right, 1);
            glTexCoord2f(0, 0);
            glVertex2f(quad.left, 1);
            glEnd();
        }
        glFinish();
        swap();
    }
    if (frame.blend)
        glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glDeleteTextures(count, textures.data());
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items/s = frames/s");
}

}  // namespace stereotest
