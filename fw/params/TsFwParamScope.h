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
    // Brings the source scope's parameters into this scope (a drawing taking
    // parts from another): merged[i] is the parameter of this scope standing
    // for source[i]. A name this scope holds already is shared when both are
    // user parameters, else the source's gets a fresh g-name. A scope is
    // merged once between beginMerge calls; later calls only map. 0, or 1023
    // when making a parameter fails (merged then holds fewer entries).
    int mergeScope(const DbRef<TsFwParamScope>& source, std::vector<TsDbObjectId>& sourceParams,
                   std::vector<TsDbObjectId>& merged, TsFwParamDbContext* context, const std::string& prefix);
    void beginMerge() { mMergedScopes.clear(); }
    void setScaleFlag(int on);
    // Scales the values of the parameters that take part in scaling.
    Tsrn::ErrorStatus scale(double factor);
    int doAudit(TsMeAuditReport& report, bool fix) override;
    // A local scope of a drawing that kept no part reference finds its part.
    void postRestore() override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    // Position of each key in the arrays, made on the first lookup after a change.
    const std::unordered_map<std::string, std::size_t>& index() const;
    void changed() { mIndexValid = false; }

    DbRef<TsFwPart> mPart;
    std::vector<std::string> mParamNames;
    std::vector<TsDbObjectId> mParamRefs;
    int mDCounter = 0;
    int mCCounter = 0;
    mutable std::unordered_map<std::string, std::size_t> mIndex;
    mutable bool mIndexValid = false;
    // Scopes merged since the last beginMerge (not filed).
    std::vector<TsDbObjectId> mMergedScopes;
};
