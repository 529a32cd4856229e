#pragma once

#include <tsdb/TsDbObjectId.h>

class TsApDocument;
class TsDbDatabase;
class TsMeDbInfo;
class TsMeDocInfo;
class TsMeRestoreMgr;

// The engine library's view of a host document.
class TsMeDoc {
public:
    explicit TsMeDoc(TsApDocument* doc) : mDoc(doc) {}

    TsApDocument* getTsDoc() const { return mDoc; }
    // The drawing of the document.
    TsDbDatabase* hostDatabase() const;
    // The database commands work on: the host database, or the one being edited
    // in place while the document is current.
    TsDbDatabase* workingDatabase() const;
    bool isWriteLocked() const;
    bool isNull() const { return mDoc == nullptr; }

    // The document is held for a migration and may not be written out whole
    // (set by the host or a test; off by default).
    bool hasMigrationLock() const;
    static void setMigrationLock(TsApDocument* doc, bool locked);
    // A reference of the document's drawing is being edited in place: the
    // working database is not the drawing's own.
    bool xrefEditInProgress() const;
    // The reference drawing being edited in place (TsMeDatabase::startEdit),
    // or null; and its reference block in the document's drawing.
    TsDbDatabase* getActiveXref() const;
    TsDbObjectId activeXrefBlock() const;
    // The engine editor's mode for the document. The stand-in knows two: 0
    // between commands and 2 while a host command runs (the engine's finer
    // modes, 5 among them, are not told apart).
    int getEditorStateMode() const;
    // The document's restore manager (TsMeRestoreMgr.h).
    TsMeRestoreMgr restoreMgr() const;

    // Per-document and per-database information of a module: the factories are
    // asked for one object per document (appInfo) and per database
    // (TsMeDatabaseMgr::dbInfo) the first time it is wanted. The id names the
    // registration; 0 is never used.
    using DocInfoFactory = TsMeDocInfo* (*)(TsMeDoc* doc, unsigned long id);
    using DbInfoFactory = TsMeDbInfo* (*)(TsDbDatabase* db, unsigned long id);
    static unsigned long registerAppInfo(DocInfoFactory docFactory, DbInfoFactory dbFactory);
    // Deletes every object of the registration.
    static void unregisterAppInfo(unsigned long id);
    // Null for a null document or an unknown id.
    TsMeDocInfo* appInfo(unsigned long id) const;
    // Deletes every information object of the document (it is going away).
    static void forgetDocument(const TsApDocument* doc);

private:
    TsApDocument* mDoc;
};
