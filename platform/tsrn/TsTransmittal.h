#pragma once
// The host's files-transmittal interfaces, as the transmittal operation hands
// them to the editor reactors: a file of the set and the operation itself.
// Methods stand at their interface positions (IUnknown's three come first);
// the positions the host stand-in does not offer answer E_NOTIMPL.
#include <win/WinOle.h>

class ITransmittalFile : public IUnknown {
public:
    virtual HRESULT get_fileName(const wchar_t** name) = 0;           // 3: the name without its folder
    virtual HRESULT get_fileExists(int* exists) = 0;                   // 4
    virtual HRESULT get_includeInSet(int* included) = 0;               // 5
    virtual HRESULT put_includeInSet(int included) = 0;                // 6
    virtual HRESULT get_sourcePath(const wchar_t** path) = 0;         // 7: full path, owned by the file
    virtual HRESULT get_fileSize(long* size) = 0;                      // 8
    virtual HRESULT get_numberOfDependents(int* count) = 0;            // 9
    virtual HRESULT getDependent(int index, ITransmittalFile** file) = 0; // 10
    virtual HRESULT get_numberOfParents(int* count) = 0;               // 11
    virtual HRESULT getParent(int index, ITransmittalFile** file) = 0; // 12
    virtual HRESULT get_fileType(int* kind) = 0;                       // 13: 0 drawing, 1 referenced drawing, 2 other
};

class ITransmittalOperation : public IUnknown {
public:
    virtual HRESULT setDestinationRoot(const wchar_t* folder) = 0;    // 3
    virtual HRESULT get_destinationRoot(const wchar_t** folder) = 0;  // 4
    virtual HRESULT setSourceRoot(const wchar_t* folder) = 0;         // 5
    virtual HRESULT get_numberOfFiles(int* count) = 0;                // 6
    virtual HRESULT getFile(int index, ITransmittalFile** file) = 0;  // 7
    virtual HRESULT removeFile(ITransmittalFile* file) = 0;           // 8
    virtual HRESULT setIncludeFonts(int include) = 0;                 // 9
    virtual HRESULT setIncludeImages(int include) = 0;                // 10
    virtual HRESULT setIncludeXrefs(int include) = 0;                 // 11
    // 12: adds a file to the set with its parent; status 0 added, 1 already in
    // the set (no report line wanted), anything else refused. `added` is the
    // file of the set (not addref'd), or null.
    virtual HRESULT addFile(const wchar_t* path, void* reserved, ITransmittalFile* parent, int addDependents,
                            ITransmittalFile** added, int* status) = 0;
    virtual HRESULT get_reportText(const wchar_t** text) = 0;         // 13
    // 14: with entry -1 and a place, a new report entry whose handle goes to
    // the place; with an entry's handle and no place, the text goes under it.
    virtual HRESULT addToReport(const wchar_t* text, int entry, int* newEntry) = 0;
};
