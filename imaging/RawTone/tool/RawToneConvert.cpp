// rawtone-convert: shows a 16-bit grey or colour PNG or TIFF as an 8-bit PNG
// through one of FacetDesk's RAW converters.
//
//   RawToneConvert [--converter=NAME] [--bits=N] INPUT OUTPUT.png
//
// NAME is Linear, sRGB, Gamma (the default), Gamma+Contrast or Gamma+Curves;
// N the significant bits of the samples (16 by default).
#include "StandaloneConverters.h"

#include <ImageFactory.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <clocale>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Reads the picture with OpenCV, wraps its samples in a framework image, converts that and writes
// the 8-bit result. The arguments, the converter's name and the bits are checked before the input
// is opened, and a mistake there ends through Usage with exit code 2. Trouble with the files or
// the conversion gives exit code 1.
int Usage(const char* message)
{
    std::cerr << "RawToneConvert: " << message << "\n"
              << "usage: RawToneConvert [--converter=Linear|sRGB|Gamma|Gamma+Contrast|Gamma+Curves] [--bits=N] "
                 "INPUT OUTPUT.png\n";
    return 2;
}

// The picture's samples as a framework image in the channel order OpenCV
// reads them in.
qvl::Ref<qvl::IConstImage> ToImage(const cv::Mat& samples)
{
    // OpenCV delivers colour as BGR, which the framework can name directly, so three channels need
    // no reordering. Four channels arrive as BGRA and are swapped to RGBA below to match the
    // format chosen here.
    const int format = samples.channels() == 1 ? qvl::IF_GRAY : samples.channels() == 3 ? qvl::IF_BGR : qvl::IF_RGBA;
    cv::Mat ordered = samples;
    if (samples.channels() == 4)
        cv::cvtColor(samples, ordered, cv::COLOR_BGRA2RGBA);
    qvl::Ref<qvl::IImageFactory> images(new qvl::ImageFactory());
    qvl::Ref<qvl::IImage> image;
    // The empty reference tells main that there is no image; it then reports status -1 without
    // calling the converter.
    if (images->CreateImage(samples.cols, samples.rows, format, qvl::IR_16U, qvl::IO_TOPLEFT, image.OutParam()) < 0)
        return {};
    image->LockForWrite();
    auto* data = static_cast<uint8_t*>(image->GetData());
    // Bytes of picture data in a row, at 2 per sample: 100 colour pixels give 600. The image's
    // stride may be larger and the two sides may differ, hence the copy row by row.
    const size_t row = static_cast<size_t>(samples.cols) * samples.channels() * 2;
    for (int y = 0; y < samples.rows; ++y)
        std::memcpy(data + static_cast<size_t>(y) * image->GetStride(), ordered.ptr(y), row);
    image->Unlock();
    qvl::Ref<qvl::IConstImage> frozen;
    images->ToConstImage(image.Get(), frozen.OutParam());
    return frozen;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_NUMERIC, "C");  // numbers are read and printed the C way
    std::string name = "Gamma", input, output;
    int bits = 16;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The numbers 12 and 7 used below are the lengths of the two option prefixes. If an option
        // is repeated, the last one wins.
        if (arg.rfind("--converter=", 0) == 0)
            name = arg.substr(12);
        else if (arg.rfind("--bits=", 0) == 0)
            bits = std::atoi(arg.c_str() + 7);
        else if (input.empty())
            input = arg;
        else if (output.empty())
            output = arg;
        else
            return Usage("too many arguments");
    }
    if (input.empty() || output.empty())
        return Usage("an input and an output file are needed");
    qvl::Ref<vk::IRawConverterAlgorithm2> converter = rawtone::MakeConverter(name);
    if (!converter)
        return Usage(("no converter is called \"" + name + "\"").c_str());
    // This check also catches a value that is no number, as atoi turns "abc" into 0.
    if (converter->SetBits(bits) < 0)
        return Usage("the bits must lie between 1 and 31");

    // IMREAD_UNCHANGED keeps the 16-bit depth and the alpha channel. The default mode would reduce
    // the picture to 8-bit colour, and the depth check below would then refuse every input.
    const cv::Mat samples = cv::imread(input, cv::IMREAD_UNCHANGED);
    if (samples.empty()) {
        std::cerr << "RawToneConvert: cannot read \"" << input << "\" as a picture\n";
        return 1;
    }
    if (samples.depth() != CV_16U) {
        std::cerr << "RawToneConvert: \"" << input << "\" does not hold 16-bit samples\n";
        return 1;
    }
    qvl::Ref<qvl::IConstImage> raw = ToImage(samples);
    qvl::Ref<qvl::IConstImage> shown;
    const int status = raw ? converter->Convert(raw.Get(), shown.OutParam()) : -1;
    if (status < 0 || !shown) {
        std::cerr << "RawToneConvert: the conversion of \"" << input << "\" failed (" << status << ")\n";
        return 1;
    }
    // A header over the converted image's own memory, not a copy, so shown must stay alive until
    // the file is written. It counts on 8-bit samples and as many channels as the input has.
    cv::Mat display(shown->GetHeight(), shown->GetWidth(), CV_8UC(samples.channels()),
                    const_cast<void*>(shown->GetData()), static_cast<size_t>(shown->GetStride()));
    if (samples.channels() == 4)
        cv::cvtColor(display, display, cv::COLOR_RGBA2BGRA);
    // imwrite reports some failures by returning false and others by throwing, for instance when
    // no encoder fits the file extension. Both end with the same message and exit code.
    try {
        if (!cv::imwrite(output, display)) {
            std::cerr << "RawToneConvert: cannot write \"" << output << "\"\n";
            return 1;
        }
    } catch (const cv::Exception& e) {
        std::cerr << "RawToneConvert: cannot write \"" << output << "\": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
