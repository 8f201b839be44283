// Reads the header of a JPEG file (or of a JPEG stream in memory) through
// libjpeg: width, height and the number of colour components, without
// decoding the image data.
#pragma once

#include <cstddef>
#include <string>

class JpegPicture {
public:
    // Remembers path (a null path keeps the remembered one) and probes it;
    // on failure the values of an earlier probe stay.
    bool Open(const char* path);
    // Why the last Open failed, as libjpeg or the file system tells it;
    // empty after a success or when nobody said.
    const std::string& Refusal() const { return m_refusal; }
    // False before a successful Open; components and channels both get the
    // component count. Null outputs are skipped.
    bool GetInfo(int* width, int* height, int* components, int* channels) const;

    // The header of a stream in memory; false for anything libjpeg rejects.
    static bool ProbeMemory(const unsigned char* data, size_t size, int* width, int* height, int* components);

private:
    std::string m_path;
    std::string m_refusal;
    bool m_valid = false;
    int m_width = 0;
    int m_height = 0;
    int m_components = 0;
};
