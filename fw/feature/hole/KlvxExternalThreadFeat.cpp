#include "feature/hole/KlvxExternalThreadFeat.h"

#include "app/FwPartUpdatedWork.h"
#include "app/TrxApi.h"
#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/TsFwEdgeId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwFeatureFaces.h"
#include "feature/FwObjectRead.h"
#include "feature/FwPartRead.h"
#include "feature/hole/FwHoleFaceQueries.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "feature/hole/TsFwThreadDisplay.h"
#include "feature/localmod/TsFwFillet.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"

#include <vmekcom/FwCustomFilters.h>
#include <gkr/api.h>
#include <gkr/face_split.h>
#include <qit/MPreciseDbl.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

FW_DEFINE_DATABASE(KlvxExternalThreadFeat, TsFwCosmeticFeat, "KLVXEXTERNALTHREAD");

namespace {
// The thread's own parameters replaced the stored diameters from this version on.
const TsFwVersion kDiameterParamsFrom(6, 0, 0, 11);
// Displays replaced the display curves from this version on.
const TsFwVersion kDisplaysFrom(6, 0, 0, 9);
constexpr int kThreadColour = 10;
constexpr std::int32_t kMaxFiledRefs = 100000;

Tsrn::ErrorStatus readCount(TsDbDwgFiler* filer, std::int32_t& n)
{
    filer->readInt32(&n);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (n < 0 || n > kMaxFiledRefs) {
        filer->setFilerStatus(Tsrn::eInvalidInput);
        return Tsrn::eInvalidInput;
    }
    return Tsrn::eOk;
}

// Registers the display pass with the application's work after a part's update.
struct RegisterDisplayPass {
    RegisterDisplayPass() { FwPartUpdatedWork::add(&KlvxExternalThreadFeat::displayExtThreadFeats); }
} gRegisterDisplayPass;
} // namespace

KlvxExternalThreadFeat::KlvxExternalThreadFeat() = default;

KlvxExternalThreadFeat::KlvxExternalThreadFeat(const DbRef__TsFwPart& part) : TsFwCosmeticFeat(part, true) {}

KlvxExternalThreadFeat::~KlvxExternalThreadFeat() = default;

DbRef<TsFwParam> KlvxExternalThreadFeat::majorDiameter() const { return mMajor; }
DbRef<TsFwParam> KlvxExternalThreadFeat::minorDiameter() const { return mMinor; }

DbRef<TsFwThreadDisplay> KlvxExternalThreadFeat::display(int i) const
{
    return i >= 0 && i < mDisplays.length() ? mDisplays[i] : DbRef<TsFwThreadDisplay>();
}

// --- creation and edit ------------------------------------------------------------------

Fw::Status KlvxExternalThreadFeat::make(const KlvxExternalThreadTraits& traits, DbRef<KlvxExternalThreadFeat>& made)
{
    auto* thread = new (std::nothrow) KlvxExternalThreadFeat(traits.getPart());
    if (thread == nullptr)
        return kNoMemory;
    if (thread->addToDatabase(1) == nullptr) {
        delete thread;
        return kFailed;
    }
    thread->makeName();
    thread->setFeatureColor(kThreadColour);
    const Fw::Status st = thread->applyTraits(traits, true);
    made = DbRef<KlvxExternalThreadFeat>(thread->objectId());
    TsDbDatabase* db = thread->database();
    thread->close();
    if (st != Fw::eOk)
        return st;
    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db).id(), TsDb::kForWrite);
    return mgr.isOpen() ? mgr->updateModel(1, 1, nullptr) : kFailed;
}

Fw::Status KlvxExternalThreadFeat::applyTraits(const KlvxExternalThreadTraits& traits, bool create)
{
    assertWriteEnabled();
    DbRef<TsFwParamScope> scope;
    {
        FwPartRead part(partId());
        if (part)
            scope = DbRef<TsFwParamScope>(part->paramScope().id());
    }
    if (scope.isNull())
        return kFailed;
    mStandard = traits.threadStandard;
    mUnits = traits.units;
    mNominalSize = traits.nominalSize;
    mPitchSeries = traits.pitchSeries;
    mPitch = std::isfinite(traits.pitch) ? traits.pitch : 0.0;
    mFitClass = traits.fitClass;
    mExternal = traits.threadType == 1;
    mThreadAll = traits.threadAll;
    mDisplayThreads = traits.displayThreads;
    return create ? createFromTraits(traits, scope) : editFromTraits(traits, scope);
}

Fw::Status KlvxExternalThreadFeat::makeParam(DbRef<TsFwParam>& out, const std::string& expression,
                                             const DbRef<TsFwParamScope>& scope)
{
    std::string name;
    {
        DbRef<TsFwParamScope> s(scope.id(), TsDb::kForWrite);
        if (!s.isOpen())
            return kFailed;
        name = s->getNextName();
    }
    if (const Fw::Status st = TsFwParam::make(out, name, scope, expression); st != Fw::eOk)
        return st;
    return connectDepNode(DbRef__TsFwDepNode(out.id()));
}

Fw::Status KlvxExternalThreadFeat::addEdgeId(EDGE* edge, DbRef<TsFwEdgeId>& out)
{
    DbRef__TsFwBodyId bodyId;
    {
        FwPartRead part(partId());
        if (part)
            bodyId = DbRef__TsFwBodyId(part->bodyId().id());
    }
    auto* id = new (std::nothrow) TsFwEdgeId(bodyId, edge);
    if (id == nullptr)
        return kNoMemory;
    if (id->addToDatabase(1, nullptr, 1, nullptr) == nullptr) {
        delete id;
        return kFailed;
    }
    const TsDbObjectId made = id->objectId();
    id->close();
    out = DbRef<TsFwEdgeId>(made);
    return connectDepNode(DbRef__TsFwDepNode(made));
}

Fw::Status KlvxExternalThreadFeat::createFromTraits(const KlvxExternalThreadTraits& traits,
                                                    const DbRef<TsFwParamScope>& scope)
{
    if (Fw::Status st = makeParam(mMajor, traits.majorDiameter, scope); st != Fw::eOk)
        return st;
    if (Fw::Status st = makeParam(mMinor, traits.minorDiameter, scope); st != Fw::eOk)
        return st;
    if (Fw::Status st = makeParam(mOffset, traits.offset, scope); st != Fw::eOk)
        return st;
    if (Fw::Status st = makeParam(mLength, traits.threadLength, scope); st != Fw::eOk)
        return st;
    if (traits.edge0 == nullptr)
        return Fw::eOk;
    if (Fw::Status st = addEdgeId(traits.edge0, mStartEdge); st != Fw::eOk)
        return st;
    EDGE* second = traits.edge1;
    if (second == nullptr) {
        // The other end of the threaded face, when the first edge is one of its ends.
        FACE* face = getCylFaceFromEdges(traits.edge0, nullptr);
        const EDGE* low = nullptr;
        const EDGE* high = nullptr;
        if (face == nullptr || FwHole::getCylinderEnds(face, low, high) != 2)
            return Fw::eOk;
        if (low == traits.edge0)
            second = const_cast<EDGE*>(high);
        else if (high == traits.edge0)
            second = const_cast<EDGE*>(low);
        else
            return Fw::eOk;
    }
    return addEdgeId(second, mEndEdge);
}

Fw::Status KlvxExternalThreadFeat::editFromTraits(const KlvxExternalThreadTraits& traits, const DbRef<TsFwParamScope>&)
{
    const std::pair<DbRef<TsFwParam>*, const std::string*> items[] = {
        {&mMajor, &traits.majorDiameter},
        {&mMinor, &traits.minorDiameter},
        {&mOffset, &traits.offset},
        {&mLength, &traits.threadLength},
    };
    for (const auto& [param, text] : items) {
        if (param->isNull())
            continue;
        DbRef<TsFwParam> p(param->id(), TsDb::kForWrite);
        if (!p.isOpen())
            return kFailed;
        if (MPreciseDbl(p->valueString()) == MPreciseDbl(*text))
            continue;
        if (const Fw::Status st = p->setNewValue(*text, 1); st != Fw::eOk) {
            tsutPrintf("\n%s", TsFwErrorMgr::getErrorMessage(st).c_str());
            return st;
        }
    }
    return Fw::eOk;
}

Fw::Status KlvxExternalThreadFeat::getTraits(KlvxExternalThreadTraits& traits) const
{
    const auto text = [](const DbRef<TsFwParam>& p, const std::string& none) {
        FwObjectRead<TsFwParam> r(p.id());
        return r ? r->valueString() : none;
    };
    traits.threadStandard = mStandard;
    traits.units = mUnits;
    traits.nominalSize = mNominalSize;
    traits.majorDiameter = text(mMajor, "");
    traits.minorDiameter = text(mMinor, "");
    traits.pitchSeries = mPitchSeries;
    traits.pitch = mPitch;
    traits.fitClass = mFitClass;
    traits.displayThreads = mDisplayThreads;
    traits.threadType = mExternal ? 1 : 0;
    traits.direction = mDirection;
    traits.majorParam = mMajor;
    traits.minorParam = mMinor;
    traits.offsetParam = mOffset;
    traits.lengthParam = mLength;
    traits.threadAll = mThreadAll;
    traits.offset = text(mOffset, "0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", mThreadLengthValue);
    traits.threadLength = text(mLength, buf);
    traits.diameter = mMaxDiameter;
    traits.edge0 = traits.edge1 = nullptr;
    FwObjectRead<TsFwEdgeId> start(mStartEdge.id());
    if (!start || start->getTarget(traits.edge0, 0) != Fw::eOk)
        return Fw::eOk;
    FwObjectRead<TsFwEdgeId> end(mEndEdge.id());
    if (end && end->getTarget(traits.edge1, 0) != Fw::eOk)
        traits.edge1 = nullptr;
    FACE* face = getCylFaceFromEdges(traits.edge0, traits.edge1);
    traits.cylinderLength = face != nullptr ? std::max(0.0, FwHole::getCylinderLength(face)) : 0.0;
    return Fw::eOk;
}

Fw::Status KlvxExternalThreadFeat::getDataFromTraits(double& offset, double& length) const
{
    Fw::Status st = Fw::eOk;
    offset = 0;
    length = 0;
    if (!mOffset.isNull()) {
        FwObjectRead<TsFwParam> p(mOffset.id());
        st = p ? p->getResult(offset) : kFailed;
    }
    FwObjectRead<TsFwParam> p(mLength.id());
    st = p ? p->getResult(length) : kFailed;
    if (st == Fw::eOk && (!std::isfinite(offset) || !std::isfinite(length) || offset < 0 || length < 0))
        st = kFailed;
    return st;
}

// --- faces a thread goes on ----------------------------------------------------------------

namespace {
const cone* coneOf(const FACE* face)
{
    if (face == nullptr || face->geometry() == nullptr)
        return nullptr;
    const surface& s = face->geometry()->equation();
    return s.type() == cone_type ? static_cast<const cone*>(&s) : nullptr;
}

ATTRIB_STAG* firstStag(const ENTITY* surface)
{
    return static_cast<ATTRIB_STAG*>(find_attrib(const_cast<ENTITY*>(surface), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE));
}

ATTRIB_STAG* nextStag(ATTRIB_STAG* s)
{
    return static_cast<ATTRIB_STAG*>(find_next_attrib(s, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE));
}

// The two faces of an edge (either may be null).
std::pair<FACE*, FACE*> edgeFaces(EDGE* edge)
{
    ENTITY_LIST faces;
    if (edge != nullptr)
        api_get_faces(edge, faces);
    return {faces.count() > 0 ? static_cast<FACE*>(faces[0]) : nullptr,
            faces.count() > 1 ? static_cast<FACE*>(faces[1]) : nullptr};
}

bool edgeOfFace(const EDGE* edge, FACE* face)
{
    ENTITY_LIST edges;
    api_get_edges(face, edges);
    for (int i = 0; i < edges.count(); ++i)
        if (edges[i] == edge)
            return true;
    return false;
}

bool isPlanar(const FACE* f)
{
    return f != nullptr && f->geometry() != nullptr && f->geometry()->equation().type() == plane_type;
}

// The axial range of a face along the cone (distances from its base centre).
interval axialRange(const FACE* face, const cone& c)
{
    SURFACE* s = face->geometry();
    return FwHole::conicalFaceAxialRange(face, s != nullptr ? &c : nullptr);
}

double overlap(const interval& a, const interval& b)
{
    return std::min(a.end_pt(), b.end_pt()) - std::max(a.start_pt(), b.start_pt());
}

// The faces of the body on the surface.
std::vector<FACE*> facesOnSurface(BODY* body, const SURFACE* surface)
{
    std::vector<FACE*> out;
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (int i = 0; i < faces.count(); ++i)
        if (static_cast<FACE*>(faces[i])->geometry() == surface)
            out.push_back(static_cast<FACE*>(faces[i]));
    return out;
}
} // namespace

bool KlvxExternalThreadFeat::canBeThreaded(const FACE* face, bool excludeFillets)
{
    if (face == nullptr || face->geometry() == nullptr)
        return false;
    for (ATTRIB_STAG* s = firstStag(face->geometry()); s != nullptr; s = nextStag(s)) {
        const DbRef__TsFwFeature& leaf = s->featureId().leafFeature();
        FwObjectRead<TsFwFeature> f(leaf.id());
        if (!f)
            return false;
        if (TsFwHoleFeat::cast(f.get()) != nullptr)
            return false;
        if (excludeFillets && TsFwFillet::cast(f.get()) != nullptr)
            return false;
        if (KlvxExternalThreadFeat::cast(f.get()) != nullptr && s->featureId().surfaceId() == kThreaded)
            return false;
    }
    return true;
}

FACE* KlvxExternalThreadFeat::getCylFaceFromEdges(EDGE* edge0, EDGE* edge1)
{
    if (edge0 == nullptr)
        return nullptr;
    const auto [first, second] = edgeFaces(edge0);
    if (first == nullptr)
        return nullptr;
    FACE* a = coneOf(first) != nullptr && canBeThreaded(first, true) ? first : nullptr;
    FACE* b = coneOf(second) != nullptr && canBeThreaded(second, true) ? second : nullptr;
    if (a == nullptr || b == nullptr)
        return a != nullptr ? a : b;
    if (edge1 != nullptr && edgeOfFace(edge1, a) != edgeOfFace(edge1, b))
        return edgeOfFace(edge1, a) ? a : b;
    const EDGE* low = nullptr;
    const EDGE* high = nullptr;
    FwHole::getCylinderEnds(a, low, high);
    return low == edge0 || high == edge0 ? a : b;
}

// --- compute --------------------------------------------------------------------------------

Fw::Status KlvxExternalThreadFeat::compute(const TsFwComputeContext& context)
{
    if (const Fw::Status st = TsFwCosmeticFeat::compute(TsFwComputeAsNormalContext::defaultContext()); st != Fw::eOk)
        return st;
    TsMeWriteAccess access(partId());
    auto* part = TsFwPart::cast(access.object());
    BODY* body = part != nullptr ? part->bodyToModify() : nullptr;
    if (body == nullptr)
        return kFailed;
    part->setHasExternalThreads(true);
    mValidDisplayCurves = 0;

    EDGE* start = nullptr;
    EDGE* end = nullptr;
    {
        FwObjectRead<TsFwEdgeId> s(mStartEdge.id());
        if (!s || s->getTarget(start, 0) != Fw::eOk || start == nullptr) {
            tsutPrintf("\nError - the thread (%s) has lost the edge it starts at.", name());
            return kNoThreadFace;
        }
        FwObjectRead<TsFwEdgeId> e(mEndEdge.id());
        if (e && e->getTarget(end, 0) != Fw::eOk)
            end = nullptr;
    }
    FACE* face = getCylFaceFromEdges(start, end);
    if (face == nullptr) {
        tsutPrintf("\nError - the thread (%s) finds no face to thread.", name());
        return kNoThreadFace;
    }
    const cone* c = coneOf(face);
    if (c == nullptr)
        return kNotACone;
    const cone axis = *c;
    double offset = 0, length = 0;
    if (getDataFromTraits(offset, length) != Fw::eOk)
        return kFailed;

    // The thread starts at the start edge's place along the axis: the centre of its
    // circle, or the root of a planar face it bounds (a plane square to the axis).
    const unit_vector n = axis.base.normal;
    double startAt = 0;
    const auto [f0, f1] = edgeFaces(start);
    const FACE* planar = isPlanar(f0) ? f0 : isPlanar(f1) ? f1 : nullptr;
    if (planar != nullptr) {
        startAt = gkr_cone_axial_param(axis, static_cast<const plane&>(planar->geometry()->equation()).root_point);
        // A plane across the axis at a slant gives the start where the edge crosses it.
        if (std::fabs(static_cast<const plane&>(planar->geometry()->equation()).normal % n) < 0.999999)
            startAt = gkr_cone_axial_param(axis, start->mid_pos());
    } else if (start->geometry() != nullptr && start->geometry()->equation().type() == ellipse_type) {
        startAt = gkr_cone_axial_param(axis, static_cast<const ellipse&>(start->geometry()->equation()).centre);
    } else {
        return kNoThreadFace;
    }

    // The faces on the threaded face's surface and their extent along the axis.
    SURFACE* surf = face->geometry();
    std::vector<FACE*> faces = facesOnSurface(body, surf);
    double lo = 1e300, hi = -1e300;
    for (FACE* f : faces) {
        const interval r = axialRange(f, axis);
        lo = std::min(lo, r.start_pt());
        hi = std::max(hi, r.end_pt());
    }
    const double L = hi - lo;
    if (!(L > resabs))
        return kNoThreadFace;
    if (offset >= L) {
        tsutPrintf("\nError - the thread (%s) starts %g along a face %g long.", name(), offset, L);
        return kFailed;
    }
    if (offset + length > L)
        length = L - offset;
    else if (std::fabs(length) < resabs)
        length = std::fabs(L - offset);
    mThreadLengthValue = length;

    // Away from the start edge, towards the face's middle.
    const interval own = axialRange(face, axis);
    const double dir = own.mid_pt() >= startAt ? 1.0 : -1.0;
    const double s = startAt + dir * offset;
    const double e = s + dir * length;
    if (TsFwComputeAsNormalContext::cast(&context) != nullptr) {
        const vector d = dir * vector(n);
        const position base = axis.base.centre + s * vector(n);
        mDirection = TsGeVector3d(d.x(), d.y(), d.z());
        mBasePoint = TsGePoint3d(base.x(), base.y(), base.z());
    }
    const interval thread(std::min(s, e), std::max(s, e));
    mThreadFull = length >= L - resabs;
    Fw::Status st = Fw::eOk;
    if (!mThreadFull) {
        for (FACE* f : faces) {
            FACE* before = nullptr;
            FACE* after = nullptr;
            FACE* inside = computeSplitFaces(f, before, after, thread);
            st = tagSurfaces(inside, before, after);
        }
    } else {
        st = tagSurfaces(face, nullptr, nullptr);
    }
    const auto radiusAt = [&](double x) {
        const double r = axis.base.major_axis.len();
        return axis.cosine_angle != 0 ? r + x * axis.sine_angle / axis.cosine_angle : r;
    };
    mMaxDiameter = 2 * std::max(std::fabs(radiusAt(thread.start_pt())), std::fabs(radiusAt(thread.end_pt())));
    return st;
}

FACE* KlvxExternalThreadFeat::computeSplitFaces(FACE* face, FACE*& before, FACE*& after, const interval& thread)
{
    before = after = nullptr;
    const cone* c = coneOf(face);
    if (c == nullptr)
        return nullptr;
    const cone axis = *c;
    const interval range = axialRange(face, axis);
    if (overlap(thread, range) < resabs) {
        // Wholly outside the thread.
        before = face;
        return nullptr;
    }
    BODY* body = face->body();
    // The pieces of the face's surface in an axial range, after a split.
    const auto pieceIn = [&](SURFACE* surf, double from, double to) -> FACE* {
        for (FACE* f : facesOnSurface(body, surf)) {
            const interval r = axialRange(f, axis);
            if (r.start_pt() > from - resabs && r.end_pt() < to + resabs)
                return f;
        }
        return nullptr;
    };
    FACE* current = face;
    interval now = range;
    if (now.start_pt() + resabs < thread.start_pt() && thread.start_pt() < now.end_pt() - resabs) {
        SURFACE* surf = current->geometry();
        if (!api_split_face(current, thread.start_pt()).ok())
            return nullptr;
        FACE* low = pieceIn(surf, now.start_pt(), thread.start_pt());
        FACE* high = pieceIn(surf, thread.start_pt(), now.end_pt());
        if (low == nullptr || high == nullptr)
            return nullptr;
        if (api_face_own_surface(low).ok())
            before = low;
        current = high;
        now = axialRange(current, axis);
    }
    if (now.start_pt() + resabs < thread.end_pt() && thread.end_pt() < now.end_pt() - resabs) {
        SURFACE* surf = current->geometry();
        if (!api_split_face(current, thread.end_pt()).ok())
            return current;
        FACE* low = pieceIn(surf, now.start_pt(), thread.end_pt());
        FACE* high = pieceIn(surf, thread.end_pt(), now.end_pt());
        if (low == nullptr || high == nullptr)
            return nullptr;
        if (api_face_own_surface(high).ok())
            after = high;
        current = low;
    }
    // The threaded piece carries a surface of its own, so that its tag names it alone.
    if (!api_face_own_surface(current).ok())
        return nullptr;
    return current;
}

Fw::Status KlvxExternalThreadFeat::tagSurfaces(FACE* threaded, FACE* before, FACE* after)
{
    const DbRef__TsFwFeature self(objectId());
    const std::pair<FACE*, int> pieces[] = {{threaded, kThreaded}, {before, kBelow}, {after, kAbove}};
    for (const auto& [f, id] : pieces) {
        if (f == nullptr || f->geometry() == nullptr)
            continue;
        SURFACE* s = f->geometry();
        while (ATTRIB_STAG* t = firstStag(s))
            t->lose();
        new ATTRIB_STAG(s, TsFwDepMgr::currentParentFeatureIdList(), self, id);
    }
    return Fw::eOk;
}

int KlvxExternalThreadFeat::threadLineCount(double length, double pitch, int threadUnits, bool metricDrawing)
{
    if (!std::isfinite(length) || !std::isfinite(pitch) || pitch <= 0 || length <= 0)
        return 0;
    double count = 0;
    if (threadUnits == 0)
        count = metricDrawing ? length * 0.03937007874015748 * pitch : length * pitch;
    else
        count = metricDrawing ? length / pitch : length * 25.4 / pitch;
    if (!std::isfinite(count) || count > kMaxThreadLines)
        return -1;
    return static_cast<int>(std::floor(count + 0.5));
}

int KlvxExternalThreadFeat::computeThreads(double length) const
{
    bool metric = true;
    if (TsDbDatabase* db = database())
        metric = db->measurement() != 0;
    const int n = threadLineCount(length, mPitch, mUnits, metric);
    if (n < 0) {
        tsutPrintf("\nThe thread (%s) would need more than %d lines: none are drawn.", name(), kMaxThreadLines);
        return 0;
    }
    if (n == 0 && !(std::isfinite(mPitch) && mPitch > 0))
        tsutPrintf("\nThe thread (%s) has no pitch: no thread lines are drawn.", name());
    return n;
}

// --- displays -------------------------------------------------------------------------------

int KlvxExternalThreadFeat::checkDisplay(const TsFwFeatureId& id, int index) const
{
    for (int i = 0; i < mDisplays.length(); ++i) {
        FwObjectRead<TsFwThreadDisplay> d(mDisplays[i].id());
        if (d && !d->isErased() && d->validate(id, index))
            return i;
    }
    for (int i = 0; i < mDisplays.length(); ++i) {
        // An erased display of the face (a thread shown again) is brought back.
        DbRef<TsFwThreadDisplay> d(mDisplays[i].id(), TsDb::kForRead, true);
        if (d.isOpen() && d->validate(id, index))
            return i;
    }
    return -1;
}

int KlvxExternalThreadFeat::createThreadDisplay(const DbRef<TsFwPart>& part, const TsFwFeatureId& id, int index)
{
    assertWriteEnabled();
    TsDbObjectId block;
    {
        FwObjectRead<TsFwPart> p(part.id());
        if (p)
            block = p->ownerId();
    }
    TsDbBlockTableRecord* owner = nullptr;
    if (block.isNull() || tsdbOpenObject(owner, block, TsDb::kForWrite) != Tsrn::eOk)
        return -1;
    auto* display = new (std::nothrow) TsFwThreadDisplay(DbRef__TsFwFeature(objectId()), id, mExternal, index);
    if (display == nullptr) {
        owner->close();
        return -1;
    }
    TsDbObjectId made;
    const Tsrn::ErrorStatus es = owner->appendTsDbEntity(made, display);
    owner->close();
    if (es != Tsrn::eOk) {
        delete display;
        return -1;
    }
    display->close();
    mDisplays.append(DbRef<TsFwThreadDisplay>(made));
    return mDisplays.length() - 1;
}

bool KlvxExternalThreadFeat::makeDisplay(const DbRef<TsFwPart>& part, FACE* face, int index, const TsFwFeatureId& id,
                                         int count)
{
    assertWriteEnabled();
    int i = checkDisplay(id, index);
    if (i < 0)
        i = createThreadDisplay(part, id, index);
    if (i < 0)
        return false;
    DbRef<TsFwThreadDisplay> d(mDisplays[i].id(), TsDb::kForWrite, true);
    if (!d.isOpen())
        return false;
    if (d->isErased())
        d->erase(false);
    int colour = getFeatureColor();
    if (colour == kNoColor) {
        FwObjectRead<TsFwPart> p(part.id());
        colour = p ? p->colorIndex() : 0;
    }
    d->setThreadData(face, count, mDisplayThreads, colour);
    return true;
}

void KlvxExternalThreadFeat::resetThreadDisplay()
{
    for (int i = 0; i < mDisplays.length(); ++i) {
        DbRef<TsFwThreadDisplay> d(mDisplays[i].id(), TsDb::kForWrite, true);
        if (d.isOpen())
            d->setDisplayed(false);
    }
}

void KlvxExternalThreadFeat::redrawThreadDisplay()
{
    assertWriteEnabled();
    DbRefTsMeValArray<TsFwThreadDisplay> kept;
    for (int i = 0; i < mDisplays.length(); ++i) {
        DbRef<TsFwThreadDisplay> d(mDisplays[i].id(), TsDb::kForWrite, true);
        if (!d.isOpen())
            continue;
        if (d->isDisplayed()) {
            kept.append(mDisplays[i]);
            continue;
        }
        if (!d->isErased()) {
            d->setEraseProgrammatically(1);
            d->erase();
            d->setEraseProgrammatically(0);
        }
    }
    mDisplays = kept;
}

void KlvxExternalThreadFeat::displayExtThreadFeats(const TsDbObjectId& partId)
{
    DbRef<TsFwPart> part(partId, TsDb::kForRead);
    if (!part.isOpen() || !part->hasExternalThreads())
        return;
    TsFwFeatureTsMeDbRefArray threads;
    part->getFeature(KlvxExternalThreadFeat::desc(), threads);
    BODY* body = part->getBody();
    part.release();
    for (int i = 0; i < threads.length(); ++i) {
        DbRef<KlvxExternalThreadFeat> t(threads[i].id(), TsDb::kForWrite);
        if (t.isOpen())
            t->resetThreadDisplay();
    }
    ENTITY_LIST faces;
    if (body != nullptr)
        api_get_faces(body, faces);
    for (int index = 0; index < faces.count(); ++index) {
        auto* face = static_cast<FACE*>(faces[index]);
        if (!FwHole::isValidConicalFace(face))
            continue;
        for (ATTRIB_STAG* s = firstStag(face->geometry()); s != nullptr; s = nextStag(s)) {
            const TsFwFeatureId& id = s->featureId();
            if (id.surfaceId() != kThreaded)
                continue;
            DbRef<KlvxExternalThreadFeat> t(id.leafFeature().id(), TsDb::kForWrite);
            if (!t.isOpen())
                continue;
            double length = FwHole::getCylinderLength(face);
            if (!(length > 0))
                length = 1.0;
            const int count = t->computeThreads(length);
            // A display that cannot be made leaves the face without lines; the thread
            // is closed on every path by its reference.
            t->makeDisplay(DbRef<TsFwPart>(partId), face, index, id, count);
            break;
        }
    }
    for (int i = 0; i < threads.length(); ++i) {
        DbRef<KlvxExternalThreadFeat> t(threads[i].id(), TsDb::kForWrite);
        if (t.isOpen())
            t->redrawThreadDisplay();
    }
}

void KlvxExternalThreadFeat::setDisplayThreads(bool on)
{
    assertWriteEnabled();
    mDisplayThreads = on;
    for (int i = 0; i < mDisplays.length(); ++i) {
        DbRef<TsFwThreadDisplay> d(mDisplays[i].id(), TsDb::kForWrite);
        if (d.isOpen())
            d->setVisibility(on ? TsDb::kVisible : TsDb::kInvisible);
    }
}

void KlvxExternalThreadFeat::eraseDisplays()
{
    for (int i = 0; i < mDisplays.length(); ++i) {
        DbRef<TsFwThreadDisplay> d(mDisplays[i].id(), TsDb::kForWrite);
        if (!d.isOpen() || d->isErased())
            continue;
        d->setEraseProgrammatically(1);
        d->erase();
        d->setEraseProgrammatically(0);
    }
    mDisplays.removeAll();
}

int KlvxExternalThreadFeat::auditDisplays()
{
    assertWriteEnabled();
    DbRefTsMeValArray<TsFwThreadDisplay> kept;
    for (int i = 0; i < mDisplays.length(); ++i) {
        FwObjectRead<TsFwThreadDisplay> d(mDisplays[i].id());
        if (d)
            kept.append(mDisplays[i]);
    }
    const int dropped = mDisplays.length() - kept.length();
    mDisplays = kept;
    return dropped;
}

Tsrn::ErrorStatus KlvxExternalThreadFeat::subErase(bool erasing)
{
    const Tsrn::ErrorStatus es = TsFwCosmeticFeat::subErase(erasing);
    if (es == Tsrn::eOk && erasing && !isUndoing() && !isTransactionAborting())
        eraseDisplays();
    return es;
}

// --- names ----------------------------------------------------------------------------------

const char* KlvxExternalThreadFeat::uiName() const { return mExternal ? "External Thread" : "Internal Thread"; }

TsMeDBString KlvxExternalThreadFeat::userName() const { return TsMeDBString(uiName()); }

unsigned long KlvxExternalThreadFeat::customFilter() const { return FW_EXTERNAL_THREAD; }

void KlvxExternalThreadFeat::list() const
{
    TsFwCosmeticFeat::list();
    double major = 0;
    FwObjectRead<TsFwParam> p(mMajor.id());
    if (p)
        p->getResult(major);
    tsutPrintf("\nThread %s %s %s: major diameter %g, length %g%s, %d displayed face(s).", mStandard.c_str(),
               mNominalSize.c_str(), mPitchSeries.c_str(), major, mThreadLengthValue, mThreadFull ? " (full)" : "",
               mDisplays.length());
}

Fw::Status KlvxExternalThreadFeat::edit(TsFwFeatureId& id)
{
    Klvx::Fw::TrxApi* api = Klvx::Fw::TrxApi::get();
    if (api == nullptr)
        return kFailed;
    // The module applies what the user changed (applyTraits); the update is the caller's.
    return static_cast<Fw::Status>(api->editExternalThread(objectId(), id, 1));
}

// --- record ---------------------------------------------------------------------------------

Tsrn::ErrorStatus KlvxExternalThreadFeat::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (const Tsrn::ErrorStatus es = TsFwCosmeticFeat::dwgOutFields(filer); es != Tsrn::eOk)
        return es;
    const TsDb::FilerType kind = filer->filerType();
    if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
        return filer->filerStatus();
    mStartEdge.dwgOutFields(filer);
    mEndEdge.dwgOutFields(filer);
    mLength.dwgOutFields(filer);
    mOffset.dwgOutFields(filer);
    filer->writeString(mNominalSize);
    filer->writeString(mPitchSeries);
    filer->writeString(mFitClass);
    filer->writeDouble(mPitch);
    mMinor.dwgOutFields(filer);
    mMajor.dwgOutFields(filer);
    filer->writeInt32(mUnits);
    filer->writeBool(mDisplayThreads);
    filer->writeBool(mThreadAll);
    filer->writeDouble(mMaxDiameter);
    filer->writePoint3d(mBasePoint);
    filer->writeVector3d(mDirection);
    filer->writeBool(mExternal);
    filer->writeBool(mThreadFull);
    filer->writeDouble(mThreadLengthValue);
    filer->writeInt32(mDisplays.length());
    for (int i = 0; i < mDisplays.length(); ++i)
        mDisplays[i].dwgOutFields(filer);
    filer->writeString(mStandard);
    return filer->filerStatus();
}

Tsrn::ErrorStatus KlvxExternalThreadFeat::dwgInFields(TsDbDwgFiler* filer)
{
    const TsDb::FilerType kind = filer->filerType();
    const bool undo = kind == TsDb::kUndoFiler;
    const TsFwVersion version = undo ? TsFwAppl::getImageVersion()
                                     : TsFwAppl::getDatabaseVersion(filer->database() ? filer->database() : database());
    if (const Tsrn::ErrorStatus es = TsFwCosmeticFeat::dwgInFields(filer, version); es != Tsrn::eOk)
        return es;
    if (kind != TsDb::kFileFiler && !undo)
        return filer->filerStatus();
    const bool oldDiameters = !undo && version < kDiameterParamsFrom;
    mStartEdge.dwgInFields(filer);
    mEndEdge.dwgInFields(filer);
    mLength.dwgInFields(filer);
    mOffset.dwgInFields(filer);
    if (oldDiameters) {
        DbRef<TsFwParam> dropped;
        dropped.dwgInFields(filer);
    }
    filer->readString(&mNominalSize);
    filer->readString(&mPitchSeries);
    filer->readString(&mFitClass);
    filer->readDouble(&mPitch);
    if (oldDiameters) {
        double unused = 0;
        filer->readDouble(&mOldMinor);
        filer->readDouble(&mOldMajor);
        filer->readDouble(&unused);
    } else {
        mMinor.dwgInFields(filer);
        mMajor.dwgInFields(filer);
    }
    filer->readInt32(&mUnits);
    filer->readBool(&mDisplayThreads);
    filer->readBool(&mThreadAll);
    filer->readDouble(&mMaxDiameter);
    filer->readPoint3d(&mBasePoint);
    filer->readVector3d(&mDirection);
    filer->readBool(&mExternal);
    filer->readBool(&mThreadFull);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mDisplays.removeAll();
    if (!undo && version < kDisplaysFrom) {
        // The old layout's display curves: counted, read and let go.
        std::int32_t valid = 0, n = 0;
        filer->readInt32(&valid);
        if (readCount(filer, n) != Tsrn::eOk)
            return filer->filerStatus();
        for (std::int32_t i = 0; i < n; ++i) {
            DbRef<TsDbEntity> curve;
            curve.dwgInFields(filer);
        }
        return filer->filerStatus();
    }
    filer->readDouble(&mThreadLengthValue);
    std::int32_t n = 0;
    if (readCount(filer, n) != Tsrn::eOk)
        return filer->filerStatus();
    for (std::int32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
        DbRef<TsFwThreadDisplay> d;
        if (d.dwgInFields(filer) == Tsrn::eOk)
            mDisplays.append(d);
    }
    filer->readString(&mStandard);
    // A damaged record: numbers that are not numbers are reset, the compute sets them again.
    if (!std::isfinite(mPitch) || mPitch < 0)
        mPitch = 0;
    if (!std::isfinite(mMaxDiameter))
        mMaxDiameter = 0;
    if (!std::isfinite(mThreadLengthValue))
        mThreadLengthValue = 0;
    if (mUnits != 0 && mUnits != 1)
        mUnits = -1;
    return filer->filerStatus();
}

int KlvxExternalThreadFeat::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    const int st = TsFwCosmeticFeat::replicateFrom(source, resolver);
    const auto* from = KlvxExternalThreadFeat::cast(&source);
    if (st != 0 || from == nullptr || from == this)
        return st;
    mStandard = from->mStandard;
    mUnits = from->mUnits;
    mNominalSize = from->mNominalSize;
    mPitchSeries = from->mPitchSeries;
    mPitch = from->mPitch;
    mFitClass = from->mFitClass;
    mDisplayThreads = from->mDisplayThreads;
    mThreadAll = from->mThreadAll;
    mMaxDiameter = from->mMaxDiameter;
    mBasePoint = from->mBasePoint;
    mDirection = from->mDirection;
    mExternal = from->mExternal;
    mThreadFull = from->mThreadFull;
    const auto input = [&](const TsDbObjectId& id) {
        return resolver != nullptr && !id.isNull() ? resolver->refNewInput(DbRef<TsMeDGrNode>(id)).id() : id;
    };
    mStartEdge = DbRef<TsFwEdgeId>(input(from->mStartEdge.id()));
    mEndEdge = DbRef<TsFwEdgeId>(input(from->mEndEdge.id()));
    mLength = DbRef<TsFwParam>(input(from->mLength.id()));
    mOffset = DbRef<TsFwParam>(input(from->mOffset.id()));
    mMajor = DbRef<TsFwParam>(input(from->mMajor.id()));
    mMinor = DbRef<TsFwParam>(input(from->mMinor.id()));
    // The copy's displays are made by its first display pass.
    mDisplays.removeAll();
    {
        TsMeWriteAccess access(partId());
        if (auto* p = TsFwPart::cast(access.object()))
            p->setHasExternalThreads(true);
    }
    return 0;
}
