#pragma once
// A note of the symbol library: a multi-line text whose contents may be a formula
// ("=" followed by text and "<...>" fields the engine's formula evaluator fills),
// with an attach kind and an optional leader through given points ending in a hook.
// The stand-in keeps and files what a note is given, draws its text as a multi-line
// text does and evaluates no formula.
#include <tsdb/entities/TsDbMText.h>

#include <cstdint>
#include <vector>

class KlvxNote : public TsDbMText {
    TSRX_DECLARE_MEMBERS(KlvxNote);

    KlvxNote() = default;

    int attachKind() const { return mAttachKind; }
    Tsrn::ErrorStatus setAttachKind(int kind);
    // The leader's vertices, arrow first; none for a note without a leader.
    const std::vector<TsGePoint3d>& leaderPoints() const { return mLeader; }
    // Refused (nothing changes) for a point that is not finite or a single point.
    Tsrn::ErrorStatus setLeader(const std::vector<TsGePoint3d>& points);
    void removeLeader();
    TsGeVector3d hookVector() const { return mHook; }
    Tsrn::ErrorStatus setHookVector(const TsGeVector3d& v);
    // Scales the note's text about its location (a factor that is no positive finite number is refused).
    Tsrn::ErrorStatus scaleBy(double factor);

    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    void list() const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    std::int32_t mAttachKind = 1;
    std::vector<TsGePoint3d> mLeader;
    TsGeVector3d mHook;
};
