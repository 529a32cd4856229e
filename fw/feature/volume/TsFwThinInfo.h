#pragma once
// What makes a volume feature thin: a band of constant thickness along the
// profile's curves, to one side, to both sides or centred on them. The
// thicknesses are part parameters once the feature exists; until then (on
// traits) they are texts. Made only through the two factories.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DbRef.h>

#include <cstdint>
#include <string>

class DGrNodeResolveDb;
class TsFwFeature;
class TsFwParam;
class TsFwVersion;
class TsFwVolWithTrimTraits;

class TsFwThinInfo {
public:
    enum ThinType : int { kNone = 0, kOneSide = 1, kTwoSides = 2, kMidplane = 3 };
    static constexpr std::uint8_t kReversed = 0x02;
    static constexpr std::uint8_t kExtend = 0x04;

    TsFwThinInfo(const TsFwThinInfo&) = default;
    TsFwThinInfo& operator=(const TsFwThinInfo& other);
    ~TsFwThinInfo() = default;

    static Fw::Status make(ThinType type, TsFwThinInfo*& out);
    static Fw::Status make(const TsFwThinInfo& source, TsFwThinInfo*& out);

    bool isReversed() const { return (mFlags & kReversed) != 0; }
    void setToReverse(bool on);
    bool isExtendOn() const { return (mFlags & kExtend) != 0; }
    void setToExtend(bool on);
    ThinType getThinType() const { return mType; }
    void setThinType(ThinType type) { mType = type; }

    void setThickness(const std::string& text, bool first);
    // The parameter's expression once there is one, else the text; 5000 for the
    // second thickness of a thin info that is not two-sided.
    Fw::Status getThickness(std::string& text, bool first) const;
    void getThickness(DbRef<TsFwParam>& param, bool first) const;

    // Gives the traits a text-only copy of this thin info.
    Fw::Status getTraits(TsFwVolWithTrimTraits& traits, bool) const;
    // Brings this (persistent) thin info to the values of `edited`, creating,
    // updating or erasing the thickness parameters of `feature`.
    Fw::Status apply(DbRef<TsFwFeature>& feature, const TsFwThinInfo& edited, bool creating, bool& changed);
    // Makes `param` hold `expression`: a new parameter of the feature's part, or
    // a new expression when the value or the text differs.
    Fw::Status setParam(DbRef<TsFwFeature>& feature, const std::string& expression, DbRef<TsFwParam>& param,
                        bool& changed, bool first);
    Fw::Status replicateNode(DGrNodeResolveDb* resolveDb, const TsFwThinInfo* source, int flag);

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;

private:
    TsFwThinInfo() = default;
    // Disconnects and erases the second parameter of the feature; 5000 for a
    // feature of a class that keeps none.
    Fw::Status removeSecondParam(DbRef<TsFwFeature>& feature);

    std::uint8_t mFlags = 0;
    ThinType mType = kNone;
    DbRef<TsFwParam> mFirst;
    DbRef<TsFwParam> mSecond;
    std::string mFirstText = "0.0";
    std::string mSecondText = "0.0";
};
