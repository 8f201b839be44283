// A picture's XMP packet measured before Exiv2 parses it: Exiv2 reads a
// file's metadata only by parsing its whole packet, so a packet past the
// limits of PictureLimits.h is found by its size and its count of
// properties, taken from the file's structure as it stands.
#pragma once

#include <exiv2/exiv2.hpp>

#include <cstdint>
#include <string>

namespace PictureKit {

struct XmpPacketSize {
    uint64_t bytes = 0;
    uint64_t properties = 0;
};

// The named properties of a packet: elements and attributes other than the
// RDF frame, the items of arrays, namespace declarations and languages.
uint64_t CountXmpProperties(const std::string& packet);

// Empty when Exiv2 may read the image's metadata; otherwise why not, as the
// end of a sentence ("its XMP packet ..."). Reads the file's structure only,
// and raises Exiv2's error when it cannot.
std::string XmpRefusal(Exiv2::Image& image);

}  // namespace PictureKit
