#include "feature/extrude/TsFwBasicExtrusion.h"

#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/volume/FwParamPrompt.h"
#include "feature/FwFeaturePartId.h"
#include "feature/FwPartRead.h"
#include "feature/extrude/FwRibKernel.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwThruExtrusion.h"
#include "feature/extrude/TsFwToPlaneExtrusion.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/FwToolBodyConstruction.h"
#include "feature/volume/TsFwThinInfo.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/KlvxOpenProfile.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/WireOffsetAndCloseVisitor.h"
#include "sketch/TsFwConstraintGroup.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <vector>

FW_DEFINE_DATABASE(TsFwBasicExtrusion, TsFwGenericTrimVol, "FWBASICEXTRUSION")
FW_DEFINE_DATABASE(TsFwBlindExtrusion, TsFwBasicExtrusion, "FWBLINDEXTRUSION")
// Registered under the base the class table gives; in code it reuses the blind depth.
FW_DEFINE_DATABASE(TsFwMidplaneExtrusion, TsFwBasicExtrusion, "FWMIDPLANEEXTRUSION")

namespace {
constexpr double kDegree = 0.017453292519943295;
constexpr double kMaxDepth = 1000000.0;
constexpr Fw::Status kDepthBeyondLimits = static_cast<Fw::Status>(5005);
constexpr Fw::Status kSeveralLoopsTrimmed = static_cast<Fw::Status>(5024);
constexpr Fw::Status kSeveralLumpsTrimmed = static_cast<Fw::Status>(5151);

int lumpCount(BODY* body)
{
    int n = 0;
    for (LUMP* l = body != nullptr ? body->lump() : nullptr; l != nullptr; l = l->next())
        ++n;
    return n;
}

// The end-cap annotations a sweep left on the body's faces: the first start face
// and the last end face.
void sweepCaps(BODY* body, FACE*& start, FACE*& end)
{
    start = end = nullptr;
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (ENTITY* f = faces.first(); f != nullptr; f = faces.next()) {
        ENTITY_LIST found;
        find_annotations(f, SWEEP_ANNO_END_CAPS_TYPE, found);
        for (ENTITY* a = found.first(); a != nullptr; a = found.next()) {
            auto* caps = static_cast<SWEEP_ANNO_END_CAPS*>(a);
            if (start == nullptr)
                start = dynamic_cast<FACE*>(caps->start_face());
            end = dynamic_cast<FACE*>(caps->end_face());
        }
    }
}

// One sweep of the face with the annotations on; the caps it made.
outcome annotatedSweep(FACE* face, const vector& v, const sweep_options& opts, BODY*& body, FACE*& start, FACE*& end)
{
    option_header* anno = find_option("annotations");
    if (anno != nullptr)
        anno->push(1);
    outcome r = api_sweep_with_options(face, v, &opts, body);
    if (r.ok())
        sweepCaps(body, start, end);
    if (anno != nullptr)
        anno->pop();
    api_clear_annotations();
    return r;
}

void addCap(ENTITY_LIST& list, FACE* face)
{
    if (face == nullptr)
        return;
    list.add(face);
    ENTITY_LIST edges;
    api_get_edges(face, edges);
    for (ENTITY* e = edges.first(); e != nullptr; e = edges.next())
        list.add(e);
}

void deleteAll(ENTITY_LIST& bodies)
{
    for (ENTITY* b = bodies.first(); b != nullptr; b = bodies.next())
        api_del_entity(b);
    bodies.clear();
}
} // namespace

TsFwBasicExtrusion::TsFwBasicExtrusion(const DbRef<TsFwVolFeatWithTrim>& feature) : TsFwGenericTrimVol(feature) {}

const char* TsFwBasicExtrusion::uiName() const { return messageOrDefault("Extrusion", 14, 33); }

Fw::Status TsFwBasicExtrusion::getDraftAngle(DbRef<TsFwParam>& param) const
{
    param = mDraft;
    return mDraft.isNull() ? Fw::eGenericError : Fw::eOk;
}

Fw::Status TsFwBasicExtrusion::getStartDirection(unit_vector& dir) const
{
    TsFwExtrusionTraits traits;
    if (Fw::Status st = TsFwGenericTrimVol::getTraits(traits, 0); st != Fw::eOk)
        return st;
    if (mFlip)
        traits.setFlipOnForToFace();
    return traits.getExtrusionDirection(dir);
}

Fw::Status TsFwBasicExtrusion::localPreCompute(TsFwVolTrimComputeData& data)
{
    if (data.context() == nullptr)
        return Fw::eGenericError;
    if (Fw::Status st = TsFwGenericTrimVol::localPreCompute(data); st != Fw::eOk)
        return st;
    if (TsFwComputeAsNormalContext::cast(data.context()) == nullptr || getOperationType() == TsFwVolumeFeat::kBase)
        return Fw::eOk;
    const TsDbObjectId partId = featurePartId(feature().id());
    FwPartRead part(partId);
    return part && part->isMaterialized() ? Fw::eOk : Fw::ePredecessorsFailed;
}

Fw::Status TsFwBasicExtrusion::getTraits(TsFwVolWithTrimTraits& traits, int flag) const
{
    if (Fw::Status st = TsFwGenericTrimVol::getTraits(traits, flag); st != Fw::eOk)
        return st;
    auto* t = dynamic_cast<TsFwExtrusionTraits*>(&traits);
    if (t == nullptr)
        return Fw::eOk;
    if (mFlip)
        t->setFlipOnForToFace();
    else
        t->setFlipOffForToFace();
    DbRef<TsFwParam> p(mDraft.id(), TsDb::kForRead);
    return p.isOpen() ? t->setDraftAngle(p->valueString()) : Fw::eOk;
}

Fw::Status TsFwBasicExtrusion::apply(const TsFwVolWithTrimTraits& traits, int isNew)
{
    if (Fw::Status st = TsFwGenericTrimVol::apply(traits, isNew); st != Fw::eOk)
        return st;
    const auto* t = dynamic_cast<const TsFwExtrusionTraits*>(&traits);
    if (t == nullptr)
        return Fw::eOk;
    mFlip = t->isFlipOn() ? 1 : 0;
    return setParam(TsMeDBString(t->draftAngle()), mDraft);
}

Tsrn::ErrorStatus TsFwBasicExtrusion::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (Tsrn::ErrorStatus es = TsFwGenericTrimVol::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler) {
        mDraft.dwgOutFields(filer, 0);
        filer->writeUInt8(mFlip);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwBasicExtrusion::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    if (Tsrn::ErrorStatus es = TsFwGenericTrimVol::dwgInFields(filer, version); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler) {
        mDraft.dwgInFields(filer, 0);
        filer->readUInt8(&mFlip);
    }
    if (kind == TsDb::kUndoFiler)
        tdsNameClear(mDraftDim);
    return filer->filerStatus();
}

Fw::Status TsFwBasicExtrusion::makeToolBody(TsFwVolTrimComputeData& data)
{
    // The traits of the feature's part: the through and to-plane depths need its body.
    const TsDbObjectId partId = featurePartId(feature().id());
    TsFwExtrusionTraits traits(DbRef__TsFwPart(partId), 0);
    if (Fw::Status st = getTraits(traits, 0); st != Fw::eOk)
        return st;
    traits.setTrimType(getTrimType());
    return makeToolBodyFromTraits(traits, data);
}

Fw::Status TsFwBasicExtrusion::getBlindToolBodyDepth(const DbRef<TsFwPart>& part, const std::string& text,
                                                     double& depth)
{
    depth = 0;
    DbRef<TsFwParamScope> scope;
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        if (p.isOpen())
            scope = p->paramScope();
    }
    if (Fw::Status st = TsFwParam::evaluate(depth, text, scope); st != Fw::eOk)
        return st;
    if (!(depth >= 0.0 && depth <= kMaxDepth)) {
        tsutPrintf(messageOrDefault(" Design Variable: %s = %s", 14, 40), text.c_str(), text.c_str());
        tsutPrintf(messageOrDefault(" exceeds maximum \n allowable extrusion depth %f", 14, 41), kMaxDepth);
        tsutPrintf("%s", messageOrDefault("\n UNDO may be used to return to a stable state", 14, 42));
        return kDepthBeyondLimits;
    }
    return Fw::eOk;
}

Fw::Status TsFwBasicExtrusion::makeToolBodyFromTraits(TsFwExtrusionTraits& traits, TsFwVolTrimComputeData& data)
{
    const int kind = traits.getTrimType();
    // Face and to-next terminations sweep through the part; the selective boolean
    // keeps the cells up to the face.
    const bool through = kind == 2 || kind == 6 || kind == 3 || kind == 7 || kind == 8;
    const bool toPlane = kind == 1;
    const bool fromTo = kind == 5;
    if (kind != 0 && kind != 4 && !through && !toPlane && !fromTo)
        return Fw::eNotImplemented; // the other terminations are not built yet
    // Both ways from the sketch plane: half the depth each way (midplane), or the
    // whole depth each way (midplane through, from-to).
    const bool bothWays = kind == 4 || kind == 6 || fromTo;
    DbRef<TsFwParamScope> scope;
    {
        DbRef<TsFwPart> p(traits.getPart().id(), TsDb::kForRead);
        if (p.isOpen())
            scope = p->paramScope();
    }
    double angle = 0, depth = 0;
    if (Fw::Status st = TsFwParam::evaluate(angle, traits.draftAngle(), scope); st != Fw::eOk)
        return st;
    angle *= kDegree;
    if (!through && !toPlane) {
        if (Fw::Status st = getBlindToolBodyDepth(DbRef<TsFwPart>(traits.getPart().id()), traits.depth(), depth);
            st != Fw::eOk)
            return st;
    }
    sweep_options opts;
    opts.set_draft_angle(angle);
    opts.set_gap_type(2);
    // A termination that trims the tool (plane, face, from-to, next) tells the
    // cells apart by the caps: several loops need a wall to give them, and the
    // walls of several open chains keep their caps marked through the union.
    const bool trimmed = kind == 1 || kind == 3 || kind == 5 || kind == 7 || kind == 8;
    bool openChains = false;
    ENTITY_LIST sheets;
    {
        DbRef<TsFwClosedProfile2d> profile(traits.profile().id(), TsDb::kForWrite);
        if (!profile.isOpen() || TsFwClosedProfile2d::cast(profile.get()) == nullptr)
            return Fw::eGenericError;
        if (profile->hasMultipleLoops() && trimmed && !traits.isThinInfoPresent())
            return kSeveralLoopsTrimmed;
        Fw::Status st = Fw::eOk;
        openChains = KlvxOpenProfile::cast(profile.get()) != nullptr && profile->hasMultipleLoops();
        if (KlvxOpenProfile::cast(profile.get()) != nullptr) {
            // An open chain extrudes as a thin wall: the chain offset by the
            // thicknesses and closed into an outline, covered.
            WireOffsetAndCloseVisitor visitor(0, 0, false, vector(0, 1, 0), false, true);
            st = traits.getOffsetVisitor(visitor);
            if (st == Fw::eOk)
                st = profile->getLaminarBodies(sheets, false, &visitor);
        } else {
            st = profile->getLaminarBodies(sheets, false, nullptr);
        }
        if (st != Fw::eOk) {
            deleteAll(sheets);
            return st;
        }
    }
    if (data.getContext() == nullptr) {
        deleteAll(sheets);
        return Fw::eGenericError;
    }
    unit_vector dir(0, 0, 1);
    traits.getExtrusionDirection(dir);
    DbRef__TsFwFeature feature;
    traits.getFeature(feature);
    // Everything made so far, deleted when a step fails: the part body stays as it was.
    // Each sheet becomes its swept body in place.
    ENTITY_LIST made = sheets;
    auto fail = [&](const outcome& r) {
        TsFwErrorMgr::registerAcisError(r);
        deleteAll(made);
        return Fw::eAcisError;
    };
    BODY* result = nullptr;
    ENTITY_LIST startList, endList;
    const bool markCaps = openChains && trimmed && sheets.count() > 1;
    for (ENTITY* e = sheets.first(); e != nullptr; e = sheets.next()) {
        auto* sheet = static_cast<BODY*>(e);
        ENTITY_LIST faces;
        api_get_faces(sheet, faces);
        auto* face = static_cast<FACE*>(faces.first());
        if (Fw::Status st = toolBodyDepth(traits, *data.getContext(), opts, sheet, dir, depth); st != Fw::eOk) {
            deleteAll(made);
            return st;
        }
        const vector v = dir * depth;
        BODY* body = nullptr;
        FACE *start = nullptr, *end = nullptr;
        const vector first = kind == 4 ? 0.5 * v : v;
        if (outcome r = annotatedSweep(face, first, opts, body, start, end); !r.ok())
            return fail(r);
        if (angle != 0.0)
            api_clean_body(body);
        if (bothWays) {
            FACE *s2 = nullptr, *e2 = nullptr;
            if (outcome r = annotatedSweep(start, -1.0 * first, opts, body, s2, e2); !r.ok())
                return fail(r);
            start = e2;
            if (angle != 0.0)
                api_clean_body(body);
        }
        if (!feature.isNull())
            FwVolume::labelToolBodyFaces(feature, body, start, end, nullptr, nullptr);
        addCap(startList, start);
        addCap(endList, end);
        if (markCaps) {
            ENTITY_LIST s, t;
            addCap(s, start);
            addCap(t, end);
            FwVolume::markTopologyForSelectiveBoolean(s, 1);
            FwVolume::markTopologyForSelectiveBoolean(t, 2);
        }
        if (result == nullptr) {
            result = body;
        } else {
            made.remove(body); // the union consumes it
            if (outcome r = api_unite(body, result); !r.ok())
                return fail(r);
        }
    }
    if (result == nullptr)
        return Fw::eGenericError;
    if (!feature.isNull()) {
        FwVolume::dropUntaggedSurfaceMarks(feature, result);
        data.setFromTraits();
    }
    if (markCaps) {
        // The union replaced the caps of the single walls: the marks name the
        // faces that now stand at either end.
        startList.clear();
        endList.clear();
        FwVolume::collectFacesMarked(result, 1, startList);
        FwVolume::collectFacesMarked(result, 2, endList);
        FwVolume::clearTopologyMarks(result);
        if (startList.count() == 0 || endList.count() == 0) {
            api_del_entity(result);
            return Fw::eGenericError;
        }
    }
    data.setStartAndEndEntities(startList, endList);
    data.setToolBody(result);
    // Walls of separate chains standing apart cannot be told start from end by
    // one trim: the cells would not say which wall they belong to.
    if (markCaps && lumpCount(result) > 1)
        return kSeveralLumpsTrimmed;
    return Fw::eOk;
}

Fw::Status TsFwBasicExtrusion::applyToolBody(TsFwVolTrimComputeData& data)
{
    TsFwThinInfo* thin = nullptr;
    if (isThinInfoPresent() && getThinInfo(thin) == Fw::eOk && thin != nullptr && thin->isExtendOn()) {
        if (Fw::Status st = embedOpenProfile(data); st != Fw::eOk)
            return st;
    }
    return TsFwGenericTrimVol::applyToolBody(data);
}

Fw::Status TsFwBasicExtrusion::embedOpenProfile(TsFwVolTrimComputeData& data)
{
    BODY* tool = data.toolBody();
    if (tool == nullptr || data.context() == nullptr)
        return Fw::eGenericError;
    const TsDbObjectId partId = partOfFeature();
    TsFwExtrusionTraits traits(DbRef__TsFwPart(partId), 0);
    if (Fw::Status st = getTraits(traits, 0); st != Fw::eOk)
        return st;
    DbRef<KlvxOpenProfile> opened;
    KlvxOpenProfile* profile = KlvxOpenProfile::openForRead(traits.profile(), opened);
    if (profile == nullptr)
        return Fw::eOk; // a closed profile's wall has no open ends
    TsMeWriteAccess partAccess(partId);
    TsFwPart* part = TsFwPart::cast(partAccess.object());
    BODY* partBody = part != nullptr ? part->bodyToModify() : nullptr;
    if (partBody == nullptr)
        return Fw::eGenericError;
    // The ribbon: the wall's outline at the sketch plane, its ends not lengthened.
    WireOffsetAndCloseVisitor visitor(0, 0, false, vector(0, 1, 0), false, true);
    Fw::Status st = traits.getOffsetVisitor(visitor);
    if (st != Fw::eOk)
        return st;
    visitor.setExtendToBox(false);
    ENTITY_LIST pieces;
    if ((st = profile->getLaminarBodies(pieces, true, &visitor)) != Fw::eOk) {
        deleteAll(pieces);
        return st;
    }
    BODY* ribbon = nullptr;
    for (ENTITY* e = pieces.first(); e != nullptr; e = pieces.next()) {
        auto* piece = static_cast<BODY*>(e);
        FwVolume::stripProfileTags(piece);
        if (ribbon == nullptr) {
            ribbon = piece;
        } else if (outcome r = api_boolean(piece, ribbon, UNION); !r.ok()) {
            TsFwErrorMgr::registerAcisError(r);
            deleteAll(pieces);
            return Fw::eAcisError;
        }
    }
    if (Fw::Status moved = applyPatternTransform(ribbon, *data.context()); moved != Fw::eOk) {
        deleteAll(pieces);
        return moved;
    }
    // The caps tell the start cells from the end cells after the split.
    ENTITY_LIST start, end;
    data.getStartAndEndEntities(start, end);
    FwVolume::markTopologyForSelectiveBoolean(start, 1);
    FwVolume::markTopologyForSelectiveBoolean(end, 2);
    BODY* wire = nullptr;
    if (profile->getWire(wire, 1, nullptr, -1) != Fw::eOk || wire == nullptr)
        st = Fw::eGenericError;
    if (st == Fw::eOk)
        st = applyPatternTransform(wire, *data.context());
    if (st == Fw::eOk)
        st = FwRib::prepareOpenProfileTool(data, wire, partBody, ribbon, tool);
    if (st != Fw::eOk) {
        FwVolume::loseTrimAttribs(partBody);
        if (wire != nullptr && !wire->is_deleted())
            api_del_entity(wire);
        if (ribbon != nullptr && !ribbon->is_deleted())
            api_del_entity(ribbon);
    }
    return st;
}

Fw::Status TsFwBlindExtrusion::getDepth(DbRef<TsFwParam>& param) const
{
    param = mDepth;
    return mDepth.isNull() ? Fw::eGenericError : Fw::eOk;
}

Fw::Status TsFwBlindExtrusion::getTraits(TsFwVolWithTrimTraits& traits, int flag) const
{
    if (Fw::Status st = TsFwBasicExtrusion::getTraits(traits, flag); st != Fw::eOk)
        return st;
    auto* t = dynamic_cast<TsFwExtrusionTraits*>(&traits);
    DbRef<TsFwParam> p(mDepth.id(), TsDb::kForRead);
    return t != nullptr && p.isOpen() ? t->setDepth(p->valueString()) : Fw::eOk;
}

Fw::Status TsFwBlindExtrusion::apply(const TsFwVolWithTrimTraits& traits, int isNew)
{
    if (Fw::Status st = TsFwBasicExtrusion::apply(traits, isNew); st != Fw::eOk)
        return st;
    const auto* t = dynamic_cast<const TsFwExtrusionTraits*>(&traits);
    return t != nullptr ? setParam(TsMeDBString(t->depth()), mDepth) : Fw::eOk;
}

namespace {
// The replica of a parameter the source refers to; a source without one keeps none.
bool replicaOf(DGrNodeResolveDb* resolveDb, const DbRef<TsFwParam>& source, DbRef<TsFwParam>& out)
{
    if (source.isNull()) {
        out = DbRef<TsFwParam>();
        return true;
    }
    out.setId(resolveDb->refNewNode(DbRef<TsMeDGrNode>(source.id()), 1).id());
    return !out.isNull();
}
} // namespace

Fw::Status TsFwBasicExtrusion::replicateNode(DGrNodeResolveDb* resolveDb, const TsFwGenericTrimVol& source, int flag)
{
    if (Fw::Status st = TsFwGenericTrimVol::replicateNode(resolveDb, source, flag); st != Fw::eOk)
        return st;
    if (flag != 0)
        return Fw::eOk;
    const auto* from = dynamic_cast<const TsFwBasicExtrusion*>(&source);
    if (from == nullptr || resolveDb == nullptr)
        return Fw::Status(1000);
    mFlip = from->mFlip;
    return replicaOf(resolveDb, from->mDraft, mDraft) ? Fw::eOk : Fw::Status(1000);
}

Fw::Status TsFwBlindExtrusion::replicateNode(DGrNodeResolveDb* resolveDb, const TsFwGenericTrimVol& source, int flag)
{
    if (Fw::Status st = TsFwBasicExtrusion::replicateNode(resolveDb, source, flag); st != Fw::eOk)
        return st;
    if (flag != 0)
        return Fw::eOk;
    const auto* from = dynamic_cast<const TsFwBlindExtrusion*>(&source);
    if (from == nullptr)
        return Fw::Status(1000);
    return replicaOf(resolveDb, from->mDepth, mDepth) ? Fw::eOk : Fw::Status(1000);
}

Tsrn::ErrorStatus TsFwBlindExtrusion::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (Tsrn::ErrorStatus es = TsFwBasicExtrusion::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        mDepth.dwgOutFields(filer, 0);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwBlindExtrusion::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    if (Tsrn::ErrorStatus es = TsFwBasicExtrusion::dwgInFields(filer, version); es != Tsrn::eOk)
        return es;
    const auto kind = filer->filerType();
    if (kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler)
        mDepth.dwgInFields(filer, 0);
    if (kind == TsDb::kUndoFiler)
        tdsNameClear(mDepthDim);
    return filer->filerStatus();
}

namespace {
// The parameter's new expression; a failure is told with its text and answered.
Fw::Status setExpression(const DbRef<TsFwParam>& param, const std::string& text, int messageNumber)
{
    Fw::Status st = Fw::eGenericError;
    {
        DbRef<TsFwParam> p(param.id(), TsDb::kForWrite);
        if (p.isOpen())
            st = p->setNewValue(text, 1);
    }
    if (st != Fw::eOk)
        tsutPrintf(messageOrDefault("\n%s", 14, messageNumber), TsFwErrorMgr::getErrorMessage(st).c_str());
    return st;
}
} // namespace

Fw::Status TsFwBasicExtrusion::editDimensions()
{
    std::string text;
    double value = 0;
    if (Fw::Status st =
            FwVolume::promptForParamExpression(mDraft.id(), messageOrDefault("New draft angle", 14, 1), text, value);
        st != Fw::eOk)
        return st;
    if (std::fabs(value) > 90.0) {
        tsutPrintf("%s", messageOrDefault("\nDraft angle must be between -90 and 90 degrees.", 14, 2));
        return Fw::Status(5032);
    }
    return setExpression(mDraft, text, 3);
}

Fw::Status TsFwBlindExtrusion::editDimensions()
{
    const bool midplane = getTrimType() == 4;
    std::string text;
    double value = 0;
    if (Fw::Status st = FwVolume::promptForParamExpression(
            mDepth.id(), messageOrDefault("New extrusion depth", 14, midplane ? 20 : 8), text, value);
        st != Fw::eOk)
        return st;
    if (value <= 0.0) {
        tsutPrintf("%s", messageOrDefault("\nExtrusion depth must be greater than 0.0.", 14, midplane ? 21 : 9));
        return Fw::Status(5032);
    }
    if (Fw::Status st = TsFwBasicExtrusion::editDimensions(); st != Fw::eOk)
        return st;
    return setExpression(mDepth, text, midplane ? 22 : 10);
}

Fw::Status TsFwBasicExtrusion::prepareForExtFaceTerminations(TsFwVolTrimComputeData& data)
{
    if (Fw::Status st = TsFwGenericTrimVol::prepareForExtFaceTerminations(data); st != Fw::eOk)
        return st;
    // The feature may be open already (the update holds it while it computes).
    const TsDbObjectId partId = featurePartId(feature().id());
    TsFwExtrusionTraits traits(DbRef__TsFwPart(partId), 0);
    return prepareExtendedFaces(traits, data);
}
