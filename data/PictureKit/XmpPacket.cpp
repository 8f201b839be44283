#include "XmpPacket.h"

#include <PictureKit/PictureLimits.h>

#include <cstring>
#include <mutex>
#include <sstream>
#include <streambuf>

namespace PictureKit {

namespace {

// Keeps the first bytes written to it, up to a limit, and counts them all.
class BoundedText : public std::streambuf {
public:
    explicit BoundedText(size_t limit) : m_limit(limit) {}
    const std::string& Text() const { return m_text; }
    uint64_t Count() const { return m_count; }

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override
    {
        const auto size = static_cast<size_t>(count);
        m_text.append(bytes, std::min(size, m_limit - std::min(m_limit, m_text.size())));
        m_count += size;
        return count;
    }
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char byte = traits_type::to_char_type(c);
            xsputn(&byte, 1);
        }
        return traits_type::not_eof(c);
    }

private:
    size_t m_limit;
    std::string m_text;
    uint64_t m_count = 0;
};

bool IsNameCharacter(char c) { return c != '\0' && std::strchr(" \t\r\n/>=\"'", c) == nullptr; }

bool IsFrameElement(const std::string& name)
{
    static const char* const kFrame[] = {"rdf:RDF", "rdf:Description", "rdf:li",    "rdf:Bag",
                                         "rdf:Seq", "rdf:Alt",         "x:xmpmeta", "x:xapmeta"};
    for (const char* frame : kFrame)
        if (name == frame)
            return true;
    return false;
}

bool IsFrameAttribute(const std::string& name)
{
    return name == "xmlns" || name.rfind("xmlns:", 0) == 0 || name.rfind("rdf:", 0) == 0 ||
           name.rfind("xml:", 0) == 0 || name.rfind("x:", 0) == 0;
}

}  // namespace

uint64_t CountXmpProperties(const std::string& packet)
{
    uint64_t count = 0;
    const size_t size = packet.size();
    size_t at = 0;
    while ((at = packet.find('<', at)) != std::string::npos) {
        ++at;
        // End tags, comments, processing instructions and declarations.
        if (at >= size || packet[at] == '/' || packet[at] == '!' || packet[at] == '?')
            continue;
        size_t end = at;
        while (end < size && IsNameCharacter(packet[end]))
            ++end;
        if (!IsFrameElement(packet.substr(at, end - at)))
            ++count;
        // The tag's attributes, up to its end; quoted values are passed over.
        at = end;
        while (at < size && packet[at] != '>' && packet[at] != '<') {
            const char c = packet[at];
            if (c == '"' || c == '\'') {
                const size_t close = packet.find(c, at + 1);
                at = close == std::string::npos ? size : close + 1;
                continue;
            }
            if (!IsNameCharacter(c)) {
                ++at;
                continue;
            }
            size_t nameEnd = at;
            while (nameEnd < size && IsNameCharacter(packet[nameEnd]))
                ++nameEnd;
            if (!IsFrameAttribute(packet.substr(at, nameEnd - at)))
                ++count;
            at = nameEnd;
        }
    }
    return count;
}

std::string XmpRefusal(Exiv2::Image& image)
{
    switch (image.imageType()) {
    case Exiv2::ImageType::bmp:
        // Exiv2 reads no metadata from a bitmap.
        return std::string();
    case Exiv2::ImageType::png:
    case Exiv2::ImageType::jpeg:
    case Exiv2::ImageType::tiff:
    case Exiv2::ImageType::cr2:
        break;
    default:
        return "its kind of file is none of those whose XMP packet is measured before it is parsed";
    }
    // The packet as the file holds it, without parsing it (Exiv2 itself
    // bounds what it inflates of a compressed text chunk). A file whose
    // structure Exiv2 cannot read raises its error here.
    BoundedText kept(static_cast<size_t>(kMaxXmpPacketBytes));
    std::ostream out(&kept);
    {
        // Exiv2 walks a TIFF's directories with a table of its own that it
        // empties only for a walk begun at depth 1: a walk begun at 0 takes
        // the offsets of the walk before for a loop. The table is one for
        // the process, so walks take turns.
        static std::mutex walks;
        std::lock_guard<std::mutex> turn(walks);
        image.printStructure(out, Exiv2::kpsXMP, 1);
    }
    if (kept.Count() > kMaxXmpPacketBytes)
        return "its XMP packet of " + std::to_string(kept.Count()) + " bytes is more than the " +
               std::to_string(kMaxXmpPacketBytes) + " bytes that are read";
    const uint64_t properties = CountXmpProperties(kept.Text());
    if (properties > kMaxXmpProperties)
        return "its XMP packet of " + std::to_string(properties) + " properties is more than the " +
               std::to_string(kMaxXmpProperties) + " properties that are read";
    return std::string();
}

}  // namespace PictureKit
