// Loads image files through FreeImage and brings the decoded bitmap into the
// layout that a requested image format needs.
#pragma once

#include <FreeImage.h>

#include <map>
#include <string>
#include <tuple>

namespace PictureKit {

class CBitmapConverter {
public:
    // Releases the bitmap when it goes.
    struct Bitmap {
        FIBITMAP* handle = nullptr;
        int repres = 0;
        Bitmap() = default;
        Bitmap(const Bitmap&) = delete;
        Bitmap& operator=(const Bitmap&) = delete;
        ~Bitmap()
        {
            if (handle != nullptr)
                FreeImage_Unload(handle);
        }
    };

    // Fills the table of conversions.
    void Build();
    bool IsBuilt() const { return !m_table.empty(); }

    // The FreeImage format of a file, from its content, else its name. Paths
    // are UTF-8 bytes as the file system takes them: FreeImage's wide
    // functions exist on Windows only.
    static FREE_IMAGE_FORMAT FindFormat(const std::string& path);
    // Raises -52 when the file cannot be read or its bitmap has no
    // conversion to the format.
    void LoadAndConvert(const std::string& path, FREE_IMAGE_FORMAT format, int requestedFormat, Bitmap* out) const;
    // Copies the bitmap's (or a view's) rows into a packed buffer, top row
    // first when topDown.
    static void CopyRows(FIBITMAP* bitmap, void* buffer, int stride, int bitsPerPixel, bool topDown);

private:
    enum Conversion { KEEP, TO_24, TO_32, TO_RGB16, TO_RGBA16 };
    struct Entry {
        Conversion conversion;
        bool exchange;
        int repres;
    };
    using Key = std::tuple<int, unsigned, int>;  // image type, bits per pixel, requested format

    std::map<Key, Entry> m_table;
};

}  // namespace PictureKit
