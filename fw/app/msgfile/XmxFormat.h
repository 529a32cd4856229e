#pragma once
// Layout of the compiled message file, shared by the reader and the compiler.
// All integers are little-endian except the number and length of a message
// record, which are big-endian.
#include <cstdint>

namespace Xmx {

constexpr int kTrailerSize = 7;        // int32 data length + 3 signature bytes
constexpr int kHeaderSize = 200;
constexpr int kTextField0 = 83;        // header text fields, not interpreted
constexpr int kTextField1 = 21;
constexpr int kTextField2 = 21;
constexpr int kTextField3 = 9;
constexpr int kVersionOffset = 134;    // int16, must be kFormatVersion
constexpr int kWordsOffset = 136;      // sixteen int32 header words
constexpr int kHeaderWords = 16;
constexpr int16_t kFormatVersion = 1;

// Header words the reader interprets.
constexpr int kWordCtypeOffset = 1;
constexpr int kWordModuleCount = 6;
constexpr int kWordIndexOffset = 7;
constexpr int kWordPerBlock = 8;
constexpr int kWordBlockCount = 9;
constexpr int kWordBudget = 14;

constexpr int kCtypeEntries = 256;
constexpr int kCtypeSize = kCtypeEntries * 3 * 2;   // three int16 per byte value
constexpr int kIndexEntrySize = 6;                  // int16 highest number, int32 first block
constexpr int kOffsetEntrySize = 8;                 // uint16 flags, int16 length, int32 offset

// Flags of a message offset table entry.
constexpr uint16_t kFlagInUse = 0x0002;
constexpr uint16_t kFlagLoaded = 0x0004;
constexpr uint16_t kFlagResident = 0x8000;

// Message record: number (15 bits, big-endian), type, length (big-endian), 3 spare bytes.
constexpr int kRecordHeaderSize = 8;
constexpr uint8_t kUnscrambledMark = 0x80;   // top bit of the number's first byte
constexpr uint8_t kTypeScrambled = 1;
constexpr uint8_t kTypePlain = 7;
constexpr uint8_t kTypeWide = 9;

constexpr int kMaxMessageNumber = 0x7FFF;
constexpr int kMaxBlockLength = 0x7FFF;

}  // namespace Xmx
