/*
 * Holds the parameters of a rib and derives geometry from them: the direction in which the wall
 * grows, the side its material lies on, and a preview wire. The direction comes from the open
 * profile's sketch plane and the reversed state of the thin info, and the preview moves the
 * profile's wire along it by the thicknesses. The material side also depends on the flip bit in
 * mFlags and on the chord kept in mCachedDir. getMaterialSideDirection may write both of these, so
 * it is not const, unlike the other two geometric queries.
 */
#include "feature/extrude/TsFwRibTraits.h"

#include "feature/extrude/FwRibKernel.h"

#include "depid/FwArrayInstance.h"
#include "feature/FwPartRead.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/FwProfileKernel.h"
#include "profile/KlvxOpenProfile.h"

#include <gkr/api.h>

#include <new>

FW_DEFINE_CONSTRUCTIBLE(TsFwRibTraits, TsFwVolWithTrimTraits)

TsFwRibTraits::TsFwRibTraits() = default;

TsFwRibTraits::TsFwRibTraits(const DbRef__TsFwPart& part, int mode) : TsFwVolWithTrimTraits(part, mode)
{
    TsFwThinInfo* thin = nullptr;
    if (TsFwThinInfo::make(TsFwThinInfo::kNone, thin) == Fw::eOk)
        setThinInfo(thin);
    setVolumeFeatureType(kRib);
}

// The recorded chord in mCachedDir survives, so the next getMaterialSideDirection still compares
// the profile with it.
void TsFwRibTraits::setToDefault() { mFlags = 0; }

Fw::Status TsFwRibTraits::makeCopy(TsFwVolWithTrimTraits*& copy) const
{
    auto* t = new (std::nothrow) TsFwRibTraits;
    // Assigned before the null test, so the caller sees null after a failed allocation and holds
    // the new object even when the nested copy returns an error.
    copy = t;
    if (t == nullptr)
        return Fw::Status(6);
    return makeCopy(*t);
}

Fw::Status TsFwRibTraits::makeCopy(TsFwVolWithTrimTraits& target) const
{
    if (Fw::Status st = TsFwVolWithTrimTraits::makeCopy(target); st != Fw::eOk)
        return st;
    // A target of another traits class receives the base part only, and the call still succeeds.
    if (auto* t = dynamic_cast<TsFwRibTraits*>(&target)) {
        t->mFlags = mFlags;
        t->mCachedDir = mCachedDir;
    }
    return Fw::eOk;
}

void TsFwRibTraits::getMinMaxThicknessValues(double& min, double& max)
{
    min = 0.0001;
    max = 1000000.0;
}

void TsFwRibTraits::getDefaultsForRib(std::string& thickness, TsFwThinInfo::ThinType& type, bool& reverse, bool& flip)
{
    thickness = "0.1";
    type = TsFwThinInfo::kOneSide;
    reverse = false;
    flip = false;
}

Fw::Status TsFwRibTraits::getExtrusionDirection(unit_vector& dir) const
{
    if (profile().isNull())
        return Fw::eOk;
    DbRef<KlvxOpenProfile> opened;
    KlvxOpenProfile* p = KlvxOpenProfile::openForRead(profile(), opened);
    if (p == nullptr)
        return Fw::eGenericError;
    DbRef<TsFwDatumOrientedPlane> plane(p->sketchPlane(), TsDb::kForRead);
    if (!plane.isOpen())
        return Fw::eGenericError;
    dir = unit_vector(0, 0, 1) * FwDepId::kernelTransf(plane->getTransform());
    TsFwThinInfo* thin = nullptr;
    if (getThinInfo(thin) == Fw::eOk && thin != nullptr && thin->isReversed())
        dir = -dir;
    return Fw::eOk;
}

Fw::Status TsFwRibTraits::getMaterialSideDirection(position& point, unit_vector& side)
{
    DbRef<KlvxOpenProfile> opened;
    KlvxOpenProfile* p = profile().isNull() ? nullptr : KlvxOpenProfile::openForRead(profile(), opened);
    if (p == nullptr)
        return Fw::eGenericError;
    DbRef<TsFwDatumOrientedPlane> plane(p->sketchPlane(), TsDb::kForRead);
    if (!plane.isOpen())
        return Fw::eGenericError;
    const unit_vector normal = unit_vector(0, 0, 1) * FwDepId::kernelTransf(plane->getTransform());
    BODY* wire = nullptr;
    if (Fw::Status st = p->getWire(wire, 1, nullptr, -1); st != Fw::eOk)
        return st;
    // Without a wire the call succeeds but leaves point, side and the recorded chord untouched.
    if (wire == nullptr)
        return Fw::eOk;
    COEDGE *first = nullptr, *last = nullptr;
    FwRib::findOpenWireEnds(FwProfile::firstWire(wire), first, last);
    if (first == nullptr || last == nullptr) {
        api_del_entity(wire);
        return Fw::eGenericError;
    }
    // The product is a cross product: a start tangent of (1,0,0) and a normal of (0,0,1) give
    // (0,-1,0), and the flip turns that into (0,1,0).
    side = normalise(coedge_start_dir(first) * normal);
    if (isFlipOn())
        side = -side;
    point = coedge_start_pos(first);
    // The end positions must be read before the wire is deleted, because both coedges belong to
    // it.
    const vector chord = FwRib::coedgeEndPos(last) - point;
    api_del_entity(wire);
    const vector cached(mCachedDir.x, mCachedDir.y, mCachedDir.z);
    // Ends that coincide give a chord without a direction, so nothing is recorded or compared and
    // the side stands as computed.
    if (chord.len() < resabs)
        return Fw::eOk;
    const unit_vector d = normalise(chord);
    if (cached.len() < resabs) {
        mCachedDir = TsGeVector3d(d.x(), d.y(), d.z());
    } else if (cached % d < 0.0) {
        // The profile's ends were swapped since the rib was made.
        negateFlipFlag();
        side = -side;
    }
    return Fw::eOk;
}

Fw::Status TsFwRibTraits::makeOffsetWire(BODY*& result) const
{
    result = nullptr;
    unit_vector dir(0, 0, 1);
    if (Fw::Status st = getExtrusionDirection(dir); st != Fw::eOk)
        return st;
    DbRef<KlvxOpenProfile> opened;
    KlvxOpenProfile* p = profile().isNull() ? nullptr : KlvxOpenProfile::openForRead(profile(), opened);
    if (p == nullptr)
        return Fw::eOk;
    BODY* wire = nullptr;
    if (Fw::Status st = p->getWire(wire, 1, nullptr, -1); st != Fw::eOk)
        return st;
    if (wire == nullptr)
        return Fw::eOk;
    TsFwThinInfo* thin = nullptr;
    double t1 = 0, t2 = 0;
    Fw::Status st = getThinInfo(thin);
    if (st == Fw::eOk)
        st = FwRib::thicknesses(*thin, getPart().id(), t1, t2);
    BODY* copy = nullptr;
    if (st == Fw::eOk) {
        const auto type = thin->getThinType();
        // With t1 = 2 and t2 = 3, the midplane kind puts the copies at -1 and +1 along dir, the
        // two-sided kind at -3 and +2, and any other kind moves the single wire by 2.
        const vector v = t1 * dir;
        if (type == TsFwThinInfo::kMidplane || type == TsFwThinInfo::kTwoSides) {
            const vector back = type == TsFwThinInfo::kMidplane ? -0.5 * v : -t2 * dir;
            // The copy has to be taken before the wire moves, since both offsets are measured from
            // the original place. The chain stops at the first failure.
            const bool ok = api_copy_body(wire, copy).ok() && FwRib::moveBody(copy, back) &&
                            FwRib::moveBody(wire, type == TsFwThinInfo::kMidplane ? 0.5 * v : v) &&
                            api_combine_body(copy, wire).ok();
            if (ok)
                copy = nullptr;  // taken into the wire body
            else
                st = Fw::eAcisError;
        } else if (!FwRib::moveBody(wire, v)) {
            st = Fw::eAcisError;
        }
    }
    // Both bodies are still owned here on failure; copy is null if it was never made or has been
    // merged. The result is set only after this point, so a failed call leaves it null.
    if (st != Fw::eOk) {
        if (copy != nullptr)
            api_del_entity(copy);
        api_del_entity(wire);
        return st;
    }
    result = wire;
    return Fw::eOk;
}
