#pragma once
// The host's files transmittal: a drawing and the files it depends on gathered
// into a set (each path once, with the files that brought it), then copied into
// one folder with a text report beside them. Every file added is announced to
// the editor reactors, which may add the files it depends on in turn. Only
// regular files are taken; two different files of one name are refused (the
// folder is flat).
#include <tsrn/TsTransmittal.h>

#include <memory>
#include <string>
#include <vector>

class TsRnTransmittalFile;

class TsRnTransmittal : public ITransmittalOperation {
public:
    // The report's file name in the folder.
    static constexpr const char* kReportName = "transmittal.txt";
    // File kinds (`get_fileType`).
    enum Kind { kDrawing = 0, kReferencedDrawing = 1, kOther = 2 };

    explicit TsRnTransmittal(std::string folder);
    ~TsRnTransmittal() override;
    TsRnTransmittal(const TsRnTransmittal&) = delete;
    TsRnTransmittal& operator=(const TsRnTransmittal&) = delete;

    // Adds a file (status as `addFile`) and tells the reactors about a new one.
    int add(const std::string& path, int kind, ITransmittalFile* parent, ITransmittalFile** added = nullptr);
    // Copies the set into the folder (made when missing) and writes the report
    // there; false with the reason when a file cannot be copied.
    bool write(std::string& why) const;
    // The report: the files of the set, then the entries the reactors wrote.
    std::string report() const;
    std::size_t fileCount() const { return mFiles.size(); }
    // Files of the set as narrow paths, in the order they were added.
    std::vector<std::string> paths() const;

    // IUnknown: the command owns the operation; the counts are kept for checks.
    HRESULT QueryInterface(const IID& iid, void** out) override;
    DWORD AddRef() override { return ++mRefs; }
    DWORD Release() override { return --mRefs; }

    HRESULT setDestinationRoot(const wchar_t*) override { return E_NOTIMPL; }
    HRESULT get_destinationRoot(const wchar_t**) override { return E_NOTIMPL; }
    HRESULT setSourceRoot(const wchar_t*) override { return E_NOTIMPL; }
    HRESULT get_numberOfFiles(int* count) override;
    HRESULT getFile(int index, ITransmittalFile** file) override;
    HRESULT removeFile(ITransmittalFile*) override { return E_NOTIMPL; }
    HRESULT setIncludeFonts(int) override { return E_NOTIMPL; }
    HRESULT setIncludeImages(int) override { return E_NOTIMPL; }
    HRESULT setIncludeXrefs(int) override { return E_NOTIMPL; }
    HRESULT addFile(const wchar_t* path, void* reserved, ITransmittalFile* parent, int addDependents,
                    ITransmittalFile** added, int* status) override;
    HRESULT get_reportText(const wchar_t** text) override;
    HRESULT addToReport(const wchar_t* text, int entry, int* newEntry) override;

private:
    TsRnTransmittalFile* find(const std::string& path) const;

    std::string mFolder;
    std::vector<std::unique_ptr<TsRnTransmittalFile>> mFiles;
    std::vector<std::string> mEntries;
    std::wstring mReportText;
    DWORD mRefs = 1;
};

// Narrow and wide texts in the host's code page.
std::wstring tsrnWide(const std::string& text);
std::string tsrnNarrow(const wchar_t* text);
