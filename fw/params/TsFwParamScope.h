#pragma once
// A scope of parameter names: the drawing's global scope (no part) or a part's
// local scope. Holds the names and their parameters side by side and the
// counters of generated names.
#include "app/FwRxClass.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>

#include <string>
#include <vector>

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

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    DbRef<TsFwPart> mPart;
    std::vector<std::string> mParamNames;
    std::vector<TsDbObjectId> mParamRefs;
    int mDCounter = 0;
    int mCCounter = 0;
};
