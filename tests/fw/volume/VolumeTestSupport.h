#pragma once
// A test computation object that sweeps a rectangle (tagged 1 to 4 like a
// profile's segments) along z by a depth, its traits, and a part on the
// 40 x 40 x 10 plate (centred at the origin) to build trimmed volumes on.
#include "PartTestSupport.h"
#include "ProfileTestSupport.h"

#include "feature/volume/TsFwGenericTrimVol.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolWithTrimTraits.h"

#include <set>
#include <string>

struct FwTestRect {
    double x0 = -5, y0 = -5, x1 = 5, y1 = 5, z = 5, depth = 10;
};

class FwTestSweepTraits : public TsFwVolWithTrimTraits {
    TSRX_DECLARE_MEMBERS(FwTestSweepTraits);

public:
    FwTestSweepTraits() { setVolumeFeatureType(kExtrusion); }
    FwTestSweepTraits(const DbRef__TsFwPart& part) : TsFwVolWithTrimTraits(part, 0) { setVolumeFeatureType(kExtrusion); }
    using TsFwVolWithTrimTraits::makeCopy;
    Fw::Status makeCopy(TsFwVolWithTrimTraits*& copy) const override;
    Fw::Status makeCopy(TsFwVolWithTrimTraits& target) const override;
    // The rectangle swept by its depth, its caps as start and end.
    Fw::Status makeToolBody(TsFwVolTrimComputeData& data) override;
    FwTestRect rect;
};

class FwTestSweptVolume : public TsFwGenericTrimVol {
    TSRX_DECLARE_MEMBERS(FwTestSweptVolume);

public:
    FwTestSweptVolume() = default;
    int getVolumeFeatureType() const override { return TsFwVolWithTrimTraits::kExtrusion; }
    int getTrimType() const override { return trim; }
    unsigned long maskBit() const override { return 0; }
    const char* uiName() const override { return "Sweep"; }
    unsigned long customFilter() const override { return 0; }
    TsMeDBString userName() const override { return "Swept volume"; }
    Fw::Status apply(const TsFwVolWithTrimTraits& traits, int isNew) override;
    Fw::Status getTraits(TsFwVolWithTrimTraits& traits, int flag) const override;
    Fw::Status makeToolBody(TsFwVolTrimComputeData& data) override;
    Fw::Status testToolBody(TsFwVolTrimComputeData&) override { return Fw::eOk; }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Fw::Status replicateNode(DGrNodeResolveDb* resolveDb, const TsFwGenericTrimVol& source, int flag) override;

    FwTestRect rect;
    int trim = 0; // the traits' termination, taken at apply
};

// Serves extrusions of every termination with the test object while it lives.
struct FwTestComputationClass {
    FwTestComputationClass();
    ~FwTestComputationClass();
};

struct VolumeFixture : PartFixture {
    FwTestComputationClass serving;
    TsDbObjectId profile;

    VolumeFixture();
    // A new swept volume on the rectangle; the status of making it.
    Fw::Status make(const FwTestRect& rect, int operation, TsDbObjectId& out);
    Fw::Status update();
    // The feature's traits changed by fn, applied as an edit, and the model updated.
    template <class Fn>
    Fw::Status edit(const TsDbObjectId& feature, Fn fn)
    {
        FwTestSweepTraits traits{DbRef__TsFwPart(part)};
        Fw::Status st = with<TsFwVolFeatWithTrim>(feature, [&](TsFwVolFeatWithTrim* f) { return f->getTraits(traits, 0); });
        if (st != Fw::eOk)
            return st;
        fn(traits);
        st = with<TsFwVolFeatWithTrim>(feature, [&](TsFwVolFeatWithTrim* f) { return f->apply(traits, 0); });
        if (st != Fw::eOk)
            return st;
        withMgr([&](TsFwDepMgr* m) { m->dirtyDepNode(DbRef__TsFwDepNode(feature)); });
        return update();
    }
    BODY* body() const;
};

// A part with a sketch plane at z = 5 (the plate's top face) for real profiles.
struct ProfileVolumeFixture : ProfileFixture {
    FwTestComputationClass serving;
    ProfileVolumeFixture();
    Fw::Status make(const TsDbObjectId& profile, double depth, int operation, TsDbObjectId& out);
    Fw::Status update();
    BODY* body() const;
};

double volumeOf(BODY* b);
int faceCount(BODY* b);
// The surface ids the feature's tags give the body's faces.
std::multiset<long> surfaceIdsOf(BODY* body, const TsDbObjectId& feature);
