#pragma once
// The engine's hold on a host drawing. Marking it dirty makes the host count
// the drawing as changed, so that it is offered for saving.
#include <tsdb/TsDbObjectId.h>
#include <tsme/TsMeVersion.h>

class TsDbBlockReference;
class TsDbDatabase;
class TsMeScope;

class TsMeDatabase {
public:
    // The drawing's own scope: engine objects added to the drawing without a
    // scope of their own join it, and so do those read from its file or cloned
    // into it, so the membership is filed with the drawing. Made when first
    // asked for, gone with the drawing; null for a null database.
    static TsMeScope* getScope(TsDbDatabase* db);

    // Null does nothing.
    static void dirty(TsDbDatabase* db);
    // The engine schema the drawing's engine data was written in. The stand-in
    // writes and reads only its own schema, so every drawing it holds is of it.
    static TsMeVersion getTsMeDbVersion(const TsDbDatabase* db);
    static TsMeVersion schemaVersion();

    // In-place edit of a reference drawing in the current document: the
    // drawing loaded for one of the document drawing's own reference blocks
    // becomes the working database, so commands write its objects. The ids
    // and block reference that would narrow the edit to some objects are not
    // looked at (the whole drawing is open). eFail without a document, while
    // an edit runs, or for a drawing that is not such a reference.
    static int startEdit(TsDbDatabase* xref, const TsDbObjectIdArray& ids, TsDbBlockReference* blockRef, bool flag);
    // Ends the current document's edit. Saving writes the reference drawing's
    // file (its modified flag is left as it was, so callers see the edit
    // changed it); discarding reads the file again, dropping the changes (the
    // drawing's objects get new ids). eFail when no edit runs; a failed write
    // answers eFail and keeps the edit running.
    static int endEdit(bool save);
    // The engine's indexes over the drawing are brought up to date; the
    // stand-in keeps none, so there is nothing to do.
    static void updateIndexes(TsDbDatabase* db);

    // The objects put into the current document's reference edit (its working
    // set). The whole drawing is open for write anyway; the set is kept so that
    // callers see what was put in. eFail when no edit runs; forgotten at its end.
    static int addToWorkingSet(const TsDbObjectIdArray& ids);
    static TsDbObjectIdArray workingSet();

    // The drawing's file lock. It is not available while another document of
    // the session has the same file open, or while a holder took it (`lock`).
    static bool isLockAvailable(TsDbDatabase* db);
    // Writes the drawing to its own file (the flags of the engine's save are
    // not looked at); eFail for a drawing without a file or a failed write.
    static int save(TsDbDatabase* db, bool, bool, bool);
    static bool lock(TsDbDatabase* db);
    static void unlock(TsDbDatabase* db);

    // Whether the drawing still matches its file: the file on disk is the
    // regular file, of the size and time, that the drawing last read or wrote.
    // A drawing never read from or written to a file has nothing to differ
    // from; null is not consistent.
    static bool isConsistent(const TsDbDatabase* db);
    // Whether the host draws the drawing for its thumbnail now (false for null).
    static bool isThumbnailInProcess(const TsDbDatabase* db);
};
