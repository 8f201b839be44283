#include <qvl/utils/Blowfish.h>

#include "BlowfishTables.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

BlowfishBlock ReadBlock(const unsigned char* p)
{
    const uint32_t l = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    const uint32_t r = uint32_t(p[4]) << 24 | uint32_t(p[5]) << 16 | uint32_t(p[6]) << 8 | p[7];
    return BlowfishBlock(l, r);
}

void WriteBlock(const BlowfishBlock& b, unsigned char* p)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<unsigned char>(b.left >> (24 - 8 * i));
        p[4 + i] = static_cast<unsigned char>(b.right >> (24 - 8 * i));
    }
}

void CheckLength(size_t length)
{
    if (length == 0 || length % 8 != 0)
        throw std::invalid_argument("Incorrect buffer length");
}

}  // namespace

CBlowfish::CBlowfish(const unsigned char* key, size_t keyLength, const BlowfishBlock& chain)
    : m_initialChain(chain), m_chain(chain)
{
    if (keyLength == 0 || key == nullptr)
        throw std::invalid_argument("Incorrect key length");
    keyLength = std::min<size_t>(keyLength, 56);
    std::memcpy(m_p, qvl::internal::kBlowfishInitialP, sizeof m_p);
    std::memcpy(m_s, qvl::internal::kBlowfishInitialS, sizeof m_s);
    size_t k = 0;
    for (uint32_t& p : m_p) {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i) {
            word = word << 8 | key[k];
            k = (k + 1) % keyLength;
        }
        p ^= word;
    }
    BlowfishBlock block;
    for (int i = 0; i < 18; i += 2) {
        EncryptBlock(block);
        m_p[i] = block.left;
        m_p[i + 1] = block.right;
    }
    for (auto& box : m_s) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(block);
            box[i] = block.left;
            box[i + 1] = block.right;
        }
    }
}

uint32_t CBlowfish::F(uint32_t x) const
{
    return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) + m_s[3][x & 0xFF];
}

void CBlowfish::EncryptBlock(BlowfishBlock& block) const
{
    uint32_t l = block.left, r = block.right;
    for (int i = 0; i < 16; ++i) {
        l ^= m_p[i];
        r ^= F(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= m_p[16];
    l ^= m_p[17];
    block = BlowfishBlock(l, r);
}

void CBlowfish::DecryptBlock(BlowfishBlock& block) const
{
    uint32_t l = block.left, r = block.right;
    for (int i = 17; i > 1; --i) {
        l ^= m_p[i];
        r ^= F(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= m_p[1];
    l ^= m_p[0];
    block = BlowfishBlock(l, r);
}

void CBlowfish::Transform(const unsigned char* in, unsigned char* out, size_t length, int mode, bool encrypt) const
{
    BlowfishBlock chain = m_chain;
    for (size_t offset = 0; offset < length; offset += 8) {
        const BlowfishBlock input = ReadBlock(in + offset);
        BlowfishBlock output;
        if (mode == CBC) {
            if (encrypt) {
                output = input ^ chain;
                EncryptBlock(output);
                chain = output;
            } else {
                output = input;
                DecryptBlock(output);
                output ^= chain;
                chain = input;
            }
        } else if (mode == CFB) {
            output = chain;
            EncryptBlock(output);
            output ^= input;
            chain = encrypt ? output : input;
        } else {
            output = input;
            if (encrypt)
                EncryptBlock(output);
            else
                DecryptBlock(output);
        }
        WriteBlock(output, out + offset);
    }
}

void CBlowfish::Encrypt(unsigned char* buffer, size_t length, int mode) const
{
    CheckLength(length);
    Transform(buffer, buffer, length, mode, true);
}

void CBlowfish::Decrypt(unsigned char* buffer, size_t length, int mode) const
{
    CheckLength(length);
    Transform(buffer, buffer, length, mode, false);
}

void CBlowfish::Encrypt(const unsigned char* in, unsigned char* out, size_t length, int mode) const
{
    CheckLength(length);
    Transform(in, out, length, mode, true);
}

void CBlowfish::Decrypt(const unsigned char* in, unsigned char* out, size_t length, int mode) const
{
    if (length % 8 != 0)
        return;
    Transform(in, out, length, mode, false);
}
