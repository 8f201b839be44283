// One image made ready for the headset: the headset takes pictures of 8-bit
// samples in three or four channels only, rows without gaps.
#pragma once

#include <qvl/interfaces/IImage.h>

#include <GL/gl.h>

#include <vector>

struct HeadsetPicture {
    GLenum format = 0;
    int width = 0;
    int height = 0;
    // The image's own pixels, or `converted`.
    const void* pixels = nullptr;
    std::vector<unsigned char> converted;

    bool SameShape(const HeadsetPicture& other) const
    {
        return format == other.format && width == other.width && height == other.height;
    }
};

// 0 with the picture ready. One-channel images become grey RGB, 16-bit
// samples keep their high byte; 32- and 64-bit samples and unknown formats
// are refused (-11); an image without pixels gives -4, one whose rows are
// shorter than its pixels need -7.
int PrepareHeadsetPicture(qvl::IConstImage* image, HeadsetPicture& out);
