#pragma once
// The chamfer command's input and the chamfer dialog's record: the kind, the
// two distances and the angle as the texts the user typed (numbers or
// expressions of the part's parameters), and the part's parameter scope when
// an existing chamfer's sizes are edited.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObjectId.h>

#include <cstdint>
#include <string>

class FwChamferInput {
public:
    enum Kind : std::int32_t {
        kEqual = 1,
        kTwoDistances = 2,
        kDistanceAngle = 3
    };

    FwChamferInput() = default;
    // The copy has no scope: it belongs to no edit.
    FwChamferInput(const FwChamferInput& other);
    FwChamferInput& operator=(const FwChamferInput& other);

    Kind kind() const { return static_cast<Kind>(mKind); }
    void setKind(Kind kind) { mKind = kind; }
    const std::string& firstDistance() const { return mFirst; }
    const std::string& secondDistance() const { return mSecond; }
    const std::string& angle() const { return mAngle; }
    void setDistances(const std::string& first, const std::string& second);
    void setAngle(const std::string& angle) { mAngle = angle; }
    const TsDbObjectId& scope() const { return mScope; }
    void setScope(const TsDbObjectId& scope) { mScope = scope; }
    std::int32_t extra() const { return mExtra; }
    void setExtra(std::int32_t v) { mExtra = v; }

    // The sizes the kind uses, evaluated in the scope and checked: 0, the first
    // evaluation failure, or 5032 for a size refused (a kind it does not know too).
    Fw::Status check() const;

private:
    std::int32_t mKind = kEqual;
    std::string mFirst = "0.5";
    std::string mSecond = "0.5";
    std::string mAngle = "45";
    TsDbObjectId mScope;
    std::int32_t mExtra = 0;
};
