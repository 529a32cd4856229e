#pragma once
// Application object of a drawing: the persistent anchor of the modeller in
// it. Holds the drawing's dependency, parameter and system-variable managers,
// the active part instance, the creation and save stamps and the application
// reactors to notify; reached through the named record "FW_APPL"
// (TsFwNamedAppl) and cached per database by TsFwDbInfo. Also holds the
// module's process-wide resource library and its strings.
#include "FwRxClass.h"
#include "TsFwApplVersionInfo.h"
#include "TsFwVersion.h"
#include "depmgr/FwStatus.h"
#include "part/TsFwPartInstance.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>
#include <win/WinTypes.h>

#include <initializer_list>
#include <string>
#include <vector>

class BODY;
class TsDbDatabase;
class TsDbIdMapping;
class TsFwDepMgr;
class TsFwParamMgr;
class TsFwPart;
class TsImAppReactor;
class TsImInternalApi;
class TsImSysVarManager;
class TsMeDoc;

class TsFwAppl : public TsMeObject {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwAppl);

    TsFwAppl();
    ~TsFwAppl() override;

    // --- making and repairing ---------------------------------------------
    // A new application object with new managers and fresh stamps, added
    // through the context (the current working database without one). Closed;
    // a null reference when the database refuses it.
    static DbRef<TsFwAppl> make(TsMeDatabaseContext* context);
    // Whole managers a new object takes over from a damaged one in place of
    // making its own.
    struct KeptManagers {
        TsDbObjectId depMgr;
        TsDbObjectId paramMgr;
    };
    static DbRef<TsFwAppl> make(TsMeDatabaseContext* context, const KeptManagers& kept);
    // The managers of this incomplete object (open for write) that are whole,
    // let go so that they outlive its erase.
    KeptManagers releaseWholeManagers();
    // The drawing's managers that no whole application object holds, where it
    // has exactly one of a kind: those of an object left out of a damaged drawing.
    static KeptManagers orphanManagers(TsDbDatabase* db);
    // The dependency nodes of the drawing whose manager is not `mgrId` and is
    // gone (left out of a damaged drawing) join that manager; their number.
    static int adoptOrphanNodes(TsDbDatabase* db, const TsDbObjectId& mgrId);
    // First set-up of a document's new application object; answers 0.
    int init(TsMeDatabaseContext* context);
    // Both creation and save stamps: now in UTC, this release.
    void resetStamps();
    // All three managers are set and there (not left out of a damaged drawing).
    bool isComplete() const;
    // Erases the object (open for write) and answers the erase status.
    Tsrn::ErrorStatus downGrade();

    // A wblock's destination gets its application object: the one it has when
    // complete and the source's named objects are not cloned, else a new one;
    // the source's application object, managers and named record are mapped
    // to the destination's in the id map. Always 0.
    static int initWBlockDb(TsDbDatabase* source, TsDbDatabase* destination, TsDbIdMapping& idMap);
    // Brings the model of a wblock's destination up to date.
    Fw::Status initWBlock(TsDbDatabase* source, TsDbDatabase* destination, TsDbIdMapping& idMap);
    // After the drawing was read: chooses an active part when the recorded one
    // is not valid (not while a paper-space layout is current), watches it,
    // brings a model left behind up to date and repairs models saved while
    // they were being changed.
    void postRestore() override;
    // Before the drawing is audited: drops the part tree of releases that
    // kept one, and audits this object when it is the current drawing's.
    void preAudit() override;
    // A second application object of the drawing is an error; fixing it moves
    // its parts into the graph of the one the drawing keeps (`keptAppl`) and
    // erases it.
    void audit(TsDbAuditInfo* info) override;
    // The application object a drawing keeps: the one its record leads to when
    // that one is whole, else the first whole one (null when none is).
    static TsDbObjectId keptAppl(TsDbDatabase* db);
    // The parts of the drawing, with their features and body ids, join the
    // manager's graph: every part, or with `from` only those whose nodes belong
    // to that manager. The number of parts that joined.
    static int adoptParts(TsDbDatabase* db, const TsDbObjectId& mgrId, const TsDbObjectId& from = TsDbObjectId());

    // Gives the destination entity the source's extended data and moves the
    // entries of the source's extension dictionary into the destination's
    // (the source keeps an empty dictionary). 0, or 5000 when something could
    // not be given; an entry the destination refuses stays in the source.
    static int copyObjectData(TsDbObject* source, const TsDbObjectId& destination);

    // --- members ---------------------------------------------------------------
    const DbRef<TsFwDepMgr>& depMgr() const { return mDepMgr; }
    const DbRef<TsFwParamMgr>& paramMgr() const { return mParamMgr; }
    const DbRef<TsImSysVarManager>& sysVarMgr() const { return mSysVarMgr; }
    const TsFwApplVersionInfo& version() const { return mVersion; }
    const TsFwPartInstance& activePartInst() const { return mActivePartInst; }
    const DbRef<TsFwPart>& activePart() const { return mActivePartInst.part(); }
    const DbRefTsMeValSet<TsFwPart>& transformedParts() const { return mTransformedParts; }
    const std::vector<TsImAppReactor*>& appReactors() const { return mAppReactors; }
    // Adds a reactor to notify (once) / takes it away: engine statuses (not owned).
    int attachAppReactor(TsImAppReactor* reactor);
    int removeAppReactor(TsImAppReactor* reactor);
    int showExWarning() const { return mShowExWarning; }
    void setShowExWarning(int value);
    // Transient: every external reference is to be refreshed (never filed).
    bool refreshAllXrefs() const { return mRefreshAllXrefs; }
    void setRefreshAllXrefs(bool value) { mRefreshAllXrefs = value; }

    // --- external references (TsFwApplXref.cpp) ---------------------------------
    // Refreshes the external-reference blocks among `blocks` that need it (all of
    // them once after an older reference drawing was read); the number of
    // blocks the dependency manager took. 0 without the assembly service.
    int refreshXrefs(const TsDbObjectIdArray& blocks, int flag);
    // The external-reference blocks nested in the references of db, each after
    // the reference that brings it (db's own drawing not listed).
    static TsDbObjectIdArray nestedXrefBlocks(TsDbDatabase* db);
    // Edits a reference drawing of this drawing in place: this drawing's
    // model takes no changes meanwhile (state XrefEdit). 1000 when the model
    // refuses; else the engine's answer to starting the edit.
    int startXrefEdit(TsDbDatabase* xref, bool unused);
    // Ends the edit, keeping (save) or dropping the changes; a reference that
    // changed is refreshed so this drawing's model follows it. 1000 without
    // an edit; a failed engine end is shown (4522) and changes nothing.
    int endXrefEdit(bool save);
    // Brings a model whose external parts are out of date up to date: the
    // decorator goes and, for a drawing other than the current document's
    // (with updateExternal), the model is updated and the drawing marked.
    static void bringModelUpToDate(TsDbDatabase* db, int updateFlag, int updateExternal);

    // --- transactions ------------------------------------------------------------
    // The end and the abort of the document's outermost transaction; the
    // active-instance checks they run come with the transaction-end handling.
    void onOutermostTransactionEnding(const TsMeDoc& doc);
    void onOutermostTransactionAborted();

    // --- active part and part creation (TsFwApplPart.cpp) ------------------------
    // Makes the instance active (an invisible one only with allowInvisible);
    // an invalid instance, or a refused close of the current in-place edit,
    // changes nothing.
    void setActivePart(const TsFwPartInstance& instance, int allowInvisible);
    // Makes a part placed directly in model space active; a null reference
    // leaves no part active (and says so to the reactors).
    void setActivePart(const DbRef<TsFwPart>& part);
    void clearActivePart();
    // The active part opens and lies in its document's working database.
    bool mutableActivePart() const;
    // The part is going away: forget it as the active part, quietly.
    void partIsBeingErased(const DbRef<TsFwPart>& part);
    // A new part from a kernel body (taken) or from nothing, or from a host 3D
    // solid; componentize hands it to the assembly service (and activates it when
    // asked). Fw statuses: 0, 5000 without or refused by the assembly service,
    // or the status of the model update.
    Fw::Status makeNewPart(DbRef<TsFwPart>& part, TsMeDatabaseContext* context, int activate, int noCentring,
                           BODY* body, int componentize);
    Fw::Status makeNewPart(DbRef<TsFwPart>& part, TsMeDatabaseContext* context, const TsDbObjectId& solid,
                           int activate, int noCentring, int componentize);
    // A new empty active part; 5033 while a part is active.
    Fw::Status makeDefaultPart(DbRef<TsFwPart>& part, int noCentring);

    // --- application notifications (TsFwApplNotify.cpp) --------------------------
    // The reactors told of a database's events: those of its document's host
    // application object, else those of its own.
    static std::vector<TsImAppReactor*> notify_begin(TsDbDatabase* db);
    void onErasePart(const TsDbObjectId& part) const;
    void onFeatureAdded(const TsDbObjectId& part, const TsDbObjectId& feature) const;
    void onFeatureRemoved(const TsDbObjectId& part, const TsDbObjectId& feature) const;
    void onFeatureModified(const TsDbObjectId& part, const TsDbObjectId& feature) const;
    void onFeatureSetVersioned(const TsDbObjectId& part, const TsDbObjectId& feature) const;
    void onFeatureSetSuppressed(const TsDbObjectId& part, const TsDbObjectId& feature) const;
    void onFeatureClearVersioned(const TsDbObjectId& part, const TsDbObjectId& feature) const;
    void onFeatureClearSuppressed(const TsDbObjectId& part, const TsDbObjectId& feature) const;
    void onNewPart(const TsDbObjectId& part) const;
    void onPartSelected(const TsDbObjectId& part) const;
    void onPartHistoryModified(const TsFwPartInstance& instance) const;
    void onUpdatePart(TsDbDatabase* db, const TsDbObjectId& part) const;
    void onActivatePart(const TsDbObjectId& part) const;
    void onStackedToolBodyAdded(const std::vector<TsDbObjectId>& ids) const;
    void onStackedToolBodyRemoved(const std::vector<TsDbObjectId>& ids) const;
    void onStateChangeStableToEdited() const;
    void onStateChangeEditedToStable() const;
    // Parts transformed by the running "KVMIRROR" or "SCALE" command.
    void addTransformedPart(const DbRef<TsFwPart>& part);
    int wasPartTransformed(const DbRef<TsFwPart>& part) const;
    void clearTransformedParts();

    // --- commands ----------------------------------------------------------------
    // 0 when the allowed-command manager lets the command (the current one
    // without a name) run, 5050 when the model state refuses it.
    int beginCommand(const char* cmdName);
    // The end of a command that ran to its end or was cancelled. Nothing is
    // left to settle: the host closes the command's transaction, which keeps
    // what the command did.
    void endCommand();
    // Aborts the current transaction of the current document's drawing.
    void abortCommand();
    // Why a command may not run in the model state for commands.
    static void getNotAllowedInCurrentStateString(const char* cmdName, std::string& text, int modelStateForCommands);
    static void echoNotAllowedInCurrentState(const char* cmdName, int modelStateForCommands);
    // The same for the model state for commands of a dependency manager.
    static void getNotAllowedInCurrentStateString(const char* cmdName, std::string& text,
                                                  const DbRef<TsFwDepMgr>& depMgr);

    // --- lookups by database (null: the current document's working database) ---
    static DbRef<TsFwAppl> getAppl(TsDbDatabase* db);
    static DbRef<TsFwDepMgr> getDepMgr(TsDbDatabase* db);
    static DbRef<TsFwParamMgr> getParamMgr(TsDbDatabase* db);
    static TsFwVersion getDatabaseVersion(TsDbDatabase* db);
    static TsFwVersion getImageVersion();
    static TsImInternalApi* assembliesApi();
    static const char* getDclFileName() { return "fw.dcl"; }

    // --- resource library (process-wide) -------------------------------------
    // Loads "fwRes.dll" (freeing a library already held first); true when a
    // handle was obtained.
    static bool loadResource();
    static void freeResource();
    static HINSTANCE resourceHandle();
    // Text of a string of the resource library; the shared empty text when the
    // library has none. Valid for the process.
    static const std::string& getMessage(unsigned id);
    // The message with its %d and %s placeholders replaced by the values, in order;
    // the text is not handed to a formatter, so a damaged resource string cannot make
    // it read past the values.
    static std::string fillMessage(const std::string& text, std::initializer_list<std::string> values);

    // Layer and linetype names the display subsystems use.
    static constexpr const char* TsFwSuppressedLayerName = "KV_SUPPR";
    static constexpr const char* TsFwDatDisplayLayerName = "KV_WORK";
    static constexpr const char* TsFwDatumAxisLineType = "CENTER";

    // --- filing --------------------------------------------------------------
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // Erasing the application object erases its dependency and parameter
    // managers (not the system-variable manager, which other code shares).
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    // The system-variable manager of a wblock's new application object.
    static TsDbObjectId wblockSysVarMgr(TsDbDatabase* destination);
    Fw::Status makePart(DbRef<TsFwPart>& part, TsMeDatabaseContext* context, const TsDbObjectId& solid, BODY* body,
                        int activate, int noCentring, int componentize);
    // Closes the in-place edit of the active part; false when it refuses.
    bool endInPlaceEdit();
    // Refreshes the references nested in db's references and says how many.
    void refreshNestedXrefs(TsDbDatabase* db, bool isWorking);
    // Sketch activation of the part for the transform, and the monitor on the path.
    void attachMonitor(bool attach);
    // The active part's sketches go back to the part's owner under the matrix
    // (for a nested instance first without showing), then every instance of
    // the part is redrawn.
    static void deactivateSketches(const TsFwPartInstance& instance, const TsGeMatrix3d& m);

    DbRefTsMeValSet<TsFwPart> mTransformedParts;
    DbRef<TsFwDepMgr> mDepMgr;
    DbRef<TsFwParamMgr> mParamMgr;
    TsFwPartInstance mActivePartInst;
    DbRef<TsImSysVarManager> mSysVarMgr;
    TsFwApplVersionInfo mVersion;
    std::vector<TsImAppReactor*> mAppReactors;
    int mShowExWarning = 0;
    bool mRefreshAllXrefs = false;
};
