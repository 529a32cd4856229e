// A loft's end at a work plane: the skin is cut back to the plane, keeping the
// side that meets the start cap, and then joined like any loft. An end at a face
// keeps the stretch of the skin from its start to the chosen crossing of the face.
#include "feature/sweeploft/TsFwGenericLoft.h"

#include "feature/extrude/TsFwToPlaneExtrusion.h"
#include "feature/sweeploft/FwSweepGeometry.h"
#include "feature/sweeploft/constrainedbool/CbHusk.h"
#include "feature/sweeploft/constrainedbool/ConstrainedBoolean.h"
#include "feature/volume/FwPlaneTermination.h"
#include "feature/volume/FwToolBodyConstruction.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"

#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwComputeAsToolBodyContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/TsFwFeature.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr Fw::Status kNotYet = static_cast<Fw::Status>(5024);
constexpr Fw::Status kFailedCut = static_cast<Fw::Status>(5001);
constexpr Fw::Status kNoSide = static_cast<Fw::Status>(5000);

bool volumeOf(BODY* body, double& volume)
{
    mass_props m;
    if (!api_body_mass_pr(body, m).ok() || !std::isfinite(m.volume))
        return false;
    volume = m.volume;
    return true;
}

// Whether the half of the tool left by cutting away the plane's `away` side
// holds a face named by the same feature as the tag.
bool halfHoldsTagOf(BODY* tool, const plane& pl, const unit_vector& away, const ATTRIB_STAG* tag, bool& holds)
{
    holds = false;
    BODY* copy = nullptr;
    outcome r = api_copy_body(tool, copy);
    if (r.ok())
        r = FwVolume::cutAwayHalfSpace(copy, pl, away);
    if (r.ok()) {
        ENTITY_LIST faces;
        api_get_faces(copy, faces);
        for (ENTITY* e = faces.first(); e != nullptr && !holds; e = faces.next())
            if (auto* f = static_cast<FACE*>(e); f->geometry() != nullptr)
                holds = tag->hasSameFeatureId(static_cast<const ATTRIB_STAG*>(
                    find_attrib(f->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE)));
    }
    if (copy != nullptr)
        api_del_entity(copy);
    if (!r.ok())
        TsFwErrorMgr::registerAcisError(r);
    return r.ok();
}

// The side of the plane a face lies on, from its vertices: 1 along the normal,
// -1 against it, 0 when it lies across or on the plane.
int sideOfFace(FACE* face, const plane& pl)
{
    ENTITY_LIST vertices;
    api_get_vertices(face, vertices);
    int side = 0;
    for (ENTITY* v = vertices.first(); v != nullptr; v = vertices.next()) {
        const double d = (static_cast<VERTEX*>(v)->geometry()->coords() - pl.root_point) % pl.normal;
        const int here = d > resabs ? 1 : d < -resabs ? -1 : 0;
        if (here == 0 || (side != 0 && here != side))
            return 0;
        side = here;
    }
    return side;
}

unit_vector reversedOf(const unit_vector& v) { return unit_vector(-v.x(), -v.y(), -v.z()); }

bool stillIn(BODY* tool, FACE* face)
{
    if (face == nullptr)
        return false;
    ENTITY_LIST faces;
    api_get_faces(tool, faces);
    return faces.lookup(face) >= 0;
}
} // namespace

bool TsFwGenericLoft::faceEnd(int which, FACE*& face, int& count, int& index) const
{
    face = nullptr;
    count = 0;
    index = -1;
    TsFwBoundInfo* bound = nullptr;
    const auto* onFace =
        getBoundInfo(bound, which) == Fw::eOk ? dynamic_cast<const TsFwToFaceAsBdInfo*>(bound) : nullptr;
    if (onFace == nullptr || onFace->getAsFace(face) != Fw::eOk || face == nullptr)
        return false;
    onFace->getCandidates(count, index);
    // A face met once was never asked about: its one crossing.
    if (count == 0) {
        count = 1;
        index = 0;
    }
    return index >= 0 && index < count;
}

bool TsFwGenericLoft::isFromToPlanesOnly() const
{
    if (!isTerminationConditionOn() || mTermination != TsFwVolFeatWithTrim::kFromTo)
        return false;
    TsFwBoundInfo *term = nullptr, *start = nullptr;
    return getBoundInfo(term, 0) == Fw::eOk && getBoundInfo(start, 1) == Fw::eOk && term != nullptr &&
           start != nullptr && term->isAdp() != 0 && start->isAdp() != 0;
}

bool TsFwGenericLoft::isTerminationPlaneOnly() const
{
    if (!isTerminationConditionOn() || mTermination != TsFwVolFeatWithTrim::kToPlane)
        return false;
    TsFwBoundInfo* bound = nullptr;
    return getBoundInfo(bound, 0) == Fw::eOk && bound != nullptr && bound->isAdp();
}

bool TsFwGenericLoft::hasValidCrossingChoice() const
{
    if (!doesBoundsInfoHaveFaceTrim())
        return false;
    TsFwBoundInfo* bound = nullptr;
    const auto* onFace =
        getBoundInfo(bound, 0) == Fw::eOk ? dynamic_cast<const TsFwToFaceAsBdInfo*>(bound) : nullptr;
    if (onFace == nullptr)
        return false;
    // A choice beyond the crossings counted (a damaged record) would reset every
    // crossing and cut nothing while reporting success.
    int count = 0, index = -1;
    onFace->getCandidates(count, index);
    return count == 0 || (index >= 0 && index < count);
}

Fw::Status TsFwGenericLoft::trimToolBody(TsFwVolTrimComputeData& data)
{
    if (!isTerminationConditionOn())
        return Fw::eOk;
    // A face end is left whole to the boolean, which keeps the chosen crossing;
    // so are both ends of a loft from one face to another.
    if (mTermination == TsFwVolFeatWithTrim::kToFace)
        return doesBoundsInfoHaveFaceTrim() ? Fw::eOk : kNoSide;
    if (mTermination == TsFwVolFeatWithTrim::kFromTo)
        return trimFromTo(data);
    if (mTermination != TsFwVolFeatWithTrim::kToPlane)
        return kNotYet;
    const TsFwComputeContext* context = data.context();
    BODY* tool = data.toolBody();
    if (context == nullptr || tool == nullptr)
        return Fw::eGenericError;
    // A to-plane loft without its plane is a damaged one.
    TsFwBoundInfo* bound = nullptr;
    plane pl;
    if (getBoundInfo(bound, 0) != Fw::eOk || bound == nullptr || !FwSweep::terminationPlane(*bound, *context, pl))
        return kNoSide;
    ENTITY_LIST start, end;
    data.getStartAndEndEntities(start, end);
    FACE* startCap = FwVolume::firstFaceOfList(start);
    FACE* endCap = FwVolume::firstFaceOfList(end);
    // The kept half is the one that meets the start cap; a plane that misses the
    // tool, or one through the start cap, leaves no such half.
    if (startCap == nullptr)
        return kNoSide;
    int side = 0;
    if (Fw::Status st = FwVolume::sideMeetingFace(tool, pl, pl.normal, startCap, side); st != Fw::eOk)
        return st;
    if (side == 0)
        return kNoSide;
    const unit_vector out = side > 0 ? -pl.normal : pl.normal;
    double whole = 0;
    if (!volumeOf(tool, whole))
        return Fw::Status(5001);
    FACE* cut = nullptr;
    if (Fw::Status st = TsFwToPlaneExtrusion::cutAwayBeyondPlane(tool, pl, out, DbRef__TsFwFeature(feature().id()),
                                                                kEndCapName, &cut);
        st != Fw::eOk)
        return Fw::Status(5001);
    // A plane beside the tool, or through its start cap, cuts nothing away or
    // everything: no end there. The caller discards the tool.
    double kept = 0;
    if (!volumeOf(tool, kept))
        return Fw::Status(5001);
    const double eps = 1e-9 * std::max(whole, 1.0);
    if (cut == nullptr || kept <= eps || kept >= whole - eps)
        return kNoSide;
    // The cut face, named as the end it replaces, takes the start cap's place in
    // the compute data, as a to-plane trim lays it down.
    ENTITY_LIST newStart, newEnd;
    newStart.add(cut);
    if (stillIn(tool, endCap))
        newEnd.add(endCap);
    data.setStartAndEndEntities(newStart, newEnd);
    return Fw::eOk;
}

Fw::Status TsFwGenericLoft::trimFromTo(TsFwVolTrimComputeData& data)
{
    const TsFwComputeContext* context = data.context();
    BODY* tool = data.toolBody();
    if (context == nullptr || tool == nullptr)
        return Fw::eGenericError;
    // Bound 1 is the start, bound 0 the termination.
    TsFwBoundInfo* bounds[2] = {nullptr, nullptr};
    for (int which : {1, 0})
        if (getBoundInfo(bounds[which], which) != Fw::eOk || bounds[which] == nullptr)
            return kNoSide;
    plane planes[2];
    bool isPlane[2] = {false, false};
    for (int which : {1, 0}) {
        if (bounds[which]->isAdp() == 0)
            continue;
        // A plane end without its plane is a damaged one.
        if (!FwSweep::terminationPlane(*bounds[which], *context, planes[which]))
            return kNoSide;
        isPlane[which] = true;
    }
    if (!isPlane[0] && !isPlane[1])
        return Fw::eOk; // two faces: the constrained boolean's
    ENTITY_LIST start, end;
    data.getStartAndEndEntities(start, end);
    FACE* startCap = FwVolume::firstFaceOfList(start);
    FACE* endCap = FwVolume::firstFaceOfList(end);
    const auto* startTag = startCap == nullptr || startCap->geometry() == nullptr
                               ? nullptr
                               : static_cast<const ATTRIB_STAG*>(
                                     find_attrib(startCap->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE));
    if (startTag == nullptr)
        return kNoSide;
    // The first cut is at the start plane when there is one, else at the
    // termination plane; of its two halves the one that meets the other end
    // stays, and it must be exactly one.
    const int first = isPlane[1] ? 1 : 0;
    const plane& p1 = planes[first];
    const bool bothPlanes = isPlane[0] && isPlane[1];
    FACE* otherFace = nullptr;
    if (!bothPlanes && (bounds[1 - first]->getAsFace(otherFace) != Fw::eOk || otherFace == nullptr))
        return kNoSide;
    const plane* otherPlane = bothPlanes ? &planes[0] : nullptr;
    bool metAlong = false, metAgainst = false;  // the halves along and against p1's normal
    if (FwVolume::halfMeetsEnd(tool, p1, reversedOf(p1.normal), otherFace, otherPlane, metAlong) != Fw::eOk ||
        FwVolume::halfMeetsEnd(tool, p1, p1.normal, otherFace, otherPlane, metAgainst) != Fw::eOk)
        return kFailedCut;
    if (metAlong == metAgainst)
        return kNoSide;
    const unit_vector away = metAlong ? reversedOf(p1.normal) : p1.normal;
    // When the kept half holds the start cap the ends run against the loft: the
    // old start cap becomes the far end, and a face end's crossings are counted
    // from the other side.
    bool reversed = false;
    if (!halfHoldsTagOf(tool, p1, away, startTag, reversed))
        return kFailedCut;
    double whole = 0;
    if (!volumeOf(tool, whole))
        return kFailedCut;
    const DbRef__TsFwFeature owner(feature().id());
    if (reversed) {
        if (ATTRIB* old = find_attrib(startCap->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE))
            old->lose();
        new ATTRIB_STAG(startCap->geometry(), TsFwDepMgr::currentParentFeatureIdList(), owner, kStartCapName);
        endCap = startCap;
        data.setReverseXSectCandidateIndexRequired();
    }
    FACE* cut = nullptr;
    if (TsFwToPlaneExtrusion::cutAwayBeyondPlane(tool, p1, away, owner, kStartCapName, &cut) != Fw::eOk)
        return kFailedCut;
    if (cut == nullptr)
        return kNoSide;
    FACE* far = nullptr;
    if (bothPlanes) {
        // The termination plane keeps the side the first cut lies on.
        const int side = sideOfFace(cut, planes[0]);
        if (side == 0)
            return kNoSide;
        const unit_vector away0 = side > 0 ? reversedOf(planes[0].normal) : planes[0].normal;
        if (TsFwToPlaneExtrusion::cutAwayBeyondPlane(tool, planes[0], away0, owner, kEndCapName, &far) != Fw::eOk)
            return kFailedCut;
    } else {
        far = stillIn(tool, endCap) ? endCap : nullptr;
    }
    // Planes beside the tool cut nothing away or everything: no stretch between.
    double kept = 0;
    if (!volumeOf(tool, kept))
        return kFailedCut;
    const double eps = 1e-9 * std::max(whole, 1.0);
    if (kept <= eps || kept >= whole - eps || (bothPlanes && far == nullptr))
        return kNoSide;
    ENTITY_LIST newStart, newEnd;
    newStart.add(cut);
    if (far != nullptr)
        newEnd.add(far);
    data.setStartAndEndEntities(newStart, newEnd);
    return Fw::eOk;
}

Fw::Status TsFwGenericLoft::applyToolBody(TsFwVolTrimComputeData& data)
{
    // Work planes only were cut by the trim: a plain boolean. A face end goes
    // through the constrained boolean, keeping the stretch up to the chosen
    // crossing (from the start face's chosen crossing when from one face to
    // another).
    if (isTerminationConditionOn()) {
        if (mTermination == TsFwVolFeatWithTrim::kToPlane && !isTerminationPlaneOnly())
            return kNoSide;
        if (mTermination == TsFwVolFeatWithTrim::kToFace ||
            (mTermination == TsFwVolFeatWithTrim::kFromTo && !isFromToPlanesOnly())) {
            const TsFwComputeContext* context = data.context();
            BODY* tool = data.toolBody();
            if (context == nullptr || tool == nullptr)
                return Fw::eGenericError;
            ENTITY_LIST start, end;
            data.getStartAndEndEntities(start, end);
            const Fw::Status st =
                applyConstrainedToolBody(tool, FwVolume::firstFaceOfList(start), FwVolume::firstFaceOfList(end),
                                         *context, data.isReverseXSectCandidateIndexRequired() ? 1 : 0);
            if (st == Fw::eOk)
                data.clearResult();  // the boolean consumed the tool
            return st;
        }
        if (mTermination != TsFwVolFeatWithTrim::kToPlane && mTermination != TsFwVolFeatWithTrim::kFromTo)
            return kNotYet;
    }
    return TsFwGenericTrimVol::applyToolBody(data);
}

bool TsFwGenericLoft::constrainedBooleanKind(int operation, bool toolBodyContext, int& kind)
{
    // The tool-body context is looked at first: such a compute always unites,
    // whatever the operation holds.
    if (toolBodyContext) {
        kind = 0;
        return true;
    }
    switch (operation) {
    case TsFwVolumeFeat::kCut:
    case TsFwVolumeFeat::kCutAlternate:
        kind = 2;
        return true;
    case TsFwVolumeFeat::kJoin:
        kind = 0;
        return true;
    case TsFwVolumeFeat::kIntersect:
        kind = 1;
        return true;
    default:
        return false;
    }
}

Fw::Status TsFwGenericLoft::applyConstrainedToolBody(BODY* toolBody, const FACE* startCap, const FACE* endCap,
                                                     const TsFwComputeContext& ctx, int reversed) const
{
    const bool asTool = TsFwComputeAsToolBodyContext::cast(&ctx) != nullptr;
    int kind = 0;
    if (!constrainedBooleanKind(getOperationType(), asTool, kind))
        return kNoSide;
    if (toolBody == nullptr || startCap == nullptr || endCap == nullptr)
        return kNoSide;
    // The face end A is the termination face; from-to with a start face too
    // makes that face B, whose crossing begins the stretch. From-to whose
    // termination is a plane has the start face as A.
    auto isFace = [this](int which) {
        TsFwBoundInfo* b = nullptr;
        return getBoundInfo(b, which) == Fw::eOk && b != nullptr && b->isAface() != 0;
    };
    FACE* face = nullptr;
    int count = 0, index = -1;
    FACE* startFace = nullptr;
    int startCount = -1, startIndex = -1;
    const bool fromTo = mTermination == TsFwVolFeatWithTrim::kFromTo;
    if (!fromTo || isFace(0)) {
        if (!faceEnd(0, face, count, index))
            return kNoSide;
        if (fromTo && isFace(1) && !faceEnd(1, startFace, startCount, startIndex))
            return kNoSide;
    } else if (!isFace(1) || !faceEnd(1, face, count, index)) {
        return kNoSide;
    }
    if (reversed != 0)
        index = count - index - 1;
    TsDbObjectId partId;
    if (const auto* f = TsFwFeature::cast(tsmePeekObject(feature().id())))
        partId = f->partId();
    TsMeWriteAccess partAccess(partId);
    TsFwPart* part = TsFwPart::cast(partAccess.object());
    BODY* blank = part != nullptr ? part->bodyToModify() : nullptr;
    if (blank == nullptr || face == nullptr || face->body() != blank ||
        (startFace != nullptr && startFace->body() != blank))
        return kNoSide;
    const bool cut = kind == 2 && !asTool;
    double before = 0;
    const bool measured = cut && volumeOf(blank, before);
    // One board around the boolean and the measure: a cut of nothing that is
    // refused rolls back whole, giving back the part and the tool.
    api_bb_begin();
    const outcome result =
        constrainedBoolean(kind, toolBody, const_cast<FACE*>(startCap), const_cast<FACE*>(endCap), blank, startFace,
                           startIndex, startCount, face, index, count);
    Fw::Status st = Fw::eOk;
    if (!result.ok()) {
        TsFwErrorMgr::registerAcisError(result);
        tsutPrintf("\n%s", cbHuskErrorText(result).c_str());
        st = Fw::Status(5001);
    } else if (double after = 0; measured && volumeOf(blank, after) && before - after <= 1e-9 * before) {
        st = reportIneffectiveCut();
    }
    outcome end = st == Fw::eOk ? outcome() : outcome(GKR_NOT_SUPPORTED);
    api_bb_end(end);
    return st;
}
