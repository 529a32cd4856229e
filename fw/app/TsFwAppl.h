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
#include "part/TsFwPartInstance.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>
#include <win/WinTypes.h>

#include <string>
#include <vector>

class TsDbDatabase;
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
    // First set-up of a document's new application object; answers 0.
    int init(TsMeDatabaseContext* context);
    // Both creation and save stamps: now in UTC, this release.
    void resetStamps();
    // All three managers are set.
    bool isComplete() const;
    // Erases the object (open for write) and answers the erase status.
    Tsrn::ErrorStatus downGrade();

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

    // --- transactions ------------------------------------------------------------
    // The end and the abort of the document's outermost transaction; the
    // active-instance checks they run come with the transaction-end handling.
    void onOutermostTransactionEnding(const TsMeDoc& doc);
    void onOutermostTransactionAborted();

    // --- commands ----------------------------------------------------------------
    // 0 when the allowed-command manager lets the command (the current one
    // without a name) run, 5050 when the model state refuses it.
    int beginCommand(const char* cmdName);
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
