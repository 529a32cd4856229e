#pragma once
// A scope of parameter names: the drawing's global scope (no part) or a part's
// local scope. Holds the names and their parameters side by side and the
// counters of generated names.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>

#include <string>
#include <unordered_map>
#include <vector>

class TsFwDepMgr;
class TsFwParam;
class TsFwParamDbContext;
class TsFwPart;

class TsFwParamScope : public TsMeObject {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwParamScope);

    TsFwParamScope() = default;
    explicit TsFwParamScope(const DbRef<TsFwPart>& part) : mPart(part) {}
    ~TsFwParamScope() override;

    const DbRef<TsFwPart>& part() const { return mPart; }
    bool isScopeEmpty() const { return mParamNames.empty(); }
    int getDCounter() const { return mDCounter; }
    int getCCounter() const { return mCCounter; }
    // The counters only grow; a part's replica takes its source's (records undo).
    void setDCounter(int n);
    void setCCounter(int n);

    // The key a name is stored and compared under: single-byte letters lower-cased.
    static std::string key(const std::string& name);
    // The parameter of that name in this scope only (letter case ignored), or null.
    DbRef<TsFwParam> lookup(const std::string& name) const;
    // 0, or 5003 when the scope holds the name already.
    Fw::Status add(const DbRef<TsFwParam>& param, const std::string& name);
    // 0, or 5006 when the scope does not hold the name.
    Fw::Status remove(const DbRef<TsFwParam>& param, const std::string& name);
    // Gives the entry a new name in its place: 5006 when the scope does not hold
    // the old one, 5003 when the new one belongs to another parameter.
    Fw::Status rename(const DbRef<TsFwParam>& param, const std::string& from, const std::string& to);
    // The next generated dimension name (d0, d1, ...) and array name (c0, ...);
    // the counters advance whether or not the name is in use.
    std::string getNextName();
    std::string getNextArrayName();
    // The next g-name not in use (advances the d-counter per try).
    std::string getNextGlobalName();
    // Appends the scope's parameters; ordered: every parameter after those it
    // depends on; userOnly: only user-defined ones.
    int listParams(std::vector<TsDbObjectId>& out, int ordered, int userOnly) const;
    // Forgets which scopes were merged: the next merge of each copies again.
    void beginMerge() { mMergedScopes.clear(); }
    // Brings the source scope's parameters into this one: `merged`[i] stands for
    // `source`[i]. A name this scope lacks is made with the source's text; a
    // generated one it has gets a fresh g-name; a user name both have is shared.
    // A scope merged since the last beginMerge is only mapped. 1023 when a
    // parameter cannot be made (those made so far stay).
    Fw::Status mergeScope(const DbRef<TsFwParamScope>& source, std::vector<TsDbObjectId>& sourceList,
                          std::vector<TsDbObjectId>& merged, TsFwParamDbContext* context, const std::string& prefix);
    // The ids of this scope's parameters that stand for `ids` of the source
    // scope, merging it first within the deep clone in progress.
    Fw::Status getMergedParams(const TsDbObjectId& source, const std::vector<TsDbObjectId>& ids,
                               std::vector<TsDbObjectId>& out, const std::string& prefix, bool force);
    void setScaleFlag(int on);
    // Scales the values of the parameters that take part in scaling.
    Tsrn::ErrorStatus scale(double factor);
    int doAudit(TsMeAuditReport& report, bool fix) override;
    // A local scope of a drawing that kept no part reference finds its part.
    void postRestore() override;


    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // Erasing the scope erases what its parameters drive.
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    bool heldByAPart(TsFwDepMgr& depMgr) const;
    // Position of each key in the arrays, made on the first lookup after a change.
    const std::unordered_map<std::string, std::size_t>& index() const;
    void changed() { mIndexValid = false; }

    DbRef<TsFwPart> mPart;
    std::vector<std::string> mParamNames;
    std::vector<TsDbObjectId> mParamRefs;
    int mDCounter = 0;
    int mCCounter = 0;
    std::vector<TsDbObjectId> mMergedScopes; // since the last beginMerge; never filed
    mutable std::unordered_map<std::string, std::size_t> mIndex;
    mutable bool mIndexValid = false;
};
