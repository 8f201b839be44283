// Bitmap fonts for the stereo output's text: each character from 32 to 127
// becomes one GL display list holding a glBitmap of its glyph, rasterised
// through Qt. Text is mapped onto those lists by MapText.
#pragma once

#include <GL/gl.h>

#include <string>

namespace stereoout {

class CBitmapFont {
public:
    static constexpr int kFirstCode = 32;
    static constexpr int kCodeCount = 96;

    // Builds the lists of a bold face of the given pixel height in the
    // current GL context; -1 when there is no Qt GUI application to
    // rasterise with or no lists can be had. *base is 0 on failure.
    static int Build(int pixelHeight, GLuint* base);
    static void Delete(GLuint base);

    // The text's bytes as character codes of the fonts: a byte outside 32
    // to 127 becomes '?', so that it never calls a display list that is not
    // the font's.
    static std::string MapText(const char* text);
};

}  // namespace stereoout
