#pragma once
// External references of the open drawings: the host resolves each reference block of a
// drawing by reading the referenced file (nested references too) and keeps the loaded
// databases while the drawing is open.
#include <tsdb/TsDb.h>
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>

#include <functional>
#include <string>

class TsDbBlockTableRecord;
class TsDbDatabase;

class TsRnXrefs {
public:
    // Loads every reference block of db that is not loaded yet (and, in turn, theirs).
    // Blocks whose file cannot be read get the status "file not found".
    static void resolveAll(TsDbDatabase* db);
    // Makes a new reference block in host for the file (named after the file) and
    // loads it. eOk, eFileNotFound, eBadDwgFile (unreadable), eDuplicateRecordName.
    static Tsrn::ErrorStatus attach(TsDbDatabase* host, const std::string& file, TsDbObjectId& blockId,
                                    std::string* error = nullptr);
    // Reads the block's file again (eOk), or marks it not found.
    static Tsrn::ErrorStatus reload(const TsDbObjectId& blockId, std::string* error = nullptr);
    // Drops the loaded database and marks the block unloaded.
    static Tsrn::ErrorStatus unload(const TsDbObjectId& blockId);
    // Forgets every database loaded for host (the drawing is closing).
    static void release(TsDbDatabase* host);
    // Number of databases loaded for host's references (nested ones included).
    static int loadedCount(TsDbDatabase* host);
    // Calls fn with each reference block of db, opened in mode and closed after the call.
    static void forEachReferenceBlock(TsDbDatabase* db, TsDb::OpenMode mode,
                                      const std::function<void(TsDbBlockTableRecord*)>& fn);
};
