#include "XmxScramble.h"

namespace Xmx {

namespace {

// Key byte for text position i: a simple position-dependent stream, so that equal
// letters do not show as equal bytes in the file.
uint8_t keyAt(std::size_t i)
{
    return static_cast<uint8_t>(0x3B + 0x4D * (i & 0xFF) + ((i >> 8) & 0xFF));
}

uint8_t rotl(uint8_t v, int s) { return static_cast<uint8_t>((v << s) | (v >> (8 - s))); }
uint8_t rotr(uint8_t v, int s) { return static_cast<uint8_t>((v >> s) | (v << (8 - s))); }

}  // namespace

void scrambleText(unsigned char* text, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        text[i] = rotl(static_cast<uint8_t>(text[i] ^ keyAt(i)), 3);
}

void unscrambleText(unsigned char* text, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        text[i] = static_cast<uint8_t>(rotr(text[i], 3) ^ keyAt(i));
}

uint8_t encodeSignatureByte(uint8_t plain) { return static_cast<uint8_t>(rotl(plain, 5) ^ 0xA7); }

uint8_t decodeSignatureByte(uint8_t stored) { return rotr(static_cast<uint8_t>(stored ^ 0xA7), 5); }

}  // namespace Xmx
