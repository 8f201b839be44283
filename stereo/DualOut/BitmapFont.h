// Bitmap fonts for the stereo output's text: each character from 32 to 255
// (Latin-1) becomes one GL display list holding a glBitmap of its glyph,
// rasterised through Qt. Text is mapped onto those lists by MapText.
#pragma once

#include <GL/gl.h>

#include <string>

namespace stereoout {

class CBitmapFont {
public:
    static constexpr int kFirstCode = 32;
    static constexpr int kCodeCount = 224;

    // Builds the lists of a bold face of the given pixel height in the
    // current GL context; -1 when there is no Qt GUI application to
    // rasterise with or no lists can be had. *base is 0 on failure.
    static int Build(int pixelHeight, GLuint* base);
    static void Delete(GLuint base);

    // UTF-8 text (a byte that starts no valid sequence reads as Latin-1) as
    // character codes 32 to 255; what the fonts lack becomes '?'.
    static std::string MapText(const char* text);
};

}  // namespace stereoout
