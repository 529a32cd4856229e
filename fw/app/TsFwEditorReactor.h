#pragma once
// The modeller's editor reactor and its deep-clone context: while the host
// copies, inserts or write-blocks objects, clone code asks here (the dc...
// queries) what kind of clone runs, between which databases, through which id
// map, and into which managers and application object the clones go, and
// leaves here what can only be finished when the whole clone is done. With no
// clone running every query answers its default (0, 1 for the primary flag,
// null).
#include <tsdb/TsDb.h>
#include <tsdb/TsDbObjectId.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeEditorReactor.h>

#include <memory>
#include <vector>

class TsDbDatabase;
class TsDbIdMapping;
class TsDbObject;
class TsFwAppl;
class TsFwDepMgr;
class TsFwNamedAppl;
class TsFwParamMgr;
class TsFwPartInstance;
class TsMeDGrNode;
class TsMeObject;
class TsMeScope;
struct TsFwDeepCloneContextObj;
class TsFwFilesTransmittalHandler;

class TsFwEditorReactor : public TsMeEditorReactor {
public:
    TsFwEditorReactor();
    ~TsFwEditorReactor() override;

    // --- queries of clone code ---------------------------------------------
    static int dcInProgress();
    static TsDb::DeepCloneType dcContext();
    // The kind of the last clone begun, also after it ended.
    static TsDb::DeepCloneType dcLingeringContext();
    static TsDbIdMapping* dcMap();
    // The setting forms answer the stored value; a non-null argument replaces it.
    static TsDbObject* dcOwner(TsDbObject* owner = nullptr);
    static TsDbDatabase* dcToDb(TsDbDatabase* db = nullptr);
    static TsDbDatabase* dcFromDb(TsDbDatabase* db = nullptr);
    static int dcAcrossDatabases();
    static int dcPrimary();
    static int dcSetPrimary(int primary);
    // The destination's modeller objects. In a wblock, a query that finds
    // nothing stored sets the destination up first (TsFwAppl::initWBlockDb);
    // for the parameter manager only when create is set.
    static TsFwDepMgr* dcDepMgr(TsFwDepMgr* mgr = nullptr);
    static TsFwParamMgr* dcParamMgr(TsFwParamMgr* mgr, bool create);
    static TsMeScope* dcScope(TsMeScope* scope = nullptr);
    static TsFwAppl* dcAppl(TsFwAppl* appl = nullptr);
    static TsFwNamedAppl* dcNAppl(TsFwNamedAppl* nAppl = nullptr);
    // Engine objects are cloned with their owners except in a wblock.
    static int dcCanCloneTsMeObjects();

    // --- work left for the end of the clone ---------------------------------
    static void dcDeferCloneTsMeObject(const TsDbObjectId& id);
    static void dcDeferReplicatePartInst(TsFwPartInstance* target, TsFwPartInstance* source);
    static void dcDeferExternalNodes(const DbRefTsMeValArray<TsMeDGrNode>& nodes);
    static void dcXlateExternalNode(const DbRef<TsMeDGrNode>& node, const DbRef<TsMeDGrNode>& clone);
    static void addObjToXlate(const DbRef<TsMeObject>& object);
    // Records a clone to drop when the clone ends: the replacement, or the
    // source's clone when the replacement is null. The lists outlive the
    // context; each insert and each clone of another kind starts them empty.
    static void addDeepClonePair(const TsDbObjectId& source, const TsDbObjectId& replacement);
    // Parts that clones keep referring to without cloning them.
    static void addPartToMap(const TsDbObjectId& part);
    // The part's clone when the id map has one, else the part itself when it
    // is in the part map, else the null id.
    static TsDbObjectId getPartFromMap(const TsDbObjectId& part);
    // 0 without a context. With inIdMap: 1 when the part is a key of the clone's
    // id map with a non-null clone; otherwise whether it is one of the parts the
    // clones keep referring to.
    static int partInMap(const TsDbObjectId& part, bool inIdMap);

    // Opens a context of the given kind over the map directly, for code that
    // clones outside the host's clone operations; endDeepClone() drops it.
    static void beginDeepClone(TsDb::DeepCloneType type, TsDbIdMapping* idMap);
    static void endDeepClone();

    // --- notifications of the host ------------------------------------------
    void beginDeepClone(TsDbDatabase* to, TsDbIdMapping& idMap) override;
    void beginDeepCloneXlation(TsDbIdMapping& idMap, Tsrn::ErrorStatus* status) override;
    void abortDeepClone(TsDbIdMapping& idMap) override;
    void endDeepClone(TsDbIdMapping& idMap) override;
    // Gives each cloned feature of the map its source's editability.
    static void copyFeatureEditability(const TsDbIdMapping& idMap);
    // Insert and wblock bracket their clone: they make (insert) or fill
    // (wblock objects) the context and drop it at their end.
    void beginInsert(TsDbDatabase* to, const char* blockName, TsDbDatabase* from) override;
    void beginInsert(TsDbDatabase* to, const TsGeMatrix3d& xform, TsDbDatabase* from) override;
    void abortInsert(TsDbDatabase* to) override;
    // Replicates the model of every inserted part into its clone, each tool
    // body before the part that uses it, each part once.
    void otherInsert(TsDbDatabase* to, TsDbIdMapping& idMap, TsDbDatabase* from) override;
    void endInsert(TsDbDatabase* to) override;
    void beginWblockObjects(TsDbDatabase* from, TsDbIdMapping& idMap) override;
    void endWblock(TsDbDatabase* to) override;
    // Drops the tags a failed wblock left to translate (their bodies go with it).
    void abortWblock(TsDbDatabase* to) override;

    // --- the bracket around every host command -------------------------------
    // The outermost start resets the per-command state and settles the pending
    // kernel history; the kernel-file commands ("ACISIN", "ACISOUT",
    // "KVACISOUT", exactly) have the modeller's attributes stripped from every
    // body the kernel writes or reads until the outermost command ends. The
    // outermost end settles the history again, empties the part lists and
    // checks the active part and the assembly modeller's mode.
    void commandWillStart(const char* cmdStr) override;
    void commandEnded(const char* cmdStr) override;
    void commandCancelled(const char* cmdStr) override;
    void commandFailed(const char* cmdStr) override;
    void commandRejected(const char* cmdStr) override;
    // --- whole drawings --------------------------------------------------------
    // A drawing is not saved while its model is being edited: the save is
    // vetoed with a message. The assembly modeller's not-in-model-mode
    // decorator is taken off for the save and put back when it completes.
    void beginSave(TsDbDatabase* db, const char* fileName, int flag) override;
    void saveComplete(TsDbDatabase* db, const char* fileName) override;
    // A drawing written in an older format loses the modeller's named record.
    void downgradeSave(TsDbDatabase* db) override;
    // DXF output carries no dependency graph: the manager is purged first.
    void beginDxfOut(TsDbDatabase* db) override;
    void beginDwgOpen(const char* fileName) override;
    void databaseToBeDestroyed(TsDbDatabase* db) override;
    // A wblock always copies the modeller's objects through their clone code.
    void wblockNotice(TsDbDatabase* db) override;
    // Set while a save runs without the assembly decorator beginSave took off.
    static bool assemblyDecoratorRemovedForSave();

    // Commands in progress, nested ones counted.
    static int commandDepth();
    static int callbacksRegistered();

    // --- external references (TsFwEditorReactorXrefs.cpp) -----------------------
    // Reload and re-path collect the reference blocks (activity 3, while the
    // engine editor is in mode 2 or 5) and refresh them at the end (4) unless
    // the subcommand was abandoned (6); unload collects (2, a block named
    // twice is passed twice) and unloads them at the end.
    void xrefSubcommandReloadItem(TsDbDatabase* host, int activity, const TsDbObjectId& blockId) override;
    void xrefSubcommandPathItem(int activity, const TsDbObjectId& blockId, const char* newPath) override;
    void xrefSubcommandUnloadItem(TsDbDatabase* host, int activity, const TsDbObjectId& blockId) override;
    const TsDbObjectIdArray& xrefItems() const { return mXrefItems; }
    // Refreshes the bridge nodes of the given reference blocks and brings the
    // models up to date ("Update External Constraints" in section "Assembly"
    // decides whether the drawings of the references are brought along).
    static void refreshXrefs(const TsDbObjectIdArray& blocks, int flag, int mode);
    static void unloadXrefs(const TsDbObjectIdArray& blocks, int flag);
    // A drawing was opened: its model catches up with its references.
    void openComplete(TsDbDatabase* db) override;

    // The context while one exists (for the clone code of this module's own
    // classes and tests); null otherwise.
    static TsFwDeepCloneContextObj* context();

    // --- files transmittal: forwarded to the module's handler ------------------
    void beginTransmittal(ITransmittalOperation* operation) override;
    void fileAddedToTransmittal(ITransmittalFile* file, ITransmittalOperation* operation) override;
    // The handler, made with the reactor at load and gone with it at unload.
    TsFwFilesTransmittalHandler& transmittalHandler() { return *mTransmittal; }

private:
    std::unique_ptr<TsFwFilesTransmittalHandler> mTransmittal;
    void xrefCollect(int activity, const TsDbObjectId& blockId, bool unload);
    TsDbObjectIdArray mXrefItems;
    int mLastXrefActivity = 0;

    static void makeDeepCloneContextObj();
    static void deleteDeepCloneContextObj();
    static void connectExternals();
    static void settleModelState(TsDbIdMapping& idMap);
    // Drops what the clone pairs name from the id map and erases it; empties the lists.
    static void processClonePairs(TsDbIdMapping* idMap);
    static void clearClonePairs();
    static void commandGone();
};
