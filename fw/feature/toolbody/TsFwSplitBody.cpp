#include "feature/toolbody/TsFwSplitBody.h"

#include "feature/toolbody/TsFwSplitFaces.h"
#include "feature/toolbody/TsFwSplitFeatTraits.h"

#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "depid/ATTRIB_FACE_SPLIT_CMD_LISTENER.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/FwTagProtocol.h"
#include "depid/TsFwFaceId.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwObjectRead.h"
#include "feature/FwPartRead.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "part/TsFwPart.h"

#include <vmekcom/FwCustomFilters.h>
#include <gkr/api.h>
#include <gkr/attrib.h>
#include <gkr/bulletin.h>
#include <gkr/entity_list.h>
#include <gkr/geom_queries.h>
#include <gkr/topology.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <string>

FW_DEFINE_DATABASE(TsFwSplitBody, TsFwSplitFeat, "FWSPLITBODY")

namespace {

constexpr Fw::Status kOk = Fw::eOk;
const TsFwVersion kOrientByLineFiled(4, 0, 0, 12);
const TsFwVersion kLumpCheck(4, 0, 0, 14);
const TsFwVersion kNormalSide(5, 0, 0, 14);

} // namespace

TsFwSplitBody::TsFwSplitBody() = default;
TsFwSplitBody::TsFwSplitBody(const DbRef__TsFwPart& part, bool install) : TsFwSplitFeat(part, install) {}
TsFwSplitBody::TsFwSplitBody(const TsFwSplitBody& other)
    : TsFwSplitFeat(other), mFlipNormal(other.mFlipNormal), mOrientToolByLine(other.mOrientToolByLine)
{
}
TsFwSplitBody::~TsFwSplitBody() = default;

// --- making and traits ---------------------------------------------------------------------

bool TsFwSplitBody::isValidTraits(const TsFwSplitFeatTraits& t)
{
    return TsFwSplitFeat::isValidTraits(t) &&
           (t.splitingFace() != nullptr || !t.splitingPlane().isNull() || !t.splitingProfile().isNull());
}

Fw::Status TsFwSplitBody::make(DbRef<TsFwSplitBody>& out, const TsFwSplitFeatTraits& traits)
{
    if (!isValidTraits(traits))
        return kFailed;
    TsDbObjectId made;
    const Fw::Status st = addWithTraits(new TsFwSplitBody(traits.getPart(), true), traits, made);
    if (st == kOk)
        out = DbRef<TsFwSplitBody>(made);
    return st;
}

Fw::Status TsFwSplitBody::applyTraits(const TsFwSplitFeatTraits& traits)
{
    if (!TsFwSplitFaces::isValidTraits(traits))
        return kFailed;
    TsFwSplitFeatTraits copy;
    traits.makeCopy(copy);
    if (const Fw::Status st = TsFwSplitFeat::applyTraits(copy); st != kOk)
        return st;
    assertWriteEnabled();
    mFlipNormal = copy.flipNormal() != 0 ? 1 : 0;
    return kOk;
}

void TsFwSplitBody::setFlipNormal(bool flip)
{
    assertWriteEnabled();
    mFlipNormal = flip ? 1 : 0;
}

Fw::Status TsFwSplitBody::getTraits(TsFwFeatureTraits& out, int flag) const
{
    auto* traits = TsFwSplitFeatTraits::cast(&out);
    if (traits == nullptr || out.isA() != TsFwSplitFeatTraits::desc())
        return kFailed;
    traits->clearTraits();
    if (const Fw::Status st = TsFwSplitFeat::getTraits(out, flag); st != kOk)
        return st;
    traits->setFlipNormal(mFlipNormal);
    traits->setSplitBody(1);
    return kOk;
}

// --- pipeline -------------------------------------------------------------------------------

Fw::Status TsFwSplitBody::makeToolBody(BODY*& tool, const TsFwComputeContext& context, bool)
{
    return TsFwSplitFeat::makeToolBody(tool, context, mOrientToolByLine);
}

Fw::Status TsFwSplitBody::prelimToolTagAssign(BODY* tool)
{
    if (rSplitingProfile().isNull())
        return TsFwSplitFeat::prelimToolTagAssign(tool);
    ENTITY_LIST faces;
    if (tool == nullptr || !api_get_faces(tool, faces).ok())
        return kFailed;
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        SURFACE* s = face->geometry();
        if (s == nullptr || find_attrib(s) != nullptr)
            continue;
        ENTITY_LIST coedges;
        if (!api_get_coedges(face, coedges).ok())
            return kFailed;
        int segment = -1;
        for (int k = 0; k < coedges.count() && segment < 0; ++k) {
            std::vector<std::uint16_t> tags;
            FwVolume::collectProfileTags(coedges[k], tags);
            if (!tags.empty())
                segment = tags.front();
        }
        if (segment < 0)
            continue;
        api_bb_begin();
        new ATTRIB_STAG(s, TsFwDepMgr::currentParentFeatureIdList(), DbRef__TsFwFeature(objectId()),
                        segment + 0x10000);
        outcome r;
        api_bb_end(r);
    }
    return kOk;
}

Fw::Status TsFwSplitBody::prelimPartTagAssign()
{
    TsMeWriteAccess access(partId());
    auto* part = TsFwPart::cast(access.object());
    BODY* body = part != nullptr ? part->bodyToModify() : nullptr;
    ENTITY_LIST faces;
    if (body == nullptr || !api_get_faces(body, faces).ok())
        return kFailed;
    api_bb_begin();
    for (int i = 0; i < faces.count(); ++i)
        new ATTRIB_FACE_SPLIT_CMD_LISTENER(faces[i], i, i, i);
    outcome r;
    api_bb_end(r);
    return r.ok() ? kOk : kKernelFailed;
}

int TsFwSplitBody::lumpsMissed(BODY* body, BODY* tool, int& lumpCount)
{
    lumpCount = 0;
    ENTITY_LIST lumps;
    if (body == nullptr || tool == nullptr || !api_get_lumps(body, lumps).ok())
        return -1;
    lumpCount = lumps.count();
    // Each curve of the slice names the part face it lies on, and so the lump it cuts.
    ENTITY_LIST sheetFaces;
    api_get_faces(tool, sheetFaces);
    unit_vector n;
    if (sheetFaces.count() == 0 || !planar_face_normal(static_cast<FACE*>(sheetFaces[0]), n))
        n = unit_vector(0, 0, 1);
    BODY* graph = nullptr;
    if (!api_slice(body, tool, n, graph).ok() || graph == nullptr) {
        if (graph != nullptr)
            api_del_entity(graph);
        return lumpCount;
    }
    ENTITY_LIST coedges;
    api_get_coedges(graph, coedges);
    for (int i = 0; i < coedges.count() && lumps.iteration_count() > 0; ++i) {
        auto* a = static_cast<ATTRIB_INTCOED*>(find_attrib(coedges[i], ATTRIB_SYS_TYPE, ATTRIB_INTCOED_TYPE));
        if (a != nullptr && a->face != nullptr && a->face->shell() != nullptr)
            lumps.remove(a->face->shell()->lump());
    }
    api_del_entity(graph);
    return lumps.iteration_count();
}

bool TsFwSplitBody::checkToolCutsAllLumps(BODY* body, BODY* tool)
{
    int lumps = 0;
    const int missed = lumpsMissed(body, tool, lumps);
    return missed >= 0 && (lumps == 1 || missed == 0);
}

Fw::Status TsFwSplitBody::applyToolBody(BODY*& tool)
{
    TsMeWriteAccess access(partId());
    auto* part = TsFwPart::cast(access.object());
    BODY* body = part != nullptr ? part->bodyToModify() : nullptr;
    if (body == nullptr || tool == nullptr)
        return kFailed;
    int lumps = 0;
    const int missed = lumpsMissed(body, tool, lumps);
    if (missed < 0)
        return kFailed;
    if (missed == lumps) {
        tsutPrintf("\nThe split %s does not cross the part: nothing to split.", name());
        return kMissesLump;
    }
    if (!isFlagBitOn(kSkipLumpCheck) && lumps > 1 && missed > 0)
        return kMissesLump;
    if (mFlipNormal == 0)
        api_reverse_body(tool);
    const outcome r = api_subtract(tool, body);
    if (!r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return kKernelFailed;
    }
    // The subtraction consumed the sheet.
    tool = nullptr;
    ENTITY_LIST left;
    api_get_lumps(body, left);
    if (left.count() == 0) {
        tsutPrintf("\nThe split %s would leave nothing of the part.", name());
        return kFailed;
    }
    return kOk;
}

// --- names ------------------------------------------------------------------------------

const char* TsFwSplitBody::uiName() const
{
    static const std::string name = TsFwAppl::getMessage(1922);
    return name.c_str();
}

TsMeDBString TsFwSplitBody::userName() const { return TsMeDBString(TsFwAppl::getMessage(1946).c_str()); }

unsigned long TsFwSplitBody::customFilter() const { return FW_SPLIT_BODY_FEAT; }

void TsFwSplitBody::list() const
{
    TsFwSplitFeat::list();
    tsutPrintf(mFlipNormal != 0 ? "\n  Keeps the side the splitting object's direction points to."
                                : "\n  Keeps the side away from the splitting object's direction.");
}

// --- record -----------------------------------------------------------------------------

Tsrn::ErrorStatus TsFwSplitBody::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus es = TsFwSplitFeat::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    filer->writeBoolean(mFlipNormal != 0 ? 1 : 0);
    filer->writeBool(mOrientToolByLine);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwSplitBody::dwgInFields(TsDbDwgFiler* filer)
{
    if (const Tsrn::ErrorStatus es = TsFwSplitFeat::dwgInFields(filer); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    std::int32_t flip = 0;
    filer->readBoolean(&flip);
    mFlipNormal = flip != 0 ? 1 : 0;
    if (kind == TsDb::kUndoFiler) {
        filer->readBool(&mOrientToolByLine);
        return filer->filerStatus();
    }
    const TsFwVersion v = TsFwAppl::getDatabaseVersion(filer->database() ? filer->database() : database());
    if (v < kLumpCheck)
        setFlagBitOn(kSkipLumpCheck);
    if (v < kNormalSide)
        setFlagBitOn(kConvertLegacyNormal);
    if (v < kOrientByLineFiled)
        mOrientToolByLine = false;
    else
        filer->readBool(&mOrientToolByLine);
    return filer->filerStatus();
}

void TsFwSplitBody::postRestore()
{
    TsFwSplitFeat::postRestore();
    if (!isFlagBitOn(kConvertLegacyNormal) || !rSplitingPlane().isNull())
        return;
    if (rSplitingFaceId().isNull())
        return;  // a split line's side is found again when its sheet is first made
    BODY* body = nullptr;
    {
        FwPartRead p(partId());
        body = p ? p->getBody() : nullptr;
    }
    ENTITY_LIST faces;
    if (body == nullptr || !api_get_faces(body, faces).ok())
        return;
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        bool mine = false;
        for (ATTRIB* a = find_attrib(face->geometry(), get_ATTRIB_FW_TYPE(), ATTRIB_STAG_TYPE); a != nullptr;
             a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), ATTRIB_STAG_TYPE))
            mine = mine || static_cast<ATTRIB_STAG*>(a)->featureId().leafFeature().id() == objectId();
        vector n;
        if (mine && getPlanarFaceNormal(face, n) == kOk) {
            assertWriteEnabled();
            setLegacyNormal(n);
            return;
        }
    }
}

int TsFwSplitBody::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    const int st = TsFwSplitFeat::replicateFrom(source, resolver);
    const auto* from = TsFwSplitBody::cast(&source);
    if (from == nullptr)
        return 15;
    mFlipNormal = from->mFlipNormal;
    mOrientToolByLine = from->mOrientToolByLine;
    return st;
}
