// Runs the OpenCV reference script of the image tests and reads its pictures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace cvref {

struct Raw {
    int width = 0, height = 0, channels = 0, sampleBytes = 0;
    std::vector<uint8_t> bytes;  // rows top first, OpenCV channel order
};

inline std::string Script()
{
    const char* dir = std::getenv("QVL_SOURCE_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/data/testing/cv_reference.py";
}

inline bool Run(const std::string& args)
{
    // Debian's interpreter: the one that has python3-opencv.
    const std::string command = "/usr/bin/python3 '" + Script() + "' " + args;
    return std::system(command.c_str()) == 0;
}

inline bool ReadRaw(const std::string& path, Raw* out)
{
    std::ifstream in(path, std::ios::binary);
    std::string header;
    if (!std::getline(in, header))
        return false;
    std::istringstream fields(header);
    fields >> out->width >> out->height >> out->channels >> out->sampleBytes;
    out->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return out->bytes.size() == size_t(out->width) * out->height * out->channels * out->sampleBytes;
}

inline bool WriteRaw(const std::string& path, const Raw& raw)
{
    std::ofstream out(path, std::ios::binary);
    out << raw.width << ' ' << raw.height << ' ' << raw.channels << ' ' << raw.sampleBytes << '\n';
    out.write(reinterpret_cast<const char*>(raw.bytes.data()), std::streamsize(raw.bytes.size()));
    return bool(out);
}

// OpenCV's reading of a file; false when OpenCV cannot read it.
inline bool Decode(const std::string& file, Raw* out)
{
    const std::string raw = file + ".cvref";
    return Run("decode '" + file + "' '" + raw + "'") && ReadRaw(raw, out);
}

// A file written by OpenCV from raw samples.
inline bool Encode(const Raw& raw, const std::string& file)
{
    const std::string rawPath = file + ".cvsrc";
    return WriteRaw(rawPath, raw) && Run("encode '" + rawPath + "' '" + file + "'");
}

// Swaps the first and third channel of 3- and 4-channel samples.
inline void SwapRedBlue(Raw* raw)
{
    if (raw->channels < 3)
        return;
    const size_t pixel = size_t(raw->channels) * raw->sampleBytes;
    for (size_t at = 0; at + pixel <= raw->bytes.size(); at += pixel)
        for (int b = 0; b < raw->sampleBytes; ++b)
            std::swap(raw->bytes[at + b], raw->bytes[at + 2 * raw->sampleBytes + b]);
}

}  // namespace cvref
