/*
 * Cuts a part's body with a sheet and takes away the material on one side. The base class builds
 * the sheet, the two prelim stages tag the sheet's faces and the part's, and applyToolBody checks
 * that the sheet crosses the lumps before it subtracts. mFlipNormal picks the side that goes, and
 * mOrientToolByLine is handed on when the sheet is made. Both are filed with the record. For
 * records older than kNormalSide, postRestore looks for the side in the cut faces still on the
 * part, which it finds through the tags on their surfaces.
 */
#include "feature/toolbody/TsFwSplitBody.h"

#include "feature/toolbody/TsFwSplitFaces.h"
#include "feature/toolbody/TsFwSplitFeatTraits.h"

#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "depid/ATTRIB_FACE_SPLIT_CMD_LISTENER.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/FwTagProtocol.h"
#include "depid/TsFwFaceId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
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
#include <gkr/geometry.h>
#include <gkr/tolerances.h>
#include <gkr/topology.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <string>
#include <vector>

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
    // There is no default cutter: on top of the base class's rules a face, a plane or a profile
    // has to be set.
    return TsFwSplitFeat::isValidTraits(t) &&
           (t.splitingFace() != nullptr || !t.splitingPlane().isNull() || !t.splitingProfile().isNull());
}

Fw::Status TsFwSplitBody::make(DbRef<TsFwSplitBody>& out, const TsFwSplitFeatTraits& traits)
{
    if (!isValidTraits(traits))
        return kFailed;
    TsDbObjectId made;
    // `out` is written only on success, so the reference a caller already holds survives a
    // refusal.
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
    // The base class goes first: when it refuses, the flip stays as it was.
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
    // Only the exact traits class is accepted. The cast alone would let a derived class through,
    // so the class descriptor is compared as well.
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
    // The caller's orientation flag is ignored and the stored one decides. convertSplitLineSide
    // needs a fixed orientation and so calls the base class's version directly.
    return TsFwSplitFeat::makeToolBody(tool, context, mOrientToolByLine);
}

Fw::Status TsFwSplitBody::prelimToolTagAssign(BODY* tool)
{
    // Only a split line is named here, each sheet face by the profile segment found on its
    // coedges. The tag goes on the surface, not the face, and that is where postRestore looks for
    // it.
    if (rSplitingProfile().isNull())
        return TsFwSplitFeat::prelimToolTagAssign(tool);
    ENTITY_LIST faces;
    if (tool == nullptr || !api_get_faces(tool, faces).ok())
        return kFailed;
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        SURFACE* s = face->geometry();
        // A surface that has any attribute is passed over, so one shared by two faces is tagged
        // once.
        if (s == nullptr || find_attrib(s) != nullptr)
            continue;
        ENTITY_LIST coedges;
        if (!api_get_coedges(face, coedges).ok())
            return kFailed;
        // -1 means no tag seen yet. The tags are unsigned 16-bit numbers, so 0 is a real segment.
        // The first tagged coedge settles the face, and a face with none stays untagged.
        int segment = -1;
        for (int k = 0; k < coedges.count() && segment < 0; ++k) {
            std::vector<std::uint16_t> tags;
            FwVolume::collectProfileTags(coedges[k], tags);
            if (!tags.empty())
                segment = tags.front();
        }
        if (segment < 0)
            continue;
        // The offset lifts the segment above the 16-bit range: segment 3 is stored as 65539, which
        // no bare profile tag can equal.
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
    // Each face is marked with its index, 0, 1, 2 and so on, within one board. The attribute
    // attaches itself to the face in its constructor, so the pointer from new is not kept.
    api_bb_begin();
    for (int i = 0; i < faces.count(); ++i)
        new ATTRIB_FACE_SPLIT_CMD_LISTENER(faces[i], i, i, i);
    outcome r;
    api_bb_end(r);
    return r.ok() ? kOk : kKernelFailed;
}

// Works by elimination: it lists all lumps, slices the body with the sheet and strikes out each
// lump that has a slice curve on one of its faces. With three lumps and curves on two of them it
// returns 1 and sets lumpCount to 3.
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
    // The slice wants a direction. The first sheet face gives it when planar; otherwise Z is used.
    if (sheetFaces.count() == 0 || !planar_face_normal(static_cast<FACE*>(sheetFaces[0]), n))
        n = unit_vector(0, 0, 1);
    BODY* graph = nullptr;
    if (!api_slice(body, tool, n, graph).ok() || graph == nullptr) {
        if (graph != nullptr)
            api_del_entity(graph);
        // A slice that fails or gives no graph counts as missing every lump, so applyToolBody
        // refuses it before subtracting.
        return lumpCount;
    }
    ENTITY_LIST coedges;
    api_get_coedges(graph, coedges);
    // remove leaves a gap in the entity list that count() would still include, so
    // iteration_count() is used for the lumps left. At zero the search can stop early.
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
    // A one-lump body passes here even when the sheet misses it; applyToolBody catches that case
    // by comparing missed with lumps.
    return missed >= 0 && (lumps == 1 || missed == 0);
}

// `tool` is a reference so that the caller sees it turn null once the subtraction has used up the
// sheet. On the returns before the subtraction the pointer is unchanged.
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
    // A complete miss is refused even with kSkipLumpCheck on; the flag excuses only a partial one.
    // Of three lumps, 3 missed stops here, while 1 missed stops below unless the flag is set.
    if (missed == lumps) {
        tsutPrintf("\nThe split %s does not cross the part: nothing to split.", name());
        return kMissesLump;
    }
    if (!isFlagBitOn(kSkipLumpCheck) && lumps > 1 && missed > 0)
        return kMissesLump;
    // The subtraction removes what lies behind the sheet's faces. A sheet facing +Z would take the
    // material below it; turned round for flip 0, it takes the material above, the side it first
    // faced.
    if (mFlipNormal == 0)
        api_reverse_body(tool);
    const outcome r = api_subtract(tool, body);
    if (!r.ok()) {
        TsFwErrorMgr::registerAcisError(r);
        return kKernelFailed;
    }
    // The subtraction consumed the sheet.
    tool = nullptr;
    // A subtraction that succeeds can still leave an empty body, so the lumps are counted again.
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
    // The returned pointer has to outlive the call, so the text sits in a static, looked up on the
    // first call only.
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
    // Other filers get the base record alone, and replicateFrom carries the two flags to a copy.
    // dwgInFields reads in this order and under the same test, so the two must change together.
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
    // An undo record is always in the present layout, so both flags are read without a version
    // test.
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
    // Runs only for records that dwgInFields marked. With a splitting plane it returns at once and
    // the mark stays set.
    if (!isFlagBitOn(kConvertLegacyNormal) || !rSplitingPlane().isNull())
        return;
    if (rSplitingFaceId().isNull() && rSplitingProfile().isNull())
        return;
    BODY* body = nullptr;
    {
        FwPartRead p(partId());
        body = p ? p->getBody() : nullptr;
    }
    ENTITY_LIST faces;
    if (body == nullptr || !api_get_faces(body, faces).ok())
        return;
    // The faces this split left on the part: pieces of its tool sheet.
    std::vector<FACE*> tagged;
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        bool mine = false;
        // A surface can carry tags of several features, so the whole chain is walked and not just
        // its first entry.
        for (ATTRIB* a = find_attrib(face->geometry(), get_ATTRIB_FW_TYPE(), ATTRIB_STAG_TYPE); a != nullptr;
             a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), ATTRIB_STAG_TYPE))
            mine = mine || static_cast<ATTRIB_STAG*>(a)->featureId().leafFeature().id() == objectId();
        if (mine)
            tagged.push_back(face);
    }
    if (tagged.empty())
        return;
    if (!rSplitingProfile().isNull()) {
        convertSplitLineSide(tagged);
        return;
    }
    // For a splitting face the first planar cut face is enough. When all of them are curved,
    // nothing is set and the mark remains.
    for (FACE* face : tagged) {
        vector n;
        if (getPlanarFaceNormal(face, n) == kOk) {
            assertWriteEnabled();
            setLegacyNormal(n);
            return;
        }
    }
}

namespace {

// The outward normal of a face at a point on it.
vector outwardNormalAt(FACE* face, const position& at)
{
    position foot;
    unit_vector n;
    // point_perp gives the surface's own normal, which a reversed face turns round: a +Z plane
    // under a REVERSED face yields -Z.
    face->geometry()->equation().point_perp(at, foot, &n);
    return face->sense() == REVERSED ? -1.0 * vector(n) : vector(n);
}

// A point of the face: its first vertex.
bool pointOf(FACE* face, position& at)
{
    // A face without vertices, such as a whole sphere, has no point to give, and sameSurface then
    // reports no match.
    ENTITY_LIST vertices;
    if (!api_get_vertices(face, vertices).ok() || vertices.count() == 0)
        return false;
    at = static_cast<VERTEX*>(vertices[0])->geometry()->coords();
    return true;
}

// Whether sheet face t lies on the surface of part face p (planes: coplanar; cylinders:
// one cylinder), and if so whether their outward normals agree there.
bool sameSurface(FACE* t, FACE* p, bool& agree)
{
    const surface& st = t->geometry()->equation();
    const surface& sp = p->geometry()->equation();
    if (st.type() != sp.type() || (st.type() != plane_type && st.type() != cone_type))
        return false;
    position at;
    if (!pointOf(t, at))
        return false;
    position foot;
    unit_vector np;
    sp.point_perp(at, foot, &np);
    // This refuses parallel planes lying apart, which would pass the direction test below.
    if ((foot - at).len() > resabs)
        return false;
    if (st.type() == plane_type) {
        const unit_vector nt = static_cast<const plane&>(st).normal;
        // Here * is the cross product and % the dot product. The cross length is the sine of the
        // angle, so 0.1 allows about 5.7 degrees. Opposite normals pass as well; `agree` tells
        // them apart at the end.
        if ((nt * static_cast<const plane&>(sp).normal).len() > 0.1)
            return false;
    } else {
        // Two cylinders touching along a line, with radii 5 and 8, share a point and an axis
        // direction, so the radii are compared too.
        const auto& ct = static_cast<const cone&>(st);
        const auto& cp = static_cast<const cone&>(sp);
        if ((vector(ct.base.normal) * vector(cp.base.normal)).len() > 0.1 ||
            std::fabs(ct.base.major_axis.len() - cp.base.major_axis.len()) > resabs)
            return false;
    }
    agree = (outwardNormalAt(t, at) % outwardNormalAt(p, at)) > 0;
    return true;
}

} // namespace

void TsFwSplitBody::convertSplitLineSide(const std::vector<FACE*>& tagged)
{
    assertWriteEnabled();
    clearLegacyNormalMark();
    // The old orientation is kept because a failed search puts both it and the mark back. After a
    // match it stays true, even if the record was read as false.
    const bool kept = mOrientToolByLine;
    mOrientToolByLine = true;
    bool done = false;
    // The sheet is made only to be compared: its board is rolled back.
    api_bb_begin();
    BODY* tool = nullptr;
    if (TsFwSplitFeat::makeToolBody(tool, TsFwComputeAsNormalContext::defaultContext(), true) == kOk &&
        tool != nullptr) {
        ENTITY_LIST sheetFaces;
        api_get_faces(tool, sheetFaces);
        for (int i = 0; i < sheetFaces.count() && !done; ++i)
            for (FACE* p : tagged) {
                bool agree = false;
                // Say the sheet faces +Z. A cut face that also looks to +Z means the material
                // above went, which is what flip 0 does; one that looks to -Z gives flip 1.
                if (sameSurface(static_cast<FACE*>(sheetFaces[i]), p, agree)) {
                    // The cut face looks toward the side that went.
                    mFlipNormal = agree ? 0 : 1;
                    done = true;
                    break;
                }
            }
    }
    // An outcome that holds an error makes api_bb_end undo the board, so the sheet vanishes with
    // it and needs no delete.
    outcome undo(GKR_NOT_SUPPORTED);
    api_bb_end(undo);
    if (!done) {
        setFlagBitOn(kConvertLegacyNormal);
        mOrientToolByLine = kept;
    }
}

int TsFwSplitBody::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    // A non-zero base status does not stop the copying of the flags; it is handed back at the end.
    // A source of another class gives 15 instead.
    const int st = TsFwSplitFeat::replicateFrom(source, resolver);
    const auto* from = TsFwSplitBody::cast(&source);
    if (from == nullptr)
        return 15;
    mFlipNormal = from->mFlipNormal;
    mOrientToolByLine = from->mOrientToolByLine;
    return st;
}
