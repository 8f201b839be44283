/*
 * Turns a Qt font into GL display lists and prepares text for them. Build draws each character
 * into a grey image, packs it into one bit per pixel and compiles a glBitmap from it. The lists
 * follow the character codes from kFirstCode on, the same range that MapText lets through. Build
 * and Delete need the same GL context, or one sharing its lists.
 */
#include "BitmapFont.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <vector>

namespace stereoout {
namespace {

// Code 127 is a control character: it gets a list that advances but shows nothing.
bool Drawable(unsigned code) { return code >= 32 && code < 127; }

}  // namespace

int CBitmapFont::Build(int pixelHeight, GLuint* base)
{
    *base = 0;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return -1;
    // The lists are consecutive, so 'A' (65) is found at lists + 33.
    const GLuint lists = glGenLists(kCodeCount);
    if (lists == 0)
        return -1;

    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelHeight);
    font.setBold(true);
    // One bit per pixel in the end: no grey edges to threshold away.
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font);
    const int ascent = metrics.ascent();
    const int height = ascent + metrics.descent();
    const int pad = pixelHeight / 2 + 1;

    // The caller's unpack settings come back at the end; the ones set here match the tightly
    // packed rows built below.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    std::vector<GLubyte> bits;
    for (int i = 0; i < kCodeCount; ++i) {
        const unsigned code = static_cast<unsigned>(kFirstCode + i);
        const QChar ch(static_cast<ushort>(code));
        const int advance = metrics.horizontalAdvance(ch);
        // Room on both sides for glyphs that overhang their advance.
        const int width = advance + 2 * pad;
        QImage glyph(width, height, QImage::Format_Grayscale8);
        glyph.fill(0);
        if (Drawable(code)) {
            QPainter painter(&glyph);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(pad, ascent, QString(ch));
        }
        // Rounded up to whole bytes: 35 pixels take 5.
        const int rowBytes = (width + 7) / 8;
        bits.assign(static_cast<size_t>(rowBytes) * height, 0);
        // glBitmap rows run from the bottom up.
        for (int y = 0; y < height; ++y) {
            const uchar* line = glyph.constScanLine(height - 1 - y);
            for (int x = 0; x < width; ++x) {
                // The leftmost pixel is the highest bit, as GL_UNPACK_LSB_FIRST off demands: x =
                // 10 sets 0x20 in byte 1.
                if (line[x] >= 128)
                    bits[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<GLubyte>(0x80 >> (x % 8));
            }
        }
        glNewList(lists + i, GL_COMPILE);
        // The origin lies on the baseline, pad pixels in and descent pixels up, so the padding
        // does not shift the text. Compiling reads the bits at once, which lets the next glyph
        // reuse the buffer.
        glBitmap(width, height, static_cast<GLfloat>(pad), static_cast<GLfloat>(metrics.descent()),
                 static_cast<GLfloat>(advance), 0.0f, bits.data());
        glEndList();
    }
    glPopClientAttrib();
    *base = lists;
    return 0;
}

void CBitmapFont::Delete(GLuint base)
{
    if (base != 0)
        glDeleteLists(base, kCodeCount);
}

std::string CBitmapFont::MapText(const char* text)
{
    std::string codes;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        const unsigned code = *p;
        const bool inFont =
            code >= static_cast<unsigned>(kFirstCode) && code < static_cast<unsigned>(kFirstCode + kCodeCount);
        codes.push_back(static_cast<char>(inFont ? code : '?'));
    }
    return codes;
}

}  // namespace stereoout
