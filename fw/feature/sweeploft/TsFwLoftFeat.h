#pragma once
// The loft feature: a trimmed volume whose computation object is a loft
// (TsFwGenericLoft). It adds the kernel loft version stamp the loft was made
// with and the loft's own questions: its input and its driving parameters.
#include "feature/volume/TsFwVolFeatWithTrim.h"

#include <cstdint>

class TsFwGenericLoft;
class TsFwLoftFeatTraits;

class TsFwLoftFeat : public TsFwVolFeatWithTrim {
    FW_DECLARE_DATABASE_MEMBERS(TsFwLoftFeat);

    // The skinning this build computes with.
    static constexpr std::int32_t kCurrentLoftVersion = 1;

    TsFwLoftFeat() = default;
    explicit TsFwLoftFeat(const DbRef__TsFwPart& part) : TsFwVolFeatWithTrim(part) {}

    // A loft of the traits in their part; the traits' checks refuse (5032) before
    // anything is made; on failure nothing stays.
    static Fw::Status make(const TsFwLoftFeatTraits& traits, DbRef<TsFwLoftFeat>& out);

    TsFwGenericLoft* loft() const;
    std::int32_t loftVersion() const { return mLoftVersion; }
    // Makes the node an input of the loft.
    static Fw::Status connect(DbRef<TsFwLoftFeat>& feature, DbRef<TsFwDepNode>& node);
    // Disconnects the node from the loft and erases it: the disconnect's status, else the erase's.
    static Fw::Status disconnectAndErase(DbRef<TsFwLoftFeat>& feature, DbRef<TsMeDGrNode>& node);
    // The parameter driving the start (1) or end (0) weight or angle.
    Fw::Status getWeight(DbRef<TsFwParam>& param, int isStart) const;
    Fw::Status getAngle(DbRef<TsFwParam>& param, int isStart) const;

    // A loop's edge id that found no edge leaves the loft, which computes on
    // with the loop as it stands now.
    bool removeSoftDependency(TsFwDepNode* node) override;
    // Erased (not by undo): the loft's loop names go with it.
    Tsrn::ErrorStatus subErase(bool erasing) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    std::int32_t mLoftVersion = kCurrentLoftVersion;
};
