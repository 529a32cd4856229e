#pragma once
// The computation object of a rib: a wall of constant thickness grown from an
// open profile over the region between the profile and the part, on the
// profile's material side, and joined to the part. The tool body is a slab over
// the whole region the open profile cuts from a box around the part; the
// selective boolean cuts it down to the cells between the profile's ribbon and
// the part walls, so the rib never leaks out of a side the profile leaves open.
#include "feature/volume/TsFwGenericTrimVol.h"

#include <tsge/TsGeVector3d.h>

class TsFwRibTraits;

class TsFwRib : public TsFwGenericTrimVol {
    FW_DECLARE_DATABASE_MEMBERS(TsFwRib);

    explicit TsFwRib(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>());

    // 5032 for traits of another class.
    Fw::Status getTraits(TsFwVolWithTrimTraits& traits, int partial) const override;
    Fw::Status apply(const TsFwVolWithTrimTraits& traits, int initial) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    int getTrimType() const override { return 7; }
    Fw::Status applyToolBody(TsFwVolTrimComputeData& data) override;
    Fw::Status edit(TsFwFeatureId& id) override;
    int getVolumeFeatureType() const override { return 4; }
    unsigned long maskBit() const override { return 0x800000; }
    const char* uiName() const override;
    unsigned long customFilter() const override;
    TsMeDBString userName() const override;
    Fw::Status makeToolBody(TsFwVolTrimComputeData& data) override;
    Fw::Status testToolBody(TsFwVolTrimComputeData&) override { return Fw::eOk; }
    Fw::Status trimToolBody(TsFwVolTrimComputeData&) override { return Fw::eOk; }
    Fw::Status setEditability(int flags) override { return setSpecificEditability(flags & 0x1f); }
    Fw::Status prepareForExtFaceTerminations(TsFwVolTrimComputeData&) override { return Fw::eOk; }

    // The slab: the region on the material side of the open profile (of the
    // two into which the profile divides a box around the part) swept by the
    // thickness, one way, both ways or split about the sketch plane; its faces
    // along the profile marked 1 and the box walls 2 for the cell selection.
    static Fw::Status makeToolBodyFromTraits(TsFwRibTraits& traits, TsFwVolTrimComputeData& data);

    bool isFlipOn() const { return (flags() & kRibFlip) != 0; }
    void setFlipOn() { setFlags(flags() | kRibFlip); }
    void setFlipOff() { setFlags(flags() & ~kRibFlip); }
    const TsGeVector3d& getCachedDir() const { return mCachedDir; }
    void setCachedDir(const TsGeVector3d& dir) { mCachedDir = dir; }

protected:
    // The two-sided ribbon of the rib's width standing on the profile's wire.
    Fw::Status constructSheetWithOpenProfile(TsFwVolTrimComputeData& data, BODY*& sheet);

private:
    TsDbObjectId partId() const;

    TsGeVector3d mCachedDir{0, 0, 0};
};
