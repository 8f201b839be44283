// Text-safe encodings: base64 with the standard alphabet, and Blowfish over a
// text written as upper-case hexadecimal. None of them throws or logs.
#pragma once

#include <qvl/utils/Blowfish.h>

#include <string>

std::string Base64Encode(const unsigned char* data, size_t length);
std::string Base64Encode(const std::string& data);
// Stops at the first "=" or at any character outside the alphabet.
std::string Base64Decode(const std::string& text);

// Appends 0xB5 bytes up to the next multiple of 8 (none when already there).
std::string PadToBlockSize(std::string data);

// "" for an empty text or key; otherwise 16 hexadecimal digits per block.
std::string BlowfishEncryptToHex(std::string text, std::string key, int mode = ECB);
// "" for an empty text or key or a length that is not a multiple of 16. The
// result ends before the first zero byte and loses its padding: the run of
// 0xB5 at its end, at most 7 bytes.
std::string BlowfishDecryptFromHex(std::string hex, std::string key, int mode = ECB);
