#include "SceneStream.h"

#include <osg/Endian>
#include <osg/Geometry>
#include <osg/Math>
#include <osgDB/InputStream>
#include <osgDB/ObjectWrapper>
#include <osgDB/Registry>
#include <osgDB/Serializer>
#include <osgDB/StreamOperator>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <streambuf>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace vk {

namespace {

// Why a scene stream is refused; thrown by the iterators out of
// OpenSceneGraph's serializers, which hold what they made in reference-counted
// pointers and so give it back on the way out.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An input stream's buffer over bytes held elsewhere, seekable, never copied.
class MemoryBuffer : public std::streambuf {
public:
    MemoryBuffer(const char* data, size_t size)
    {
        char* begin = const_cast<char*>(data);
        setg(begin, begin, begin + size);
    }
    size_t Remaining() const { return size_t(egptr() - gptr()); }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode) override
    {
        const off_type base = from == std::ios_base::beg   ? 0
                              : from == std::ios_base::cur ? gptr() - eback()
                                                           : egptr() - eback();
        const off_type at = base + offset;
        if (at < 0 || at > egptr() - eback())
            return pos_type(off_type(-1));
        setg(eback(), eback() + at, egptr());
        return pos_type(at);
    }
    pos_type seekpos(pos_type at, std::ios_base::openmode which) override
    {
        return seekoff(off_type(at), std::ios_base::beg, which);
    }
};

// Both iterators count the brackets open; past the limit the file is refused
// before OpenSceneGraph's reading, which recurses per level, runs out of stack.
class BracketDepth {
public:
    void Open()
    {
        if (++m_depth > kMaxSceneBrackets)
            throw SceneError("its objects are nested more than " + std::to_string(kMaxSceneBrackets / 2) +
                             " levels deep");
    }
    void Close()
    {
        if (m_depth > 0)
            --m_depth;
    }

private:
    int m_depth = 0;
};

// The words of an osgt file, read as OpenSceneGraph's text iterator reads
// them, but a bracket must be the bracket asked for, a value may not be a
// bracket (a list that claims more elements than its block holds ends
// there), and the end of the file ends the read.
class TextIterator : public osgDB::InputIterator {
public:
    // bytes: the whole text, whose blocks are measured once up front.
    TextIterator(std::istream* in, const std::string& bytes)
    {
        _in = in;
        std::vector<std::pair<size_t, uint64_t>> open;
        uint64_t words = 0;
        for (size_t at = 0; at < bytes.size();) {
            while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])))
                ++at;
            const size_t begin = at;
            while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at])))
                ++at;
            if (at == begin)
                break;
            const bool brace = at - begin == 1;
            if (brace && bytes[begin] == '{') {
                open.push_back({begin, words});
            } else if (brace && bytes[begin] == '}' && !open.empty()) {
                m_blockWords[open.back().first] = words - open.back().second;
                open.pop_back();
            }
            ++words;
        }
    }

    bool isBinary() const override { return false; }
    void readBool(bool& b) override { b = Value() == "TRUE"; }
    void readChar(char& c) override { c = char(Signed()); }
    void readSChar(signed char& c) override { c = static_cast<signed char>(Signed()); }
    void readUChar(unsigned char& c) override { c = static_cast<unsigned char>(Signed()); }
    void readShort(short& s) override { s = short(Signed()); }
    void readUShort(unsigned short& s) override { s = static_cast<unsigned short>(Unsigned()); }
    void readInt(int& i) override { i = int(Signed()); }
    void readUInt(unsigned int& i) override { i = static_cast<unsigned int>(Unsigned()); }
    void readLong(long& l) override { l = Signed(); }
    void readULong(unsigned long& l) override { l = Unsigned(); }
    void readFloat(float& f) override { f = osg::asciiToFloat(Value().c_str()); }
    void readDouble(double& d) override { d = osg::asciiToDouble(Value().c_str()); }
    void readString(std::string& s) override { s = Value(); }
    void readStream(std::istream& (*fn)(std::istream&)) override { *_in >> fn; }
    void readBase(std::ios_base& (*fn)(std::ios_base&)) override { *_in >> fn; }
    void readGLenum(osgDB::ObjectGLenum& value) override
    {
        value.set(osgDB::Registry::instance()->getObjectWrapperManager()->getValue("GL", Value()));
    }
    void readProperty(osgDB::ObjectProperty& property) override
    {
        const std::string word = Value();
        int value = 0;
        if (property._mapProperty)
            value = osgDB::Registry::instance()->getObjectWrapperManager()->getValue(property._name, word);
        else
            property._name = word;
        property.set(value);
    }
    void readMark(osgDB::ObjectMark& mark) override
    {
        const bool counted = m_counted;
        const std::string word = Word();
        if (word != mark._name)
            throw SceneError("\"" + mark._name + "\" is expected where \"" + word.substr(0, 40) + "\" stands");
        if (word != "{") {
            m_depth.Close();
            return;
        }
        m_depth.Open();
        // A count right before a block is what the block holds; OpenSceneGraph
        // makes room for it before it reads a single element.
        const auto block = m_blockWords.find(m_wordAt);
        if (counted && (block == m_blockWords.end() || m_count > block->second))
            throw SceneError("a list claims more elements than its block holds");
    }
    void readCharArray(char*, unsigned int) override {}
    void readWrappedString(std::string& text) override
    {
        m_counted = false;
        char c = Character();
        while (c == ' ' || c == '\n' || c == '\r')
            c = Character();
        if (c != '"') {
            while (c != ' ' && c != '\0' && c != '\n') {
                text += c;
                c = Character();
            }
            return;
        }
        for (c = Character(); c != '"'; c = Character()) {
            if (c == '\\')
                c = Character();
            text += c;
        }
    }
    bool matchString(const std::string& text) override
    {
        if (m_ahead.empty() && *_in >> m_ahead)
            m_aheadEnd = size_t(_in->tellg());
        if (m_ahead != text)
            return false;
        m_ahead.clear();
        return true;
    }
    // Passes over what is left of the current block, its closing bracket
    // included.
    void advanceToCurrentEndBracket() override
    {
        for (int open = 0;;) {
            const std::string word = Word();
            if (word == "}" && open-- == 0)
                break;
            open += word == "{";
        }
        m_depth.Close();
    }

private:
    std::string Word()
    {
        std::string word;
        m_counted = false;
        if (!m_ahead.empty()) {
            word.swap(m_ahead);
            m_wordAt = m_aheadEnd - word.size();
        } else if (*_in >> word) {
            m_wordAt = size_t(_in->tellg()) - word.size();
        } else {
            throw SceneError("it ends in the middle of an object");
        }
        return word;
    }
    std::string Value()
    {
        std::string word = Word();
        if (word == "{" || word == "}")
            throw SceneError("a list claims more elements than its block holds");
        return word;
    }
    long Signed() { return Counted(std::strtol(Value().c_str(), nullptr, 0)); }
    unsigned long Unsigned() { return Counted(std::strtoul(Value().c_str(), nullptr, 0)); }
    template <typename T>
    T Counted(T value)
    {
        m_counted = true;
        m_count = value < 0 ? UINT64_MAX : uint64_t(value);
        return value;
    }
    char Character()
    {
        if (!m_ahead.empty()) {
            const char c = m_ahead[0];
            m_ahead.erase(0, 1);
            return c;
        }
        char c = 0;
        if (!_in->get(c))
            throw SceneError("it ends in the middle of a text");
        return c;
    }

    std::string m_ahead;
    size_t m_aheadEnd = 0;
    size_t m_wordAt = 0;
    bool m_counted = false;
    uint64_t m_count = 0;
    std::unordered_map<size_t, uint64_t> m_blockWords;  // words between a "{" and its "}"
    BracketDepth m_depth;
};

// The bytes of an osgb file, read as OpenSceneGraph's binary iterator reads
// them, but never past the end of the data, and with every block's size
// checked against the data that holds it.
class BinaryIterator : public osgDB::InputIterator {
public:
    BinaryIterator(std::istream* in, MemoryBuffer* buffer, bool swap) : m_buffer(buffer)
    {
        _in = in;
        setByteSwap(swap ? 1 : 0);
    }
    void SetBuffer(MemoryBuffer* buffer) { m_buffer = buffer; }

    bool isBinary() const override { return true; }
    void readBool(bool& b) override
    {
        char c = 0;
        Bytes(&c, 1);
        b = c != 0;
    }
    void readChar(char& c) override { Bytes(&c, 1); }
    void readSChar(signed char& c) override { Bytes(&c, 1); }
    void readUChar(unsigned char& c) override { Bytes(&c, 1); }
    void readShort(short& s) override { Number(s); }
    void readUShort(unsigned short& s) override { Number(s); }
    void readInt(int& i) override { Number(i); }
    void readUInt(unsigned int& i) override { Number(i); }
    void readLong(long& l) override
    {
        int32_t value = 0;
        Number(value);
        l = value;
    }
    void readULong(unsigned long& l) override
    {
        uint32_t value = 0;
        Number(value);
        l = value;
    }
    void readFloat(float& f) override { Number(f); }
    void readDouble(double& d) override { Number(d); }
    void readString(std::string& s) override
    {
        int32_t size = 0;
        Number(size);
        if (size < 0 || size_t(size) > m_buffer->Remaining())
            throw SceneError("a text claims more bytes than the file holds");
        s.resize(size_t(size));
        Bytes(s.data(), s.size());
    }
    void readStream(std::istream& (*)(std::istream&)) override {}
    void readBase(std::ios_base& (*)(std::ios_base&)) override {}
    void readGLenum(osgDB::ObjectGLenum& value) override
    {
        uint32_t e = 0;
        Number(e);
        value.set(e);
    }
    void readProperty(osgDB::ObjectProperty& property) override
    {
        int32_t value = 0;
        if (property._mapProperty)
            Number(value);
        property.set(value);
    }
    void readMark(osgDB::ObjectMark& mark) override
    {
        const bool counted = m_counted;
        const uint64_t count = m_count;
        m_counted = false;
        if (!getSupportBinaryBrackets())
            return;
        if (mark._name == "}") {
            if (!m_blocks.empty())
                m_blocks.pop_back();
            m_depth.Close();
            return;
        }
        if (mark._name != "{")
            return;
        // The size counts from the first byte of the size itself.
        const int64_t begin = int64_t(_in->tellg());
        int64_t size = 0;
        if (m_wideSizes) {
            Number(size);
        } else {
            int32_t narrow = 0;
            Number(narrow);
            size = narrow;
        }
        const int64_t end =
            m_blocks.empty() ? begin + int64_t(m_buffer->Remaining()) + (m_wideSizes ? 8 : 4) : m_blocks.back().end;
        if (size < (m_wideSizes ? 8 : 4) || size > end - begin)
            throw SceneError("a block claims more bytes than hold it");
        // A count right before a block is what the block holds; OpenSceneGraph
        // makes room for it before it reads a single element.
        if (counted && count > uint64_t(size))
            throw SceneError("a list claims more elements than its block holds");
        m_counted = false;
        m_depth.Open();
        m_blocks.push_back({begin + size});
    }
    void readCharArray(char* s, unsigned int size) override { Bytes(s, size); }
    void readWrappedString(std::string& s) override { readString(s); }
    void advanceToCurrentEndBracket() override
    {
        if (!getSupportBinaryBrackets() || m_blocks.empty())
            return;
        _in->clear();
        _in->seekg(std::streamoff(m_blocks.back().end));
        m_blocks.pop_back();
        m_depth.Close();
    }

    // Files from version 149 on give blocks 64-bit sizes.
    void SetVersion(int version) { m_wideSizes = version > 148; }

private:
    struct Block {
        int64_t end;
    };

    void Bytes(void* out, size_t size)
    {
        m_counted = false;
        if (size > m_buffer->Remaining() || !_in->read(static_cast<char*>(out), std::streamsize(size)))
            throw SceneError("it ends in the middle of an object");
    }
    template <typename T>
    void Number(T& value)
    {
        Bytes(&value, sizeof value);
        if (getByteSwap() != 0)
            osg::swapBytes(reinterpret_cast<char*>(&value), sizeof value);
        if constexpr (std::is_integral_v<T>) {
            m_counted = true;
            m_count = value < 0 ? UINT64_MAX : uint64_t(value);
        }
    }

    MemoryBuffer* m_buffer;
    bool m_wideSizes = true;
    bool m_counted = false;  // the last read was a whole number: m_count
    uint64_t m_count = 0;
    std::vector<Block> m_blocks;
    BracketDepth m_depth;
};

// Entries of a geometry's primitive set list that could not be made, in the
// read on this thread.
thread_local int t_lostPrimitiveSets = 0;

using PrimitiveSetListSerializer = osgDB::VectorSerializer<osg::Geometry, osg::Geometry::PrimitiveSetList>;

// OpenSceneGraph's reading of the list, with one difference: an entry that
// comes back null is counted and left out, where the original hands it to
// the geometry, which crashes on it.
class NullSafePrimitiveSetList : public PrimitiveSetListSerializer {
public:
    explicit NullSafePrimitiveSetList(const PrimitiveSetListSerializer& original)
        : PrimitiveSetListSerializer(original._name.c_str(), original._constgetter, original._getter, original._setter,
                                     original.getElementType(), original._numElementsOnRow)
    {
        // The versions are the base's own; named through this class they may
        // be read off another serializer.
        int osgDB::BaseSerializer::*first = &NullSafePrimitiveSetList::_firstVersion;
        int osgDB::BaseSerializer::*last = &NullSafePrimitiveSetList::_lastVersion;
        _firstVersion = original.*first;
        _lastVersion = original.*last;
    }

    bool read(osgDB::InputStream& is, osg::Object& object) override
    {
        osg::Geometry& geometry = static_cast<osg::Geometry&>(object);
        unsigned int size = 0;
        const bool binary = is.isBinary();
        if (!binary && !is.matchString(_name))
            return true;
        is >> size;
        if (!binary && size > 0)
            is >> is.BEGIN_BRACKET;
        osg::Geometry::PrimitiveSetList list;
        // The size is the file's word: the list grows by what is really read.
        list.reserve(std::min(size, 4096u));
        for (unsigned int i = 0; i < size; ++i) {
            osg::ref_ptr<osg::PrimitiveSet> set;
            is >> set;
            if (set.valid())
                list.push_back(set);
            else
                ++t_lostPrimitiveSets;
        }
        if (!binary && size > 0)
            is >> is.END_BRACKET;
        if (!list.empty())
            (geometry.*_setter)(list);
        return true;
    }
};

// Puts the null-safe reading in place of OpenSceneGraph's, once, and the
// original back when this library goes, before the registry that holds them
// (a library it depends on) goes itself.
class PrimitiveSetListGuard {
public:
    PrimitiveSetListGuard()
    {
        osgDB::ObjectWrapper* wrapper =
            osgDB::Registry::instance()->getObjectWrapperManager()->findWrapper("osg::Geometry");
        if (wrapper == nullptr)
            return;
        m_wrapper = wrapper;
        for (osg::ref_ptr<osgDB::BaseSerializer>& serializer : wrapper->getSerializerList()) {
            auto* list = dynamic_cast<PrimitiveSetListSerializer*>(serializer.get());
            if (list == nullptr || list->getName() != "PrimitiveSetList")
                continue;
            m_replaced.push_back({serializer, new NullSafePrimitiveSetList(*list)});
            serializer = m_replaced.back().guard;
        }
    }
    ~PrimitiveSetListGuard()
    {
        if (!m_wrapper.valid())
            return;
        for (osg::ref_ptr<osgDB::BaseSerializer>& serializer : m_wrapper->getSerializerList())
            for (const Replaced& replaced : m_replaced)
                if (serializer == replaced.guard)
                    serializer = replaced.original;
    }

private:
    struct Replaced {
        osg::ref_ptr<osgDB::BaseSerializer> original;
        osg::ref_ptr<osgDB::BaseSerializer> guard;
    };
    osg::ref_ptr<osgDB::ObjectWrapper> m_wrapper;
    std::vector<Replaced> m_replaced;
};

void GuardPrimitiveSetLists() { static PrimitiveSetListGuard guard; }

// Inflates data compressed by OpenSceneGraph's "zlib" compressor (a zlib or
// gzip stream) to at most maxBytes.
bool Inflate(const char* data, size_t size, size_t maxBytes, std::string* out)
{
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = uInt(std::min<size_t>(size, UINT32_MAX));
    char chunk[65536];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = sizeof chunk - stream.avail_out;
        if (out->size() + produced > maxBytes) {
            result = Z_MEM_ERROR;
            break;
        }
        out->append(chunk, produced);
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

uint32_t Swapped(uint32_t value)
{
    return value >> 24 | (value >> 8 & 0xff00u) | (value << 8 & 0xff0000u) | value << 24;
}

std::string ExceptionText(const osgDB::InputStream& is)
{
    return is.getException() != nullptr ? is.getException()->getError() : std::string();
}

}  // namespace

osg::ref_ptr<osg::Node> ReadSceneStream(const std::string& bytes, const osgDB::Options* options, size_t maxBytes,
                                        std::string* error)
{
    static std::once_flag guarded;
    std::call_once(guarded, GuardPrimitiveSetLists);

    MemoryBuffer buffer(bytes.data(), bytes.size());
    std::istream in(&buffer);
    uint32_t header[2] = {0, 0};
    if (bytes.size() >= sizeof header)
        std::memcpy(header, bytes.data(), sizeof header);
    const bool binary = header[0] == OSG_HEADER_LOW && header[1] == OSG_HEADER_HIGH;
    const bool swapped = header[0] == Swapped(OSG_HEADER_LOW) && header[1] == Swapped(OSG_HEADER_HIGH);
    osg::ref_ptr<osgDB::InputIterator> iterator;
    BinaryIterator* binaryIterator = nullptr;
    if (binary || swapped) {
        in.seekg(sizeof header);
        iterator = binaryIterator = new BinaryIterator(&in, &buffer, swapped);
    } else {
        std::string first;
        in >> first;
        if (first != "#Ascii") {
            *error = "it is no OpenSceneGraph scene file";
            return nullptr;
        }
        iterator = new TextIterator(&in, bytes);
    }

    std::string inflated;
    std::unique_ptr<MemoryBuffer> inflatedBuffer;
    osg::ref_ptr<osg::Node> node;
    t_lostPrimitiveSets = 0;
    try {
        osgDB::InputStream is(options);
        if (is.start(iterator.get()) != osgDB::InputStream::READ_SCENE || is.getException() != nullptr) {
            *error = "it holds no scene";
            return nullptr;
        }
        if (binaryIterator != nullptr) {
            binaryIterator->SetVersion(is.getFileVersion());
            // Without block sizes nothing tells how deep objects nest.
            if (!binaryIterator->getSupportBinaryBrackets()) {
                *error = "it was written without the block sizes that make it safe to read";
                return nullptr;
            }
            // OpenSceneGraph would inflate a compressed scene without limit:
            // it is inflated here and handed on as an uncompressed one.
            const std::streampos at = in.tellg();
            std::string compressor;
            binaryIterator->readString(compressor);
            if (compressor == "zlib") {
                const size_t offset = size_t(in.tellg());
                inflated.assign(
                    "\x01\x00\x00\x00"
                    "0",
                    5);
                if (!Inflate(bytes.data() + offset, bytes.size() - offset, maxBytes, &inflated)) {
                    *error = "its compressed scene cannot be inflated within " + std::to_string(maxBytes >> 20) + " MB";
                    return nullptr;
                }
                inflatedBuffer.reset(new MemoryBuffer(inflated.data(), inflated.size()));
                in.rdbuf(inflatedBuffer.get());
                in.clear();
                binaryIterator->SetBuffer(inflatedBuffer.get());
            } else if (compressor == "0") {
                in.seekg(at);
            } else {
                *error = "it is compressed in a way that cannot be read";
                return nullptr;
            }
        }
        is.decompress();
        if (is.getException() == nullptr)
            node = is.readObjectOfType<osg::Node>();
        if (is.getException() != nullptr) {
            *error = "it cannot be read: " + ExceptionText(is);
            return nullptr;
        }
    } catch (const SceneError& e) {
        *error = e.what();
        return nullptr;
    } catch (const std::bad_alloc&) {
        *error = "there is not enough memory for what it claims to hold";
        return nullptr;
    } catch (const std::length_error&) {
        *error = "there is not enough memory for what it claims to hold";
        return nullptr;
    }
    if (t_lostPrimitiveSets > 0) {
        *error = "a geometry in it has a primitive set that cannot be read";
        return nullptr;
    }
    if (!node.valid())
        *error = "it holds no scene";
    return node;
}

}  // namespace vk
