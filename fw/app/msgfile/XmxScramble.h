#pragma once
// The byte transformations of the compiled message file: the scrambling of stored
// texts and the encoding of the format signature. The reader and the compiler use
// this one source so that they always agree.
#include <cstddef>
#include <cstdint>

namespace Xmx {

// Scrambles n text bytes in place; position 0 is the first text byte of a record.
void scrambleText(unsigned char* text, std::size_t n);
// Undoes scrambleText in place.
void unscrambleText(unsigned char* text, std::size_t n);

// Encodes one signature byte as it is stored in the trailer, and back.
uint8_t encodeSignatureByte(uint8_t plain);
uint8_t decodeSignatureByte(uint8_t stored);

// The three letters of the signature, before encoding.
constexpr char kSignature[3] = {'X', 'M', 'X'};

}  // namespace Xmx
