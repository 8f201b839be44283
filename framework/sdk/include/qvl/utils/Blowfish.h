// The Blowfish block cipher (16 rounds, 64-bit blocks, keys of 1 to 56 bytes)
// with ECB, CBC and CFB over whole buffers. Bytes 0-3 of a group form the left
// half and bytes 4-7 the right half, each big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

struct BlowfishBlock {
    uint32_t left = 0;
    uint32_t right = 0;

    BlowfishBlock() = default;
    BlowfishBlock(uint32_t l, uint32_t r) : left(l), right(r) {}
    BlowfishBlock& operator^=(const BlowfishBlock& other)
    {
        left ^= other.left;
        right ^= other.right;
        return *this;
    }
    friend BlowfishBlock operator^(BlowfishBlock a, const BlowfishBlock& b) { return a ^= b; }
};

// Any other value counts as ECB.
enum BlowfishMode { ECB = 0, CBC = 1, CFB = 2 };

class CBlowfish {
public:
    // Throws std::invalid_argument("Incorrect key length") for an empty key;
    // only the first 56 key bytes are used.
    CBlowfish(const unsigned char* key, size_t keyLength, const BlowfishBlock& chain = BlowfishBlock());

    void EncryptBlock(BlowfishBlock& block) const;
    void DecryptBlock(BlowfishBlock& block) const;

    // The buffer forms throw std::invalid_argument("Incorrect buffer length")
    // unless the length is a positive multiple of 8. Every call starts from
    // the chain block given at construction.
    void Encrypt(unsigned char* buffer, size_t length, int mode = ECB) const;
    void Decrypt(unsigned char* buffer, size_t length, int mode = ECB) const;
    void Encrypt(const unsigned char* in, unsigned char* out, size_t length, int mode = ECB) const;
    // A length that is not a multiple of 8 leaves the output untouched.
    void Decrypt(const unsigned char* in, unsigned char* out, size_t length, int mode = ECB) const;

private:
    uint32_t F(uint32_t x) const;
    void Transform(const unsigned char* in, unsigned char* out, size_t length, int mode, bool encrypt) const;

    BlowfishBlock m_initialChain;
    BlowfishBlock m_chain;
    uint32_t m_p[18];
    uint32_t m_s[4][256];
};
