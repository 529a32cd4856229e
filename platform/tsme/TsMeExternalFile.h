#pragma once
// A file outside the drawing that the drawing depends on (a parameter file, a
// workbook): the kind name and number of the module that links it, and the path
// as the user gave it. Filed with the drawing.
#include <tsme/TsMeObject.h>

#include <string>

class TsMeExternalFile : public TsMeObject {
    TSRX_DECLARE_MEMBERS(TsMeExternalFile);

    TsMeExternalFile() = default;
    TsMeExternalFile(std::string key, int kind, std::string path);
    ~TsMeExternalFile() override;

    const std::string& key() const { return mKey; }
    int kind() const { return mKind; }
    const std::string& path() const { return mPath; }
    // The path as given when it is absolute; a relative path is taken from the
    // folder of the drawing's file (from the working folder while the drawing
    // has none). Nothing is opened or searched.
    std::string getFullPath() const;
    void setPath(const std::string& path);
    // A file may be redirected for the session to a copy elsewhere (a working
    // copy kept read-only until it is edited): the full path is then the copy's.
    // The redirection is not filed; an empty path removes it.
    void redirect(const std::string& copyPath);
    bool isRedirected() const { return !mRedirect.empty(); }
    // Gives the file at the full path its owner's write permission; true when
    // this process may write it afterwards (false for a missing file or one it
    // does not own).
    bool makeWritable() const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    std::string mKey;
    int mKind = 0;
    std::string mPath;
    std::string mRedirect;
};
