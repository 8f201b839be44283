#include "SceneStream.h"

#include <osg/Endian>
#include <osg/Geometry>
#include <osg/Math>
#include <osgDB/InputStream>
#include <osgDB/ObjectWrapper>
#include <osgDB/Registry>
#include <osgDB/StreamOperator>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <memory>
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

// The stream's own reading, with one thing it keeps to itself made
// visible: the wrappers whose fields it is reading, the innermost object's
// last, one for each object open.
class SceneInput : public osgDB::InputStream {
public:
    using osgDB::InputStream::InputStream;
    const std::vector<std::string>& OpenWrappers() const { return _fields; }
};

constexpr const char* kUnreadablePrimitiveSet = "a geometry in it has a primitive set that cannot be read";

// Follows the entries of every geometry's primitive set list as the
// iterators read them. OpenSceneGraph makes each entry as the object the
// file names and hands the whole list to the geometry, which dereferences
// every entry: one that comes out null (NULL, a class it does not know or
// cannot make, an object of another kind, or the number of an earlier
// object of another kind) would crash it, so the file is refused at that
// entry's first word. A geometry's own fields start with that list, its
// count first; the stream says when a geometry's own fields begin.
class PrimitiveSetEntries {
public:
    void Watch(const SceneInput* stream) { m_stream = stream; }

    // Every read of an iterator reports one of these, after it read.
    void Other()
    {
        Level* level = Innermost();
        if (level != nullptr)
            level->countNext = false;
        m_step = Step::kOther;
    }
    void Matched(const std::string& name, bool matched)
    {
        Level* level = Innermost();
        // The text names the list before its count.
        if (level != nullptr && !(matched && name == "PrimitiveSetList"))
            level->countNext = false;
        m_step = Step::kOther;
    }
    void Number(uint64_t value)
    {
        Level* level = Innermost();
        if (m_step == Step::kUniqueId)
            Numbered(value);
        else if (level != nullptr && level->countNext)
            level->entriesLeft = value;
        if (level != nullptr)
            level->countNext = false;
        m_step = Step::kOther;
    }
    // An object's class name comes as a string, then its bracket, then
    // its number.
    void String(const std::string& text)
    {
        Level* level = Innermost();
        m_step = Step::kClass;
        m_class = text;
        m_entry = false;
        if (level == nullptr)
            return;
        level->countNext = false;
        if (level->entriesLeft == 0)
            return;
        --level->entriesLeft;
        m_entry = true;
        if (!MakesPrimitiveSet(text))
            throw SceneError(kUnreadablePrimitiveSet);
    }
    void Mark(const std::string& name)
    {
        const Step step = m_step;
        Other();
        if (step == Step::kClass && name == "{")
            m_step = Step::kBracket;
    }
    void Property(const std::string& name)
    {
        const Step step = m_step;
        Other();
        if (step == Step::kBracket && name == "UniqueID")
            m_step = Step::kUniqueId;
    }

private:
    enum class Step { kOther, kClass, kBracket, kUniqueId };
    struct Level {
        std::string wrapper;       // whose fields of the object are being read
        bool countNext = false;    // the next number is a primitive set list's count
        uint64_t entriesLeft = 0;  // of that list
    };

    Level* Innermost()
    {
        if (m_stream == nullptr)
            return nullptr;
        const std::vector<std::string>& open = m_stream->OpenWrappers();
        if (m_levels.size() != open.size())
            m_levels.resize(open.size());
        if (open.empty())
            return nullptr;
        Level& level = m_levels.back();
        if (level.wrapper != open.back())
            level = Level{open.back(), open.back() == "osg::Geometry", 0};
        return &level;
    }
    // An object that names a number taken before is that earlier object.
    void Numbered(uint64_t number)
    {
        const auto [earlier, fresh] = m_classes.emplace(number, m_class);
        if (m_entry && !fresh && !MakesPrimitiveSet(earlier->second))
            throw SceneError(kUnreadablePrimitiveSet);
    }
    // As the stream makes an object: the class's wrapper makes it.
    bool MakesPrimitiveSet(const std::string& name)
    {
        const auto known = m_makes.find(name);
        if (known != m_makes.end())
            return known->second;
        bool makes = false;
        osgDB::ObjectWrapper* wrapper =
            name == "NULL" ? nullptr : osgDB::Registry::instance()->getObjectWrapperManager()->findWrapper(name);
        if (wrapper != nullptr) {
            const osg::ref_ptr<osg::Object> made = wrapper->createInstance();
            makes = dynamic_cast<osg::PrimitiveSet*>(made.get()) != nullptr;
        }
        m_makes.emplace(name, makes);
        return makes;
    }

    const SceneInput* m_stream = nullptr;
    std::vector<Level> m_levels;
    Step m_step = Step::kOther;
    std::string m_class;                                  // of the object whose first words are being read
    bool m_entry = false;                                 // that object is an entry of a primitive set list
    std::unordered_map<uint64_t, std::string> m_classes;  // the class each number was first given
    std::unordered_map<std::string, bool> m_makes;
};

// The iterators' common part: the entries they check.
class CheckedIterator : public osgDB::InputIterator {
public:
    void Watch(const SceneInput* stream) { m_entries.Watch(stream); }

protected:
    PrimitiveSetEntries m_entries;
};

// The words of an osgt file, read as OpenSceneGraph's text iterator reads
// them, but a bracket must be the bracket asked for, a value may not be a
// bracket (a list that claims more elements than its block holds ends
// there), and the end of the file ends the read.
class TextIterator : public CheckedIterator {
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
    void readBool(bool& b) override
    {
        b = Value() == "TRUE";
        m_entries.Other();
    }
    void readChar(char& c) override { c = char(Signed()); }
    void readSChar(signed char& c) override { c = static_cast<signed char>(Signed()); }
    void readUChar(unsigned char& c) override { c = static_cast<unsigned char>(Signed()); }
    void readShort(short& s) override { s = short(Signed()); }
    void readUShort(unsigned short& s) override { s = static_cast<unsigned short>(Unsigned()); }
    void readInt(int& i) override { i = int(Signed()); }
    void readUInt(unsigned int& i) override { i = static_cast<unsigned int>(Unsigned()); }
    void readLong(long& l) override { l = Signed(); }
    void readULong(unsigned long& l) override { l = Unsigned(); }
    void readFloat(float& f) override
    {
        f = osg::asciiToFloat(Value().c_str());
        m_entries.Other();
    }
    void readDouble(double& d) override
    {
        d = osg::asciiToDouble(Value().c_str());
        m_entries.Other();
    }
    void readString(std::string& s) override
    {
        s = Value();
        m_entries.String(s);
    }
    void readStream(std::istream& (*fn)(std::istream&)) override { *_in >> fn; }
    void readBase(std::ios_base& (*fn)(std::ios_base&)) override { *_in >> fn; }
    void readGLenum(osgDB::ObjectGLenum& value) override
    {
        value.set(osgDB::Registry::instance()->getObjectWrapperManager()->getValue("GL", Value()));
        m_entries.Other();
    }
    void readProperty(osgDB::ObjectProperty& property) override
    {
        const std::string expected = property._name;
        const std::string word = Value();
        int value = 0;
        if (property._mapProperty)
            value = osgDB::Registry::instance()->getObjectWrapperManager()->getValue(property._name, word);
        else
            property._name = word;
        property.set(value);
        m_entries.Property(expected);
    }
    void readMark(osgDB::ObjectMark& mark) override
    {
        const bool counted = m_counted;
        const std::string word = Word();
        if (word != mark._name)
            throw SceneError("\"" + mark._name + "\" is expected where \"" + word.substr(0, 40) + "\" stands");
        m_entries.Mark(word);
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
        WrappedString(text);
        m_entries.Other();
    }
    bool matchString(const std::string& text) override
    {
        if (m_ahead.empty() && *_in >> m_ahead)
            m_aheadEnd = size_t(_in->tellg());
        const bool matched = m_ahead == text;
        if (matched)
            m_ahead.clear();
        m_entries.Matched(text, matched);
        return matched;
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
        m_entries.Other();
    }

private:
    void WrappedString(std::string& text)
    {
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
        m_entries.Number(m_count);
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
class BinaryIterator : public CheckedIterator {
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
        m_entries.Other();
    }
    void readChar(char& c) override { Character(&c); }
    void readSChar(signed char& c) override { Character(&c); }
    void readUChar(unsigned char& c) override { Character(&c); }
    void readShort(short& s) override { Whole(s); }
    void readUShort(unsigned short& s) override { Whole(s); }
    void readInt(int& i) override { Whole(i); }
    void readUInt(unsigned int& i) override { Whole(i); }
    void readLong(long& l) override
    {
        int32_t value = 0;
        Whole(value);
        l = value;
    }
    void readULong(unsigned long& l) override
    {
        uint32_t value = 0;
        Whole(value);
        l = value;
    }
    void readFloat(float& f) override
    {
        Number(f);
        m_entries.Other();
    }
    void readDouble(double& d) override
    {
        Number(d);
        m_entries.Other();
    }
    void readString(std::string& s) override
    {
        Text(s);
        m_entries.String(s);
    }
    void readStream(std::istream& (*)(std::istream&)) override {}
    void readBase(std::ios_base& (*)(std::ios_base&)) override {}
    void readGLenum(osgDB::ObjectGLenum& value) override
    {
        uint32_t e = 0;
        Number(e);
        value.set(e);
        m_entries.Other();
    }
    void readProperty(osgDB::ObjectProperty& property) override
    {
        int32_t value = 0;
        if (property._mapProperty)
            Number(value);
        property.set(value);
        m_entries.Property(property._name);
    }
    void readMark(osgDB::ObjectMark& mark) override
    {
        m_entries.Mark(mark._name);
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
    void readCharArray(char* s, unsigned int size) override
    {
        Bytes(s, size);
        m_entries.Other();
    }
    void readWrappedString(std::string& s) override
    {
        Text(s);
        m_entries.Other();
    }
    void advanceToCurrentEndBracket() override
    {
        m_entries.Other();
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

    void Character(void* out)
    {
        Bytes(out, 1);
        m_entries.Other();
    }
    template <typename T>
    void Whole(T& value)
    {
        Number(value);
        m_entries.Number(m_count);
    }
    void Text(std::string& s)
    {
        int32_t size = 0;
        Number(size);
        if (size < 0 || size_t(size) > m_buffer->Remaining())
            throw SceneError("a text claims more bytes than the file holds");
        s.resize(size_t(size));
        Bytes(s.data(), s.size());
    }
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
    MemoryBuffer buffer(bytes.data(), bytes.size());
    std::istream in(&buffer);
    uint32_t header[2] = {0, 0};
    if (bytes.size() >= sizeof header)
        std::memcpy(header, bytes.data(), sizeof header);
    const bool binary = header[0] == OSG_HEADER_LOW && header[1] == OSG_HEADER_HIGH;
    const bool swapped = header[0] == Swapped(OSG_HEADER_LOW) && header[1] == Swapped(OSG_HEADER_HIGH);
    osg::ref_ptr<CheckedIterator> iterator;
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
    try {
        SceneInput is(options);
        iterator->Watch(&is);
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
    if (!node.valid())
        *error = "it holds no scene";
    return node;
}

}  // namespace vk
