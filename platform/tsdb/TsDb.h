#pragma once
#include <cstdint>

// Enumerations of the host database shared by every part of it.
namespace TsDb {

enum OpenMode { kForRead = 0, kForWrite = 1, kForNotify = 2 };

// Filer kinds in the host's numbering; object filing code switches on them.
enum FilerType {
    kFileFiler = 0,
    kCopyFiler = 1,
    kUndoFiler = 2,
    kBagFiler = 3,
    kIdFiler = 4,
    kPageFiler = 5,
    kDeepCloneFiler = 6,
    kIdXlateFiler = 7,
    kPurgeFiler = 8,
    kWblockCloneFiler = 9,
};

enum DeepCloneType {
    kDcCopy = 0,
    kDcExplode = 1,
    kDcBlock = 2,
    kDcXrefBind = 3,
    kDcSymTableMerge = 4,
    kDcInsert = 6,
    kDcWblock = 7,
    kDcObjects = 8,
    kDcXrefInsert = 9,
    kDcInsertCopy = 10,
    kDcWblkObjects = 11,
};

enum DuplicateRecordCloning {
    kDrcNotApplicable = 0,
    kDrcIgnore = 1,
    kDrcReplace = 2,
    kDrcXrefMangleName = 3,
    kDrcMangleName = 4,
};

// Kinds of object reference; a filer writes each id with its kind so that clone and
// purge know which references own and which merely point.
enum ReferenceType {
    kSoftPointerRef = 0,
    kHardPointerRef = 1,
    kSoftOwnershipRef = 2,
    kHardOwnershipRef = 3,
};

enum XrefStatus {
    kXrfNotAnXref = 0,
    kXrfResolved = 1,
    kXrfUnloaded = 2,
    kXrfUnreferenced = 3,
    kXrfFileNotFound = 4,
    kXrfUnresolved = 5,
};

enum Visibility { kVisible = 0, kInvisible = 1 };

// Drawing format version the system's classes register with.
constexpr std::int32_t kDHL_CURRENT = 25;
constexpr std::int32_t kMReleaseCurrent = 0;

constexpr int kMaxReaders = 256;

} // namespace TsDb
