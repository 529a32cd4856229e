// The traits work a termination out while the user picks it.
#include "feature/volume/FwSelectiveBoolean.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/FwToolBodyConstruction.h"
#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/TsFwVolWithTrimTraits.h"
#include "src/FwLoggingOff.h"

#include "feature/FwPartRead.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>

namespace {
constexpr Fw::Status kOk = Fw::Status(0);
}

// Stores the bound in the trim body and, for a face bound, builds the tool body if the record has
// none and runs the first stage of the selective boolean. An extrusion of type 3 or 8 is also
// tried in the opposite direction on a copy; that copy stays attached when the results do not
// settle the choice.
Fw::Status TsFwVolWithTrimTraits::setBoundsInfoStage1(const TsFwBoundInfo& bound, int isFrom)
{
    if (bound.isEmpty() != 0)
        return Fw::Status(5000);
    if (mpTrimBrep == nullptr) {
        TsFwTrimBrep* made = nullptr;
        const Fw::Status st = TsFwTrimBrep::make(this, DbRef__TsFwFeature(), made);
        if (st != kOk)
            return st;
        setTrimBrep(made);
    }
    TsFwTrimBrep& trim = *mpTrimBrep;
    const int type = getTrimType();
    // The clearing has to come before setBoundsInfo, or it would drop the bound being stored. For
    // type 5 only a new from bound clears, so the to bound set after it joins it.
    if ((isFrom == 1 && type == 5) || ((type == 1 || type == 3 || type == 8) && isFrom == 0))
        trim.clearBoundInformation();
    auto* mine = const_cast<TsFwBoundInfo*>(&bound);
    trim.setBoundsInfo(mine, isFrom);
    // A bound that is not a face needs no tool body or direction trial here.
    if (bound.isAface() == 0)
        return trim.processBoundsInfo(mine, isFrom);
    FACE* face = nullptr;
    Fw::Status st = bound.getAsFace(face);
    if (st != kOk)
        return st;
    if (face != nullptr && getPart().isNull())
        return Fw::Status(5000);
    TsFwVolTrimComputeData* data = nullptr;
    st = trim.getComputeData(data);
    if (st != kOk)
        return st;
    const bool tryBothWays = getVolumeFeatureType() == kExtrusion && (type == 3 || type == 8);
    // The bodies built here are scratch: no board of them is kept.
    const bool quietToolBody = type == 5 || type == 8;
    auto buildToolBody = [&](TsFwVolWithTrimTraits& traits, TsFwVolTrimComputeData& record) {
        if (!quietToolBody)
            return traits.makeToolBody(record);
        // The guard lives until the return value has been computed, so it covers the whole
        // makeToolBody call.
        FwVolume::LoggingOff quiet;
        return traits.makeToolBody(record);
    };
    // A tool body already in the record is reused. Otherwise the flip is reset before building, so
    // that this try is the unflipped direction and the copy further down takes the flipped one.
    if (data->toolBody() == nullptr) {
        if (tryBothWays)
            setFlipForToFace(false);
        if ((st = buildToolBody(*this, *data)) != kOk)
            return st;
    }
    if (trim.isSelectiveBooleanStage1Done())
        return trim.processBoundsInfo(mine, isFrom);
    const auto* faceBound = dynamic_cast<const TsFwToFaceAsBdInfo*>(&bound);
    const bool extended = faceBound != nullptr && faceBound->isTermToExtendedFace() != 0;
    // One direction: an extended face's surface divides the tool (noting whether
    // the face itself meets it), then the first stage and the face's candidates.
    // Kernel logging is off around the extended-face and first-stage calls (the
    // check of the face itself in the opposite direction runs as logging was).
    auto firstStage = [&](TsFwVolWithTrimTraits& traits, TsFwTrimBrep& trimBody, TsFwVolTrimComputeData& record,
                          TsFwBoundInfo* b, bool& faceMet, bool quietCheck) -> Fw::Status {
        Fw::Status c = kOk;
        if (extended) {
            if (quietCheck) {
                FwVolume::LoggingOff quiet;
                c = traits.checkForXnWithExtFace(*b, record);
            } else {
                c = traits.checkForXnWithExtFace(*b, record);
            }
            // 5026 from the check means that the face itself misses the tool. That is only noted
            // in faceMet, since the extended surface may still cross it; a 5026 from
            // prepareForExtFaceTerm does end the try.
            if (c != kOk && c != Fw::Status(5026))
                return c;
            faceMet = c == kOk;
            FwVolume::LoggingOff quiet;
            c = traits.prepareForExtFaceTerm(*b, record, isFrom != 0);
        }
        if (c == kOk) {
            FwVolume::LoggingOff quiet;
            c = traits.performSelBoolStage1(trimBody);
        }
        if (c == kOk)
            c = trimBody.processBoundsInfo(b, isFrom);
        return c;
    };
    // Both start as true because firstStage sets them only for an extended face. For other faces
    // they stay equal, and the choice rests on the two statuses alone.
    bool extFirst = true, extAlt = true;
    st = firstStage(*this, trim, *data, mine, extFirst, true);
    // With two directions to try, 5026 is not final: the opposite one may still meet the face.
    if (!tryBothWays || (st != kOk && st != Fw::Status(5026)))
        return st;
    const bool firstOk = st == kOk;
    // The opposite direction, on a copy of these traits with a trim body of its own.
    TsFwVolWithTrimTraits* alternative = nullptr;
    st = makeCopy(alternative);
    if (alternative != nullptr)
        alternative->setTrimTraitsForToFaceToNull();  // the copy shares ours
    if (st != kOk) {
        delete alternative;
        return st;
    }
    // From here on the traits hold the alternative, so each failing exit below drops it through
    // setFlagToResolveToFaceDirection(0).
    setTrimTraitsForToFace(alternative);
    alternative->setFlipForToFace(true);
    TsFwTrimBrep* otherTrim = nullptr;
    TsFwVolTrimComputeData* otherData = nullptr;
    if ((st = alternative->getTrimBrep(otherTrim)) != kOk || (st = otherTrim->getComputeData(otherData)) != kOk) {
        setFlagToResolveToFaceDirection(0);
        return st;
    }
    // The copy's record borrowed our bodies: it forgets them and owns what it makes.
    otherData->setToDefault();
    otherData->setOwnsBodies(true);
    otherTrim->clearIntersections();
    TsFwBoundInfo* otherBound = nullptr;
    otherTrim->getBoundsInfo(otherBound, isFrom);
    st = buildToolBody(*alternative, *otherData);
    if (st == kOk)
        st = otherBound != nullptr ? firstStage(*alternative, *otherTrim, *otherData, otherBound, extAlt, false)
                                   : Fw::Status(5000);
    // A status other than 0 or 5026 ends the call even if our own direction succeeded.
    if (st != kOk && st != Fw::Status(5026)) {
        setFlagToResolveToFaceDirection(0);
        return st;
    }
    if (st == kOk && !firstOk) {
        setFlagToResolveToFaceDirection(1);
        return kOk;
    }
    bool altOk = true;
    if (st != kOk) {
        if (!firstOk) {
            // The face is met in neither direction.
            setFlagToResolveToFaceDirection(0);
            return Fw::Status(5026);
        }
        altOk = false;
    }
    // Only the opposite direction meets the face itself: it is taken.
    if (extAlt && !extFirst) {
        setFlagToResolveToFaceDirection(1);
        return kOk;
    }
    // Our direction wins if only it succeeded, or if only it meets the face itself. With both
    // statuses 0 and both flags equal neither test holds, and the alternative stays attached for a
    // later setFlagToResolveToFaceDirection.
    if ((firstOk && !altOk) || (extFirst && !extAlt)) {
        setFlagToResolveToFaceDirection(0);
        return kOk;
    }
    // Both directions meet the face: the caller decides.
    return kOk;
}

void TsFwVolWithTrimTraits::synchronize()
{
    TsFwVolWithTrimTraits* alternative = getTrimTraitsForToFace();
    if (alternative == nullptr)
        return;
    TsFwTrimBrep* taken = alternative->trimBrep();
    // The trim body is detached from the alternative before ours takes it, so that the two never
    // both hold it when the alternative is dropped.
    alternative->setTrimBrepToNull();
    setTrimBrep(taken);
    setFlipForToFace(alternative->isFlipForToFace());
}

// Nonzero takes over the alternative's trim body and flip, zero keeps ours; the alternative is let
// go either way. synchronize must run first because it reads the alternative.
void TsFwVolWithTrimTraits::setFlagToResolveToFaceDirection(int flag)
{
    if (flag != 0)
        synchronize();
    setTrimTraitsForToFace(nullptr);
}

// Drops the first stage's scratch bodies and graphs for a to bound of type 3, 5 or 8. In other
// cases a bound that is not empty gives kOk with nothing changed.
Fw::Status TsFwVolWithTrimTraits::setBoundsInfoStage2(const TsFwBoundInfo& bound, int isFrom)
{
    if (bound.isEmpty() != 0)
        return Fw::Status(5000);
    const int type = getTrimType();
    TsFwVolTrimComputeData* data = nullptr;
    if ((type == 3 || type == 5 || type == 8) && isFrom == 0 && mpTrimBrep != nullptr &&
        mpTrimBrep->getComputeData(data) == kOk) {
        if (BODY* aux = data->auxiliary()) {
            FwVolume::clearTopologyMarks(aux);
            api_del_entity(aux);
        }
        data->clearAuxiliary();
        // With the tool body null, the next setBoundsInfoStage1 builds a new one instead of
        // reusing this one.
        data->setToolBody(nullptr);  // the tool the first stage made is no one else's
        data->deleteWireBodies();
        data->resetGraphs();
    }
    return kOk;
}

// Runs the stage on copies of the part body and the tool body, both carrying marks. A part without
// a body gives kOk and no stage is run.
Fw::Status TsFwVolWithTrimTraits::performSelBoolStage1(TsFwTrimBrep& trimBody)
{
    TsFwVolTrimComputeData* data = nullptr;
    Fw::Status st = trimBody.getComputeData(data);
    if (st != kOk)
        return st;
    if (getPart().isNull())
        return Fw::Status(5000);
    FwPartRead part(getPart().id());
    BODY* body = part ? part->getBody() : nullptr;
    if (body == nullptr)
        return kOk;
    // The part body stays as it is: the stage runs on a marked copy.
    FwVolume::markFacesForTermination(body, 0, 0);
    BODY* copy = nullptr;
    const outcome copied = api_copy_body(body, copy);
    // The marks were put on the part body only for the copy to carry them, so they come off again
    // at once, whether or not the copy succeeded.
    FwVolume::clearTopologyMarks(body);
    if (!copied.ok() || copy == nullptr)
        return kOk;
    // Keeping the copy in the record lets setBoundsInfoStage2 find and delete it.
    data->setAuxiliary(copy);
    ENTITY_LIST start, end;
    data->getStartAndEndEntities(start, end);
    // Start entities get mark 1 and end entities mark 2 before the tool is copied, so that the
    // copy has them; the original is cleared right after.
    FwVolume::markTopologyForSelectiveBoolean(start, 1);
    FwVolume::markTopologyForSelectiveBoolean(end, 2);
    BODY* tool = nullptr;
    const outcome toolCopied = api_copy_body(data->toolBody(), tool);
    FwVolume::clearTopologyMarks(data->toolBody());
    if (!toolCopied.ok() || tool == nullptr)
        return kOk;
    unit_vector direction(0, 0, 0);
    // The start direction is only worked out for a closed profile; otherwise the zero vector is
    // passed on.
    if (closed() != 0 && (st = getStartDirection(direction)) != kOk) {
        api_del_entity(tool);
        return st;
    }
    ENTITY_LIST startCells, endCells;
    st = FwVolume::runStage1WithShortestPaths(trimBody, copy, tool, start, direction, end, closed(), startCells,
                                              endCells);
    if (st != kOk && tool != nullptr && tool->lump() != nullptr)
        api_del_entity(tool);
    return st;
}
