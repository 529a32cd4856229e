#pragma once
// One version of a design-table section: its name and one value per variable of
// the section, in the section's variable order.
#include "app/FwRxClass.h"

#include <tsme/TsMeObject.h>

#include <string>
#include <vector>

class TsFwParamVersion : public TsMeObject {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwParamVersion);
    TsFwParamVersion() = default;
    TsFwParamVersion(std::string name, std::vector<std::string> values)
        : mName(std::move(name)), mValues(std::move(values))
    {}
    ~TsFwParamVersion() override;

    const std::string& name() const { return mName; }
    const std::vector<std::string>& values() const { return mValues; }
    // The i-th value (0-based); empty past the end.
    std::string value(std::size_t i) const { return i < mValues.size() ? mValues[i] : std::string(); }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    std::string mName;
    std::vector<std::string> mValues;
};
