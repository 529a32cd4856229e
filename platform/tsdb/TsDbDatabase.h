#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <tsdb/TsDb.h>
#include <tsdb/TsDbHandle.h>
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxClass.h>

class TsDbObject;
class TsDbIdMapping;
class TsDbDatabaseReactor;
class TsDbBlockTable;
class TsDbLayerTable;
class TsDbLinetypeTable;
class TsDbRegAppTable;
class TsDbDimStyleTable;
class TsDbTextStyleTable;
class TsDbSymbolTable;
class TsDbDictionary;
class TsDbBlockTableRecord;
class TsDbDatabaseImpl;
class TsGeMatrix3d;

// One problem met while reading a drawing file: the object's handle and class (when
// known) and what was wrong. Objects reported here were left out of the database.
struct TsDbLoadProblem {
    TsDbHandle handle;
    std::string className;
    std::string message;
};

// A drawing database: the objects, their ids and handles, the symbol tables and the
// named-object dictionary, undo, transactions, clone, and the drawing file.
class TsDbDatabase : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsDbDatabase);

    // With buildDefaultDrawing the database holds the default tables and records:
    // "*Model_Space", "*Paper_Space", layer "0", linetypes "ByLayer", "ByBlock",
    // "Continuous", text style and dimension style "Standard", regapp "TSRN" and the
    // named-object dictionary. Without it the database is empty, ready for readDwgFile.
    explicit TsDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
    ~TsDbDatabase() override;
    TsDbDatabase(const TsDbDatabase&) = delete;
    TsDbDatabase& operator=(const TsDbDatabase&) = delete;

    // Objects
    // Adds a new object; the database owns it from then on. The object is open for
    // write afterwards and the caller closes it.
    Tsrn::ErrorStatus addTsDbObject(TsDbObjectId& id, TsDbObject* obj);
    Tsrn::ErrorStatus addTsDbObject(TsDbObject* obj);
    Tsrn::ErrorStatus getTsDbObjectId(TsDbObjectId& id, bool createIfNotFound, const TsDbHandle& handle,
                                      std::uint32_t reserved = 0);
    // Every object id (erased ones too when asked), in handle order.
    std::vector<TsDbObjectId> objectIds(bool includeErased = false) const;
    std::size_t numObjects(bool includeErased = false) const;
    TsDbHandle handseed() const;

    // Tables and dictionaries
    TsDbObjectId blockTableId() const;
    TsDbObjectId layerTableId() const;
    TsDbObjectId linetypeTableId() const;
    TsDbObjectId regAppTableId() const;
    TsDbObjectId dimStyleTableId() const;
    TsDbObjectId textStyleTableId() const;
    TsDbObjectId namedObjectsDictionaryId() const;
    Tsrn::ErrorStatus getBlockTable(TsDbBlockTable*& table, TsDb::OpenMode mode) const;
    Tsrn::ErrorStatus getLayerTable(TsDbLayerTable*& table, TsDb::OpenMode mode) const;
    Tsrn::ErrorStatus getLinetypeTable(TsDbLinetypeTable*& table, TsDb::OpenMode mode) const;
    Tsrn::ErrorStatus getRegAppTable(TsDbRegAppTable*& table, TsDb::OpenMode mode) const;
    Tsrn::ErrorStatus getDimStyleTable(TsDbDimStyleTable*& table, TsDb::OpenMode mode) const;
    Tsrn::ErrorStatus getTextStyleTable(TsDbTextStyleTable*& table, TsDb::OpenMode mode) const;
    Tsrn::ErrorStatus getNamedObjectsDictionary(TsDbDictionary*& dict, TsDb::OpenMode mode) const;
    TsDbObjectId modelSpaceId() const;
    TsDbObjectId paperSpaceId() const;
    // A record of a table by name (null id when absent).
    TsDbObjectId blockId(const char* name) const;
    TsDbObjectId layerId(const char* name) const;
    TsDbObjectId linetypeId(const char* name) const;
    TsDbObjectId regAppId(const char* name) const;
    TsDbObjectId dimStyleId(const char* name) const;
    TsDbObjectId textStyleId(const char* name) const;
    // Registers an application name for extended data (true when it was new).
    bool registerApp(const char* appName);

    // Header variables
    TsDbObjectId clayer() const;
    Tsrn::ErrorStatus setClayer(const TsDbObjectId& layerId);
    TsDbObjectId celtype() const;
    Tsrn::ErrorStatus setCeltype(const TsDbObjectId& linetypeId);
    TsDbObjectId textstyle() const;
    Tsrn::ErrorStatus setTextstyle(const TsDbObjectId& id);
    TsDbObjectId dimstyle() const;
    Tsrn::ErrorStatus setDimstyle(const TsDbObjectId& id);
    TsDbObjectId layerZero() const;
    TsDbObjectId byLayerLinetype() const;
    TsDbObjectId byBlockLinetype() const;
    TsDbObjectId continuousLinetype() const;
    short cecolor() const;
    void setCecolor(short colorIndex);
    double ltscale() const;
    void setLtscale(double v);
    double celtscale() const;
    void setCeltscale(double v);
    int celweight() const;
    void setCelweight(int v);
    short measurement() const;
    void setMeasurement(short v);
    bool tilemode() const;
    void setTilemode(bool v);
    // Automatic regeneration of the display after changes (the host's display reads it).
    bool regenmode() const;
    Tsrn::ErrorStatus setRegenmode(bool on);

    // External references. A database loaded as an external reference knows the block
    // record that references it in its host drawing.
    TsDbObjectId xrefBlockId() const;
    void setXrefBlockId(const TsDbObjectId& id);
    // restoreOriginalXrefSymbols renames the xref-dependent records "xref|name" to "name"
    // (xref: the name of the block of xrefBlockId); restoreForwardingXrefSymbols gives
    // those records their prefix back. Status eNotAnXref for a database that is not an
    // external reference. A record whose short name is taken keeps its long name.
    Tsrn::ErrorStatus restoreOriginalXrefSymbols();
    Tsrn::ErrorStatus restoreForwardingXrefSymbols();
    // Makes the next wblock of the whole database copy it (a wblock here always copies).
    void forceWblockDatabaseCopy();

    // Undo. Each change to an object is preceded by a record of its state, grouped into
    // steps (one per command). Records outside an explicit step go into an implicit one.
    bool undoRecording() const;
    void setUndoRecording(bool on);
    void beginUndoStep();
    void endUndoStep();
    Tsrn::ErrorStatus undo(int steps = 1);
    Tsrn::ErrorStatus redo(int steps = 1);
    void setUndoMark();
    Tsrn::ErrorStatus undoToMark();
    Tsrn::ErrorStatus undoAll();
    bool hasUndo() const;
    bool hasRedo() const;
    int numUndoSteps() const;
    // Bytes of object state that the undo and redo records keep.
    std::size_t undoDataSize() const;
    void clearUndo();
    bool isUndoing() const;
    std::uint64_t undoStepSerial() const;

    // Transactions: a transaction is undone exactly by abortTransaction (with undo
    // recording forced on while any is active). They nest.
    Tsrn::ErrorStatus startTransaction();
    Tsrn::ErrorStatus endTransaction();
    Tsrn::ErrorStatus abortTransaction();
    int numActiveTransactions() const;
    bool isTransactionAborting() const;

    // Clone. deepCloneObjects clones the objects (and what they own) into the owner;
    // wblockCloneObjects clones into the owner's database (another database as a rule),
    // following hard pointers too. The map's context and databases are set here.
    Tsrn::ErrorStatus deepCloneObjects(const std::vector<TsDbObjectId>& ids, const TsDbObjectId& ownerId,
                                       TsDbIdMapping& idMap, bool deferXlation = false);
    Tsrn::ErrorStatus wblockCloneObjects(const std::vector<TsDbObjectId>& ids, const TsDbObjectId& ownerId,
                                         TsDbIdMapping& idMap, TsDb::DuplicateRecordCloning drc,
                                         bool deferXlation = false);
    // Translates the ids of the clones in the map (the second half of a deferred clone).
    Tsrn::ErrorStatus translateClones(TsDbIdMapping& idMap);
    // Inserts the source's model space as a new block named blockName of this database;
    // the block's id comes back in blockId.
    Tsrn::ErrorStatus insert(TsDbObjectId& blockId, const char* blockName, TsDbDatabase* source,
                             bool preserveSourceDatabase = true);
    // Inserts the source's model space entities into this model space.
    Tsrn::ErrorStatus insert(TsDbDatabase* source, bool preserveSourceDatabase = true);
    // The same, each inserted entity transformed by xform.
    Tsrn::ErrorStatus insert(const TsGeMatrix3d& xform, TsDbDatabase* source, bool preserveSourceDatabase = true);
    // A new database with this whole drawing (the caller owns it).
    Tsrn::ErrorStatus wblock(TsDbDatabase*& output);
    // A new database whose model space holds clones of the entities (of this database's
    // model space or another block).
    Tsrn::ErrorStatus wblock(TsDbDatabase*& output, const std::vector<TsDbObjectId>& ids);
    // A new database whose model space holds the block's entities.
    Tsrn::ErrorStatus wblock(TsDbDatabase*& output, const TsDbObjectId& blockId);

    // Keeps in ids only the objects nothing else refers to by a hard pointer (those that
    // can be erased without leaving a dangling reference). Objects are asked through
    // the purge filer.
    Tsrn::ErrorStatus purge(std::vector<TsDbObjectId>& ids) const;

    // Drawing file. readDwgFile fills an empty database (made without default drawing).
    // A damaged file is refused with a status and a message naming the damage, and the
    // database stays empty; objects that alone are damaged are left out and reported.
    Tsrn::ErrorStatus readDwgFile(const char* fileName);
    // Writes the drawing: a new file next to the target, renamed over it on success,
    // so that a failed save leaves the previous file as it was.
    Tsrn::ErrorStatus saveAs(const char* fileName);
    Tsrn::ErrorStatus save();
    Tsrn::ErrorStatus dxfOut(const char* fileName, int precision = 16);
    const char* filename() const;
    // The drawing's file as this database last read or wrote it: a regular
    // file of that size and modification time. Not known before either.
    struct FileStamp {
        bool known = false;
        std::uintmax_t size = 0;
        std::int64_t modified = 0; // nanoseconds of the file clock
    };
    const FileStamp& fileStamp() const;
    // The stamp of the file at `path` now (not known when it is no regular file).
    static FileStamp stampOf(const char* path);
    const std::vector<TsDbLoadProblem>& loadProblems() const;
    const std::string& lastErrorMessage() const;
    bool isDbModified() const;
    void setDbModified(bool v);

    // Reactors
    void addReactor(TsDbDatabaseReactor* reactor);
    void removeReactor(TsDbDatabaseReactor* reactor);

    TsDbDatabaseImpl* impl() const { return m_impl.get(); }

private:
    std::unique_ptr<TsDbDatabaseImpl> m_impl;
};

// Working database of the running command (set by the host).
TsDbDatabase* tsdbWorkingDatabase();
void tsdbSetWorkingDatabase(TsDbDatabase* db);

// Test hook: limit the size of the files a save writes (in SQLite pages; 0 = none),
// so that a full disk can be simulated.
void tsdbSetSavePageLimit(int pages);
