#pragma once
// The assembly modeller's internal programming interface, as the part modeller uses it.
// The service "FormwellAssemblies" in the host's service dictionary hands it out
// (TsImService::internalApi). Answers are engine statuses (TsMe::Status).
#include <tsdb/TsDbObjectId.h>
#include <tsme/TsImInternalApi.h>
#include <tsme/TsMeStatus.h>

#include <string>

class TsDbDatabase;
class TsDbIdMapping;
class TsGeMatrix3d;
class TsGeVector3d;

class TsAsmInternalApi : public TsImInternalApi {
public:
    // Operation 4: asked with 0, non-zero when the assembly modeller wants the user told
    // that the active part instance is gone.
    virtual int reportsLostActiveInstance(int flag) = 0;
    // Model-mode query: asked with 0, non-zero while the assembly modeller works in
    // model mode (the model's own commands may run).
    virtual int inModelMode(int flag) = 0;
    // Operation 24: whether the external reference of `block` must be refreshed in the
    // drawing `db` (non-zero: yes).
    virtual int xrefNeedsRefresh(const TsDbObjectId& block, TsDbDatabase* db) = 0;
    // Operation 52: the block table record a new part of `db` goes into, and the assembly
    // value operation 53 takes.
    virtual int newPartBlock(TsDbDatabase* db, TsDbObjectId& block, TsDbObjectId& assembly) = 0;
    // Operation 53: the instance path of a new part made in the block operation 52 gave:
    // the part first, the outermost block reference last.
    virtual int newPartInstancePath(const TsDbObjectId& part, const TsDbObjectId& assembly,
                                    TsDbObjectIdArray& path) = 0;
    // Single-part query: non-zero while the drawing `db` is in single-part mode,
    // with the part that mode admits in `part` (null: none yet). By default no
    // drawing is in that mode.
    // Whether the drawing must be prepared before the drawing manager makes a view
    // (the end operation follows the preparation as a pair). By default it need not.
    virtual bool viewCreationNeedsPreparation(TsDbDatabase* db)
    {
        (void)db;
        return false;
    }
    virtual void prepareViewCreation(TsDbDatabase* db, bool flag) { (void)db, (void)flag; }
    virtual void endViewCreation(TsDbDatabase* db, bool flag) { (void)db, (void)flag; }
    virtual int singlePartMode(TsDbDatabase* db, TsDbObjectId& part)
    {
        (void)db;
        part = TsDbObjectId();
        return 0;
    }
    // Component query: the assembly component `object` belongs to.
    virtual int componentOf(const TsDbObjectId& object, TsDbObjectId& component) = 0;
    // Occurrence visibility: hides (0) or shows (1) the occurrence that the block
    // references name, innermost first.
    virtual int setOccurrenceVisibility(const TsDbObjectIdArray& blockRefs, int visible)
    {
        (void)blockRefs;
        (void)visible;
        return TsMe::eNotSupported;
    }
    // Maps an instance path through a clone's id map and transform.
    virtual int remapInstancePath(TsDbObjectIdArray& path, const TsDbIdMapping& map, const TsGeMatrix3d& xform)
    {
        (void)path;
        (void)map;
        (void)xform;
        return TsMe::eNotSupported;
    }
    // Part moved: the part's model moved by -translation (it was centred), so
    // its instances move by +translation to stay where they were. Non-zero asks
    // for the same notice again when the command ends.
    virtual int partMoved(const TsDbObjectId& part, const TsGeVector3d& translation)
    {
        (void)part;
        (void)translation;
        return 0;
    }
    // External-constraint operation: the constraints of `db` on its external
    // references are to be brought up to date (value 1).
    virtual int updateExternalConstraints(TsDbDatabase* db, int value)
    {
        (void)db;
        (void)value;
        return TsMe::eNotSupported;
    }
    // Per-reference operation: the reference `block` of `db` was refreshed.
    virtual int xrefRefreshed(const TsDbObjectId& block, TsDbDatabase* db)
    {
        (void)block;
        (void)db;
        return TsMe::eNotSupported;
    }
    // The object that stands for the part body of the drawing `db`.
    virtual int partBodyOf(TsDbDatabase* db, TsDbObjectId& out)
    {
        (void)db;
        out = TsDbObjectId();
        return TsMe::eNotSupported;
    }
    // Part definition of a block: the definition (an object id) of the part whose
    // model the block holds; 0, else a failure status with `definition` null.
    virtual int partDefinitionOf(const TsDbObjectId& block, TsDbObjectId& definition)
    {
        (void)block;
        definition = TsDbObjectId();
        return TsMe::eNotSupported;
    }
    // Name of a part definition into `name`; 0, else a failure status.
    virtual int definitionName(const TsDbObjectId& definition, std::string& name)
    {
        (void)definition;
        (void)name;
        return TsMe::eNotSupported;
    }
    // Database query: an object id of the database that `entry` lies in.
    virtual int databaseObjectId(const TsDbObjectId& entry, int flag, TsDbObjectId& out)
    {
        (void)entry;
        (void)flag;
        out = TsDbObjectId();
        return TsMe::eNotSupported;
    }
    // Part-making operation: a new part made from the part of the instance path
    // (its first entry), named `name`; the new part's id comes first in `made`.
    virtual int makePartFromInstance(const TsDbObjectIdArray& path, TsDbObjectIdArray& made, const char* name)
    {
        (void)path;
        (void)name;
        made.clear();
        return TsMe::eNotSupported;
    }
    // In-place edit query: the object of the assembly modeller's own in-place
    // edit (null when it runs none).
    virtual int inPlaceEditObject(TsDbObjectId& object)
    {
        object = TsDbObjectId();
        return TsMe::eNotSupported;
    }
    // Occurrence transform: the occurrence named by the instance path (the
    // part first, block references outward) moves by the matrix.
    virtual int transformOccurrence(const TsDbObjectIdArray& path, const TsGeMatrix3d& xform)
    {
        (void)path;
        (void)xform;
        return TsMe::eNotSupported;
    }
    // Mirrored occurrence: the occurrence named by the instance path was
    // transformed by a mirroring matrix.
    virtual int occurrenceMirrored(const TsDbObjectIdArray& path, const TsGeMatrix3d& xform)
    {
        (void)path;
        (void)xform;
        return TsMe::eNotSupported;
    }
    // Path conversion: an instance path as the assembly modeller gives it, made
    // into the modeller's form (the part first, block references outward).
    virtual int toModellerPath(TsDbObjectIdArray& path)
    {
        (void)path;
        return TsMe::eNotSupported;
    }
};
