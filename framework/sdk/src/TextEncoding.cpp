#include <qvl/utils/TextEncoding.h>

#include <climits>
#include <cstdio>
#include <vector>

namespace {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const unsigned char kPadByte = 0xB5;

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Lengths beyond what the envelope format can carry are refused as empty.
bool TooLong(size_t length) { return length > static_cast<size_t>(INT_MAX); }

}  // namespace

std::string Base64Encode(const unsigned char* data, size_t length)
{
    std::string text;
    if (data == nullptr || length == 0)
        return text;
    text.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t group = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            text.push_back(kBase64Alphabet[(group >> shift) & 0x3F]);
    }
    const size_t rest = length - i;
    if (rest > 0) {
        uint32_t group = uint32_t(data[i]) << 16;
        if (rest == 2)
            group |= uint32_t(data[i + 1]) << 8;
        text.push_back(kBase64Alphabet[(group >> 18) & 0x3F]);
        text.push_back(kBase64Alphabet[(group >> 12) & 0x3F]);
        text.push_back(rest == 2 ? kBase64Alphabet[(group >> 6) & 0x3F] : '=');
        text.push_back('=');
    }
    return text;
}

std::string Base64Encode(const std::string& data)
{
    return Base64Encode(reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

std::string Base64Decode(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    uint32_t group = 0;
    int count = 0;
    for (char c : text) {
        const int value = Base64Value(c);
        if (value < 0)
            break;  // "=" and every other character end the data
        group = group << 6 | static_cast<uint32_t>(value);
        if (++count == 4) {
            bytes.push_back(static_cast<char>(group >> 16));
            bytes.push_back(static_cast<char>(group >> 8));
            bytes.push_back(static_cast<char>(group));
            group = 0;
            count = 0;
        }
    }
    if (count == 2) {
        bytes.push_back(static_cast<char>(group >> 4));
    } else if (count == 3) {
        bytes.push_back(static_cast<char>(group >> 10));
        bytes.push_back(static_cast<char>(group >> 2));
    }
    return bytes;
}

std::string PadToBlockSize(std::string data)
{
    if (data.size() % 8 != 0)
        data.append(8 - data.size() % 8, static_cast<char>(kPadByte));
    return data;
}

std::string BlowfishEncryptToHex(std::string text, std::string key, int mode)
{
    if (text.empty() || key.empty() || TooLong(text.size()) || TooLong(key.size()))
        return std::string();
    const std::string padded = PadToBlockSize(std::move(text));
    std::vector<unsigned char> cipher(padded.size());
    const CBlowfish blowfish(reinterpret_cast<const unsigned char*>(key.data()), key.size());
    blowfish.Encrypt(reinterpret_cast<const unsigned char*>(padded.data()), cipher.data(), padded.size(), mode);
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(cipher.size() * 2);
    for (unsigned char byte : cipher) {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0F]);
    }
    return hex;
}

std::string BlowfishDecryptFromHex(std::string hex, std::string key, int mode)
{
    if (hex.empty() || hex.size() % 16 != 0 || key.empty() || TooLong(hex.size()) || TooLong(key.size()))
        return std::string();
    const size_t count = hex.size() / 2;
    std::vector<unsigned char> cipher(count);
    for (size_t k = 0; k < count; ++k) {
        const int high = HexValue(hex[2 * k]);
        const int low = HexValue(hex[2 * k + 1]);
        // A pair that is not two digits gives the value of its leading digits
        // alone, as a number parser stopping there would.
        if (high < 0)
            cipher[k] = 0;
        else if (low < 0)
            cipher[k] = static_cast<unsigned char>(high);
        else
            cipher[k] = static_cast<unsigned char>(high << 4 | low);
    }
    std::vector<unsigned char> plain(count);
    const CBlowfish blowfish(reinterpret_cast<const unsigned char*>(key.data()), key.size());
    blowfish.Decrypt(cipher.data(), plain.data(), count, mode);
    size_t end = 0;
    while (end < count && plain[end] != 0)
        ++end;
    // Only the padding goes: it is the run of 0xB5 at the end, never more
    // than 7 bytes. A 0xB5 elsewhere is a byte of the text (UTF-8 has them).
    size_t stripped = 0;
    while (end > 0 && stripped < 7 && plain[end - 1] == kPadByte) {
        --end;
        ++stripped;
    }
    return std::string(reinterpret_cast<const char*>(plain.data()), end);
}
