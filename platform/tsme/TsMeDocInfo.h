#pragma once
#include "TsMeDoc.h"

class TsDbDatabase;

// Per-document information of a product module: one object per document and
// registration (TsMeDoc::registerAppInfo), made by the module's factory the
// first time it is asked for and deleted when the document goes away or the
// registration is removed.
class TsMeDocInfo {
public:
    explicit TsMeDocInfo(const TsMeDoc& doc) : mDoc(doc) {}
    virtual ~TsMeDocInfo();
    TsMeDocInfo(const TsMeDocInfo&) = delete;
    TsMeDocInfo& operator=(const TsMeDocInfo&) = delete;

    const TsMeDoc& doc() const { return mDoc; }

    // True when the database holds data of a module release older than the
    // engine still edits in full; the engine's default is false.
    virtual bool hasLegacyData(TsDbDatabase* db);
    // The document's drawing, or one of the reference drawings loaded for it,
    // whose file is `path` (compared as normalised absolute paths); null when
    // no database of the document was read from it.
    TsDbDatabase* getDatabaseByOriginalPath(const char* path) const;

private:
    TsMeDoc mDoc;
};
