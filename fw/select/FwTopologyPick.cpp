#include "select/FwTopologyPick.h"

#include "acisutil/FwKernelBulletin.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "app/msgfile/MessageFile.h"
#include "part/TsFwPart.h"
#include "select/FwHighlight.h"
#include "select/FwSelectionSet.h"

#include <gkr/api.h>
#include <gkr/box.h>
#include <gkr/bulletin.h>
#include <gkr/entity_list.h>
#include <gkr/geometry.h>
#include <gkr/silhouette.h>
#include <gkr/topology.h>
#include <qit/CI_Util.h>
#include <qit/CToolTip.h>
#include <tsdb/TdsName.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeSilhouette.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdMisc.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// An answer that is a point ("x,y" or "x,y,z") rather than an entity.
bool nextAnswerIsPoint()
{
    TsRnInputItem item;
    if (!TsRnInput::instance().peek(item) || item.kind != TsRnInputItem::kAnswer || item.text.empty())
        return false;
    int commas = 0;
    for (char c : item.text) {
        if (c == ',')
            ++commas;
        else if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
                   c == 'E'))
            return false;
    }
    return commas == 1 || commas == 2;
}

// A usable pick point: finite and inside the drawing's reach (a point such as
// 1e300,0 would make every ray through it meaningless).
bool finite(const TsGePoint3d& p)
{
    constexpr double kReach = 1e12;
    return std::fabs(p.x) < kReach && std::fabs(p.y) < kReach && std::fabs(p.z) < kReach;
}

TsFwPartInstance activeInstance() { return FwSelect::activePartInstance(); }

bool userToWorld(const double in[3], int disp, double out[3])
{
    resbuf from{}, to{};
    from.restype = to.restype = TSRT_SHORT;
    from.resval.rint = 1;
    to.resval.rint = 0;
    return tsedTrans(in, &from, &to, disp, out) == TSRT_NORM;
}

// The kernel entities of one kind behind a record's marker, with the record's
// part instance; false when the record names no part of the drawing.
bool subEntitiesOfRecord(const TsFwPickInfo& record, TsDb::SubentType type, int activeOnly, int allowExternal,
                         TsFwPartInstance& instance, std::vector<ENTITY*>& out)
{
    out.clear();
    if (record.entity.isNull())
        return false;
    DbRef<TsDbEntity> top(record.entity, TsDb::kForRead);
    if (!top.isOpen())
        return false;
    TsFwPartInstance found;
    if (getPartFromPick(top, record, found, allowExternal) != Fw::eOk)
        return false;
    if (activeOnly != 0 && found != activeInstance())
        return false;
    DbRef<TsFwPart> part(found.part().id(), TsDb::kForRead);
    if (!part.isOpen())
        return false;
    const std::vector<TsDbObjectId>& path = found.idArray();
    int count = 0;
    TsDbFullSubentPath* paths = nullptr;
    const int inserts = path.empty() ? 0 : static_cast<int>(path.size()) - 1;
    if (part->getSubentPathsAtGsMarker(type, record.marker, record.point, TsGeMatrix3d(), count, paths, inserts,
                                       inserts > 0 ? path.data() : nullptr) != Tsrn::eOk)
        return false;
    // The markers number the entities of the body the host shows (a mirrored
    // part's reflected copy); callers map to the model body where they need it.
    const auto* body = static_cast<const BODY*>(part->body());
    for (int i = 0; i < count && body != nullptr; ++i) {
        const TsDbSubentId& id = paths[i].subentId();
        const gkr_kind kind = type == TsDb::kFaceSubentType ? GK_FACE : GK_EDGE;
        const std::vector<ENTITY*>& list = body->entities(kind);
        if (id.index() >= 1 && id.index() <= static_cast<long>(list.size()))
            out.push_back(list[static_cast<std::size_t>(id.index() - 1)]);
    }
    delete[] paths;
    instance = found;
    return true;
}

} // namespace

TsFwPartInstance FwSelect::activePartInstance()
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    if (info == nullptr)
        return TsFwPartInstance();
    DbRef<TsFwAppl> appl(info->getHostAppl().id(), TsDb::kForRead);
    return appl.isOpen() ? appl->activePartInst() : TsFwPartInstance();
}

bool isPartRecord(const TsFwPickInfo& record)
{
    return TsFwPart::cast(tsmePeekObject(record.entity)) != nullptr ||
           (!record.subEntity.isNull() && TsFwPart::cast(tsmePeekObject(record.subEntity)) != nullptr);
}

bool isMarkerlessPartPick(const TsFwPickInfo& record) { return record.marker == 0 && isPartRecord(record); }

bool isModelPick(const TsFwPickList& picks) { return picks.length() == 0 || isPartRecord(picks[0]); }

bool isPickInsideFaces(const TsFwPickList& picks)
{
    return std::all_of(picks.records.begin(), picks.records.end(),
                       [](const TsFwPickInfo& r) { return r.marker < 0 && isPartRecord(r); });
}

bool faceMatchesTypeMask(const FACE* face, int mask)
{
    const SURFACE* s = face != nullptr ? face->geometry() : nullptr;
    if (s == nullptr)
        return false;
    int bit = 16;
    switch (s->equation().type()) {
    case plane_type:
        bit = 1;
        break;
    case cone_type:
        bit = 2;
        break;
    case sphere_type:
        bit = 4;
        break;
    case torus_type:
        bit = 8;
        break;
    default:
        break;
    }
    return (mask & bit) != 0;
}

bool edgeMatchesTypeMask(const EDGE* edge, int mask)
{
    const CURVE* c = edge != nullptr ? edge->geometry() : nullptr;
    if (c == nullptr)
        return false;
    int bit = 16;
    if (c->equation().type() == straight_type)
        bit = 1;
    else if (c->equation().type() == ellipse_type)
        bit = static_cast<const ellipse&>(c->equation()).radius_ratio == 1.0 ? 2 : 4;
    return (mask & bit) != 0;
}

bool getViewDirection(TsGeVector3d& direction)
{
    resbuf dir{};
    if (tsedGetVar("VIEWDIR", &dir) != TSRT_NORM || dir.restype != TSRT_3DPOINT)
        return false;
    const double origin[3] = {0, 0, 0};
    double from[3], to[3];
    if (!userToWorld(dir.resval.rpoint, 0, from) || !userToWorld(origin, 0, to))
        return false;
    TsGeVector3d d(to[0] - from[0], to[1] - from[1], to[2] - from[2]);
    const double len = d.length();
    if (!std::isfinite(len) || len < 1e-12)
        return false;
    direction = d * (1.0 / len);
    return true;
}

namespace {
// Model space through the current viewport while a layout shows paper space
// (CVPORT 1), and paper space again however the caller leaves.
class ModelSpaceWhileMeasuring {
public:
    ModelSpaceWhileMeasuring()
    {
        resbuf port{};
        const TsDbDatabase* db = TsMeService::currentDoc().workingDatabase();
        mSwitched = db != nullptr && !db->tilemode() && tsedGetVar("CVPORT", &port) == TSRT_NORM &&
                    port.restype == TSRT_SHORT && port.resval.rint == 1 && tsedMspace() == TSRT_NORM;
    }
    ~ModelSpaceWhileMeasuring()
    {
        if (mSwitched)
            tsedPspace();
    }
    ModelSpaceWhileMeasuring(const ModelSpaceWhileMeasuring&) = delete;
    ModelSpaceWhileMeasuring& operator=(const ModelSpaceWhileMeasuring&) = delete;

private:
    bool mSwitched = false;
};
} // namespace

double getPickBoxSize()
{
    const ModelSpaceWhileMeasuring space;
    resbuf box{}, screen{}, size{};
    if (tsedGetVar("PICKBOX", &box) != TSRT_NORM || tsedGetVar("SCREENSIZE", &screen) != TSRT_NORM ||
        tsedGetVar("VIEWSIZE", &size) != TSRT_NORM)
        return 0;
    const double pixels = box.restype == TSRT_SHORT ? box.resval.rint : 0;
    const double height = screen.restype == TSRT_POINT || screen.restype == TSRT_3DPOINT ? screen.resval.rpoint[1] : 0;
    const double view = size.restype == TSRT_REAL ? size.resval.rreal : 0;
    if (!(height > 0) || !std::isfinite(view))
        return 0;
    return pixels / height * view * 1.414;
}

Fw::Status getFacesUnderCursor(ENTITY_LIST& faces, const TsFwPartInstance& instance, int faceMask,
                               const TsGePoint3d& cursor)
{
    DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
    BODY* model = part.isOpen() ? part->getBody() : nullptr;
    // The ray goes through what the user sees: the shown body, which for a
    // mirrored part lies reflected from the model body.
    BODY* body = model != nullptr ? static_cast<BODY*>(part->toLogical(model)) : nullptr;
    TsGeVector3d d;
    if (body == nullptr || !finite(cursor) || !getViewDirection(d))
        return Fw::eGenericError;
    const box b = get_body_box(body);
    if (b.empty())
        return Fw::eGenericError;
    const double diagonal = (b.high() - b.low()).len();
    const TsGePoint3d start = cursor - d * (10.0 * diagonal);
    const TsGeMatrix3d toPart = instance.cachedTransform().inverse();
    TsGePoint3d s = start;
    s.transformBy(toPart);
    TsGeVector3d dir = d;
    dir.transformBy(toPart);
    dir.normalize();
    std::vector<ray_hit> hits;
    outcome result;
    {
        FwAcisUtil::FwKernelBulletin board(result);
        result = api_ray_test_body(position(s.x, s.y, s.z), unit_vector(dir.x, dir.y, dir.z), 0.001, 0, body, hits);
    }
    if (!result.ok())
        return Fw::eAcisError;
    const int before = faces.count();
    for (const ray_hit& h : hits)
        if (dynamic_cast<FACE*>(h.entity) != nullptr && faceMatchesTypeMask(static_cast<FACE*>(h.entity), faceMask))
            faces.add(h.entity);
    return faces.count() > before ? Fw::eOk : Fw::eGenericError;
}

Fw::Status getEdgeFromPick(const TsFwPickList& picks, EDGE*& edge, TsFwPartInstance& instance, int edgeMask,
                           int activeOnly, int allowExternal)
{
    edge = nullptr;
    std::vector<ENTITY*> found;
    for (const TsFwPickInfo& record : picks.records) {
        TsFwPartInstance inst;
        if (!subEntitiesOfRecord(record, TsDb::kEdgeSubentType, activeOnly, allowExternal, inst, found))
            continue;
        for (ENTITY* e : found)
            if (dynamic_cast<EDGE*>(e) != nullptr && edgeMatchesTypeMask(static_cast<EDGE*>(e), edgeMask)) {
                edge = static_cast<EDGE*>(e);
                instance = inst;
                return Fw::eOk;
            }
    }
    return Fw::eGenericError;
}

Fw::Status chooseFaceFromList(const TsFwPartInstance& instance, const ENTITY_LIST& candidates, FACE*& face)
{
    if (candidates.count() == 0)
        return Fw::eGenericError;
    if (candidates.count() == 1) {
        face = static_cast<FACE*>(candidates[0]);
        return Fw::eOk;
    }
    CI_Cursor cursor(3);
    for (int i = 0;; i = (i + 1) % candidates.count()) {
        ENTITY* candidate = candidates[i];
        FwSelect::highlightSubEnt(candidate, instance, 1);
        const CI_Util::Answer a =
            CI_Util::labelAcceptPrompt(messageOrDefault("Next", 69, 41), messageOrDefault("Enter an option", 69, 42),
                                       messageOrDefault("Next", 69, 41));
        FwSelect::highlightSubEnt(candidate, instance, 0);
        if (a == CI_Util::kCancelled)
            return Fw::eCancelled;
        if (a == CI_Util::kAccepted) {
            face = static_cast<FACE*>(candidate);
            return Fw::eOk;
        }
    }
}

Fw::Status getFaceFromPick(const TsFwPickList& picks, FACE*& face, TsFwPartInstance& instance, int faceMask,
                           int activeOnly, int useCursor, int allowSeveral, int allowExternal)
{
    face = nullptr;
    if (useCursor != 0 && isPickInsideFaces(picks)) {
        std::vector<TsFwPartInstance> candidates;
        if (activeOnly != 0)
            candidates.push_back(activeInstance());
        else
            getAllPartInsts(candidates);
        for (const TsFwPartInstance& inst : candidates) {
            if (!inst.isVisible())
                continue;
            ENTITY_LIST faces;
            if (getFacesUnderCursor(faces, inst, faceMask, picks.pickPoint) != Fw::eOk)
                continue;
            const Fw::Status s = chooseFaceFromList(inst, faces, face);
            if (s == Fw::eCancelled)
                return s;
            if (s == Fw::eOk) {
                instance = inst;
                return Fw::eOk;
            }
        }
        return Fw::eGenericError;
    }
    EDGE* edge = nullptr;
    TsFwPartInstance inst;
    if (getEdgeFromPick(picks, edge, inst, 255, activeOnly, allowExternal) == Fw::eOk) {
        {
            DbRef<TsFwPart> part(inst.part().id(), TsDb::kForRead);
            if (part.isOpen())
                edge = static_cast<EDGE*>(part->toPhysical(edge));
        }
        FACE* f1 = nullptr;
        FACE* f2 = nullptr;
        edge_manifold_faces(edge, f1, f2);
        ENTITY_LIST passing;
        for (FACE* f : {f1, f2})
            if (f != nullptr && faceMatchesTypeMask(f, faceMask))
                passing.add(f);
        if (passing.count() > 1 && allowSeveral == 0)
            return FwSelect::kManyFaces;
        if (passing.count() > 0) {
            const Fw::Status s = chooseFaceFromList(inst, passing, face);
            if (s == Fw::eOk)
                instance = inst;
            return s;
        }
    }
    std::vector<ENTITY*> found;
    for (const TsFwPickInfo& record : picks.records) {
        if (!subEntitiesOfRecord(record, TsDb::kFaceSubentType, activeOnly, allowExternal, inst, found))
            continue;
        for (ENTITY* e : found)
            if (dynamic_cast<FACE*>(e) != nullptr && faceMatchesTypeMask(static_cast<FACE*>(e), faceMask)) {
                face = static_cast<FACE*>(e);
                instance = inst;
                return Fw::eOk;
            }
    }
    return Fw::eGenericError;
}

// Reads one pick: a record for a picked entity, with the host's selection
// marker of what lies under a point (on a part the edge within the pick box,
// else the face the view ray meets first). A point over nothing stays a pick
// over the model: no records. The host status: TSRT_NORM, TSRT_NONE (Enter)
// or TSRT_CANCEL.
namespace {
// The point answer next in line picks an entity: with anyEntity any entity
// under it, else only a part (directly or inside block references), whose
// faces and edges its marker names.
bool nextAnswerPicks(bool anyEntity)
{
    TsRnInputItem item;
    if (!TsRnInput::instance().peek(item) || item.kind != TsRnInputItem::kAnswer)
        return false;
    double at[3];
    if (!tsrnParsePoint(item.text.c_str(), at))
        return false;
    TsDbObjectId picked;
    std::vector<TsDbObjectId> nested;
    if (!tsrnPickAt(at, picked, &nested))
        return false;
    return anyEntity || TsFwPart::cast(tsmePeekObject(nested.empty() ? picked : nested.back())) != nullptr;
}

int readPick(const char* prompt, TsFwPickList& picks, bool entitiesFirst);
} // namespace

int readPickList(const char* prompt, TsFwPickList& picks) { return readPick(prompt, picks, false); }

int readEntityOrModelPick(const char* prompt, TsFwPickList& picks) { return readPick(prompt, picks, true); }

namespace {
int readPick(const char* prompt, TsFwPickList& picks, bool entitiesFirst)
{
    if (nextAnswerIsPoint() && !nextAnswerPicks(entitiesFirst)) {
        double point[3] = {0, 0, 0};
        const int rc = tsedGetPoint(nullptr, prompt, point);
        if (rc == TSRT_NONE || rc == TSRT_KWORD)
            return rc;
        if (rc != TSRT_NORM)
            return TSRT_CANCEL;
        resbuf user{}, world{};
        user.restype = world.restype = TSRT_SHORT;
        user.resval.rint = 1;
        world.resval.rint = 0;
        double w[3];
        if (tsedTrans(point, &user, &world, 0, w) != TSRT_NORM)
            return TSRT_CANCEL;
        picks.pickPoint = TsGePoint3d(w[0], w[1], w[2]);
        return TSRT_NORM;
    }
    tds_name name{};
    double point[3] = {0, 0, 0};
    double xform[4][4];
    resbuf* containers = nullptr;
    std::intptr_t marker = 0;
    const int rc = tsedNEntSelP(prompt, name, point, 0, xform, &containers, &marker);
    if (rc == TSRT_CANCEL || (rc == TSRT_ERROR && TsRnInput::instance().exhausted()))
        return TSRT_CANCEL;
    if (rc == TSRT_NONE || rc == TSRT_KWORD)
        return rc;
    TsDbObjectId hit;
    if (rc == TSRT_NORM && tsdbGetObjectId(hit, name) == Tsrn::eOk) {
        TsFwPickInfo record;
        record.point = TsGePoint3d(point[0], point[1], point[2]);
        record.marker = marker;
        std::vector<TsDbObjectId> path{hit};
        for (const resbuf* rb = containers; rb != nullptr; rb = rb->rbnext) {
            TsDbObjectId c;
            if (rb->restype == TSRT_ENAME && tsdbGetObjectId(c, rb->resval.rlname) == Tsrn::eOk)
                path.push_back(c);
        }
        record.entity = path.back();
        if (path.size() > 1) {
            record.subEntity = hit;
            record.path = path;
        }
        if (!isMarkerlessPartPick(record))
            picks.records.push_back(record);
        picks.pickPoint = record.point;
    } else {
        // An answer that names nothing ("abc", an erased entity) must not read
        // as a pick at the origin: a point that is not finite resolves to nothing.
        picks.pickPoint = TsGePoint3d(std::nan(""), std::nan(""), std::nan(""));
    }
    tsutRelRb(containers);
    return TSRT_NORM;
}

// The prompt loop of the face, edge and vertex picks: asks (the message of
// module 69 when no prompt is given) until `take` ends it with a status; it
// answers nothing, after telling why, to ask again. Enter gives 5021 and a
// cancel 5014.
template <class Take>
Fw::Status askUntilTaken(const char* prompt, const char* defaultPrompt, int number, TsGePoint3d* pickPoint, Take take)
{
    for (;;) {
        TsFwPickList picks;
        const int rc = readPickList(prompt != nullptr ? prompt : messageOrDefault(defaultPrompt, 69, number), picks);
        if (rc == TSRT_NONE)
            return Fw::eNoInput;
        if (rc == TSRT_CANCEL)
            return Fw::eCancelled;
        if (pickPoint != nullptr)
            *pickPoint = picks.pickPoint;
        if (const std::optional<Fw::Status> s = take(picks))
            return *s;
    }
}
} // namespace

Fw::Status pickFace(FACE*& face, TsFwPartInstance& instance, const char* prompt, unsigned short mask, int activeOnly,
                    TsGePoint3d* pickPoint)
{
    face = nullptr;
    return askUntilTaken(prompt, "\nSelect face: ", 8, pickPoint,
                         [&](const TsFwPickList& picks) -> std::optional<Fw::Status> {
                             const Fw::Status s = getFaceFromPick(picks, face, instance, mask, activeOnly, 1, 1, 1);
                             if (s == Fw::eOk && face != nullptr)
                                 return Fw::eOk;
                             if (s == Fw::eCancelled)
                                 return s;
                             face = nullptr;
                             tsutPrintf("%s", messageOrDefault("\nInvalid selection. Keep trying.", 69, 9));
                             return std::nullopt;
                         });
}

Fw::Status getEdgeUnderCursor(EDGE*& edge, const TsFwPartInstance& instance, int edgeMask, const TsGePoint3d& cursor,
                              double& distance)
{
    edge = nullptr;
    DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
    BODY* model = part.isOpen() ? part->getBody() : nullptr;
    // The ray goes through what the user sees: the shown body, which for a
    // mirrored part lies reflected from the model body.
    BODY* body = model != nullptr ? static_cast<BODY*>(part->toLogical(model)) : nullptr;
    TsGeVector3d d;
    if (body == nullptr || !finite(cursor) || !getViewDirection(d))
        return Fw::eGenericError;
    const box b = get_body_box(body);
    if (b.empty())
        return Fw::eGenericError;
    // The ray in the part's own coordinates; the pick box scales with it.
    const TsGeMatrix3d toPart = instance.cachedTransform().inverse();
    TsGePoint3d s = cursor;
    s.transformBy(toPart);
    TsGeVector3d dir = d;
    dir.normalize();
    dir.transformBy(toPart);
    const double scale = dir.length();
    if (!(scale > 0.0) || !std::isfinite(scale))
        return Fw::eGenericError;
    dir = dir / scale;
    double reach = getPickBoxSize() * scale;
    if (!(reach > 0.0))
        reach = 1e-3 * (b.high() - b.low()).len();
    // How far beyond the ray a sphere lies: no point in it passes nearer.
    const auto beyond = [&](const position& centre, double radius) {
        const TsGeVector3d v(centre.x() - s.x, centre.y() - s.y, centre.z() - s.z);
        return (v - dir * v.dotProduct(dir)).length() - radius;
    };
    // Every sample lies in the body's box (in part coordinates, as the ray): a ray
    // that passes beyond the box's sphere by more than the reach meets no edge, and
    // the edges are not evaluated. The margin covers the box's rounding.
    {
        const position lo = b.low(), hi = b.high();
        const position centre((lo.x() + hi.x()) * 0.5, (lo.y() + hi.y()) * 0.5, (lo.z() + hi.z()) * 0.5);
        const double radius = (hi - lo).len() * 0.5;
        const double off = beyond(centre, radius);
        if (std::isfinite(off) && off > reach * (1 + 1e-3) + radius * 1e-9)
            return Fw::eGenericError;
    }
    constexpr int kSamples = 64;
    double best = reach, bestDepth = 0.0;
    for (ENTITY* e : body->entities(GK_EDGE)) {
        EDGE* candidate = static_cast<EDGE*>(e);
        const CURVE* curve = candidate->geometry();
        if (curve == nullptr || !edgeMatchesTypeMask(candidate, edgeMask))
            continue;
        const double t0 = candidate->start_param(), t1 = candidate->end_param();
        // A straight edge's samples lie on the segment between its ends: one that
        // passes the ray farther than the nearest so far (ties allowed) is passed by.
        if (curve->equation().type() == straight_type) {
            position a = curve->equation().eval_position(t0), z = curve->equation().eval_position(t1);
            if (body->transform() != nullptr) {
                a = a * *body->transform();
                z = z * *body->transform();
            }
            const double radius = (z - a).len() * 0.5;
            const double off =
                beyond(position((a.x() + z.x()) * 0.5, (a.y() + z.y()) * 0.5, (a.z() + z.z()) * 0.5), radius);
            if (std::isfinite(off) && off > best * (1 + 1e-6) + 1e-9 + radius * 1e-9)
                continue;
        }
        // The edge as a polyline of samples: the distance to the ray is that of
        // the nearest chord, so a pick between two samples of a long edge hits.
        TsGeVector3d prevOff;
        double prevDepth = 0.0;
        for (int i = 0; i <= kSamples; ++i) {
            position p = curve->equation().eval_position(t0 + (t1 - t0) * i / kSamples);
            if (body->transform() != nullptr)
                p = p * *body->transform();
            const TsGeVector3d v(p.x() - s.x, p.y() - s.y, p.z() - s.z);
            const double depth = v.dotProduct(dir);
            const TsGeVector3d across = v - dir * depth;
            double off = across.length(), along = depth;
            if (i > 0) {
                const TsGeVector3d chord = across - prevOff;
                const double len2 = chord.dotProduct(chord);
                const double t = len2 > 0.0 ? std::clamp(-prevOff.dotProduct(chord) / len2, 0.0, 1.0) : 0.0;
                off = (prevOff + chord * t).length();
                along = prevDepth + (depth - prevDepth) * t;
            }
            prevOff = across;
            prevDepth = depth;
            // Nearest the ray first; between edges as near, the one nearer the viewer.
            const bool nearer =
                edge == nullptr ? off <= best : off < best - 1e-9 || (off <= best + 1e-9 && along < bestDepth);
            if (nearer) {
                best = std::min(best, off);
                bestDepth = along;
                edge = candidate;
            }
        }
    }
    if (edge == nullptr)
        return Fw::eGenericError;
    distance = best / scale;
    return Fw::eOk;
}

Fw::Status getEdgeUnderPickPoint(const TsGePoint3d& point, EDGE*& edge, TsFwPartInstance& instance, int mask,
                                 int activeOnly)
{
    // A point names no edge: the edge of a visible part nearest the view ray
    // through it, within the pick box, is the one picked.
    edge = nullptr;
    std::vector<TsFwPartInstance> candidates;
    if (activeOnly != 0)
        candidates.push_back(activeInstance());
    else
        getAllPartInsts(candidates);
    double nearest = 0.0;
    for (const TsFwPartInstance& inst : candidates) {
        EDGE* found = nullptr;
        double distance = 0.0;
        if (!inst.isVisible() || getEdgeUnderCursor(found, inst, mask, point, distance) != Fw::eOk)
            continue;
        if (edge == nullptr || distance < nearest) {
            edge = found;
            instance = inst;
            nearest = distance;
        }
    }
    return edge != nullptr ? Fw::eOk : Fw::eGenericError;
}

Fw::Status pickEdge(EDGE*& edge, TsFwPartInstance& instance, const char* prompt, unsigned short mask, int activeOnly,
                    TsGePoint3d* pickPoint, int allowNone)
{
    edge = nullptr;
    return askUntilTaken(
        prompt, "\nSelect edge: ", 1, pickPoint, [&](const TsFwPickList& picks) -> std::optional<Fw::Status> {
            if (getEdgeFromPick(picks, edge, instance, mask, activeOnly, 1) == Fw::eOk && edge != nullptr)
                return Fw::eOk;
            edge = nullptr;
            if (!isModelPick(picks)) {
                tsutPrintf("%s", messageOrDefault("\nInvalid selection. Keep trying.", 69, 3));
                return std::nullopt;
            }
            // The marker names another kind of edge, or a face: the edge of
            // the mask nearest the view ray through the point.
            if (getEdgeUnderPickPoint(picks.pickPoint, edge, instance, mask, activeOnly) == Fw::eOk)
                return Fw::eOk;
            edge = nullptr;
            if (picks.length() == 0 && allowNone != 0)
                return Fw::eOk;
            tsutPrintf("%s", picks.length() != 0 ? messageOrDefault("\nInvalid selection. Keep trying.", 69, 3)
                                                 : messageOrDefault("\nNothing picked. Try again.", 69, 2));
            return std::nullopt;
        });
}

bool getPickViewTransform(const TsFwPickList& picks, const TsFwPartInstance& instance, transf& view)
{
    const TsGeMatrix3d toPart = instance.cachedTransform().inverse();
    TsGeVector3d z, x;
    if (!picks.viewTransform.isEqualTo(TsGeMatrix3d())) {
        const TsGeMatrix3d v = toPart * picks.viewTransform;
        z = TsGeVector3d(v.entry[0][2], v.entry[1][2], v.entry[2][2]);
        x = TsGeVector3d(v.entry[0][0], v.entry[1][0], v.entry[2][0]);
    } else {
        TsGeVector3d d;
        if (!getViewDirection(d))
            return false;
        z = -d;
        z.transformBy(toPart);
        // Screen x: level in plan, else square to the world's z and the view.
        x = std::fabs(z.z) / std::max(z.length(), 1e-300) > 1 - 1e-9 ? TsGeVector3d(1, 0, 0)
                                                                     : TsGeVector3d(0, 0, 1).crossProduct(z);
    }
    const double zl = z.length();
    x = x - z * (x.dotProduct(z) / (zl * zl));
    const double xl = x.length();
    if (!(zl > 1e-12) || !(xl > 1e-12) || !std::isfinite(zl) || !std::isfinite(xl))
        return false;
    z = z / zl;
    x = x / xl;
    const TsGeVector3d y = z.crossProduct(x);
    view = coordinate_transf(position(0, 0, 0), unit_vector(x.x, x.y, x.z), unit_vector(y.x, y.y, y.z));
    return true;
}

namespace {
// Releases the outline edges of the list.
void loseSilhouettes(ENTITY_LIST& edges)
{
    for (int i = 0; i < edges.count(); ++i)
        if (edges[i] != nullptr)
            loseSilhouetteEdge(static_cast<EDGE*>(edges[i]));
    edges.clear();
}

// The first outline edge of the face in the view that passes the mask and comes
// within `reach` of the line through `at` along `dir` (part coordinates);
// the face's outline edges are left in `edges` when one does, else released.
Fw::Status silhouetteNearLine(FACE* face, const transf& view, int edgeMask, const position& at, const TsGeVector3d& dir,
                              double reach, EDGE*& found, ENTITY_LIST& edges)
{
    found = nullptr;
    const position eye = position(0, 0, 1) * view;
    const position target = position(0, 0, 0) * view;
    // A face without an outline in the view (GKR_EMPTY_RESULT) simply offers no edge.
    if (const outcome r = api_silhouette_edges(face, nullptr, 0, eye, target, edges);
        !r.ok() && r.error_number() != GKR_EMPTY_RESULT) {
        loseSilhouettes(edges);
        return Fw::eAcisError;
    }
    constexpr int kSamples = 64;
    for (int i = 0; i < edges.count() && found == nullptr; ++i) {
        auto* e = static_cast<EDGE*>(edges[i]);
        const CURVE* c = e != nullptr ? e->geometry() : nullptr;
        if (c == nullptr || !edgeMatchesTypeMask(e, edgeMask))
            continue;
        // The edge's chords seen along the line: a pick between two samples
        // of a long edge counts as much as one on a sample.
        const double t0 = e->start_param(), t1 = e->end_param();
        TsGeVector3d previous;
        for (int k = 0; k <= kSamples && found == nullptr; ++k) {
            const position p = c->equation().eval_position(t0 + (t1 - t0) * k / kSamples);
            TsGeVector3d q(p.x() - at.x(), p.y() - at.y(), p.z() - at.z());
            q = q - dir * q.dotProduct(dir);
            double off = q.length();
            if (k > 0) {
                const TsGeVector3d chord = q - previous;
                const double len2 = chord.dotProduct(chord);
                const double t = len2 > 0 ? std::clamp(-previous.dotProduct(chord) / len2, 0.0, 1.0) : 0.0;
                off = std::min(off, (previous + chord * t).length());
            }
            if (off <= reach)
                found = e;
            previous = q;
        }
    }
    if (found == nullptr) {
        loseSilhouettes(edges);
        return Fw::eGenericError;
    }
    return Fw::eOk;
}

// The first of the curved faces whose outline in the view passes within the
// pick box of the view line through the pick point (world coordinates): 0
// with the face, the edge and the face's outline edges, and the instance.
Fw::Status outlineAlongPick(const std::vector<FACE*>& faces, const TsFwPartInstance& inst, const transf& view,
                            const TsGePoint3d& pickPoint, int edgeMask, FACE*& face, EDGE*& edge,
                            TsFwPartInstance& instance, ENTITY_LIST& silhouettes)
{
    // The pick line in the part's coordinates; the pick box scales with it.
    const TsGeMatrix3d toPart = inst.cachedTransform().inverse();
    TsGePoint3d s = pickPoint;
    s.transformBy(toPart);
    const vector z = unit_vector(0, 0, 1) * view;
    TsGeVector3d dir(z.x(), z.y(), z.z());
    TsGeVector3d unitX(1, 0, 0);
    unitX.transformBy(toPart);
    double reach = getPickBoxSize() * unitX.length();
    if (!(reach > 0.0) || !std::isfinite(reach))
        reach = 1e-3;
    dir.normalize();
    Fw::Status last = Fw::eGenericError;
    for (FACE* f : faces) {
        const SURFACE* surf = f != nullptr ? f->geometry() : nullptr;
        if (surf == nullptr || surf->equation().type() == plane_type)
            continue;
        ENTITY_LIST edges;
        EDGE* found = nullptr;
        last = silhouetteNearLine(f, view, edgeMask, position(s.x, s.y, s.z), dir, reach, found, edges);
        if (last == Fw::eOk) {
            silhouettes.clear();
            silhouettes.add(edges);
            face = f;
            edge = found;
            instance = inst;
            return Fw::eOk;
        }
    }
    return last == Fw::eAcisError ? last : Fw::eGenericError;
}
} // namespace

Fw::Status getSilhouetteFromPick(const TsFwPickList& picks, int edgeMask, TsFwPartInstance& instance, FACE*& face,
                                 EDGE*& edge, ENTITY_LIST& silhouettes)
{
    face = nullptr;
    edge = nullptr;
    resbuf shown{};
    if (tsedGetVar("DISPSILH", &shown) != TSRT_NORM || shown.restype != TSRT_SHORT || shown.resval.rint == 0)
        return Fw::eGenericError;
    if (!finite(picks.pickPoint))
        return Fw::eGenericError;
    // The faces to look at: the one the pick names, else every face of the
    // given instance's body, or the active part's (a point names no face).
    std::vector<FACE*> faces;
    TsFwPartInstance inst = instance;
    const bool named = picks.length() > 0 && !isMarkerlessPartPick(picks[0]);
    if (named) {
        FACE* picked = nullptr;
        const Fw::Status st = getFaceFromPick(picks, picked, inst, 255, inst == activeInstance() ? 1 : 0, 0, 0, 1);
        if (st != Fw::eOk)
            return st;
        faces.push_back(picked);
    } else {
        // A part picked inside block references comes with its instance.
        if (inst.isValid() == 0)
            inst = activeInstance();
        DbRef<TsFwPart> part(inst.part().id(), TsDb::kForRead);
        BODY* body = part.isOpen() ? part->getBody() : nullptr;
        if (body == nullptr)
            return Fw::eGenericError;
        for (ENTITY* f : body->entities(GK_FACE))
            faces.push_back(static_cast<FACE*>(f));
    }
    transf view;
    if (!getPickViewTransform(picks, inst, view))
        return Fw::eGenericError;
    return outlineAlongPick(faces, inst, view, picks.pickPoint, edgeMask, face, edge, instance, silhouettes);
}

namespace {
// A position of a body's edge in world coordinates: the body's own transform,
// then the instance's.
TsGePoint3d worldOf(position p, const EDGE* edge, const TsFwPartInstance& instance)
{
    const BODY* body = get_owning_body(const_cast<EDGE*>(edge));
    if (body != nullptr && body->transform() != nullptr)
        p = p * *body->transform();
    TsGePoint3d w(p.x(), p.y(), p.z());
    w.transformBy(instance.cachedTransform());
    return w;
}

// The view direction of a pick: the pick's view transform when it carries one
// (its z axis points at the viewer), else the current view.
bool pickViewDirection(const TsFwPickList& picks, TsGeVector3d& d)
{
    if (!picks.viewTransform.isEqualTo(TsGeMatrix3d())) {
        const TsGeMatrix3d& v = picks.viewTransform;
        d = -TsGeVector3d(v.entry[0][2], v.entry[1][2], v.entry[2][2]);
        const double len = d.length();
        if (!(len > 1e-12) || !std::isfinite(len))
            return false;
        d = d / len;
        return true;
    }
    return getViewDirection(d);
}

// Distance on the screen: across the view direction.
double screenDistance(const TsGePoint3d& a, const TsGePoint3d& b, const TsGeVector3d& view)
{
    const TsGeVector3d v = b - a;
    return (v - view * v.dotProduct(view)).length();
}

bool isOpenEdge(const EDGE* e) { return e != nullptr && (e->geometry() == nullptr || e->start() != e->end()); }
} // namespace

Fw::Status getVertexFromPick(const TsFwPickList& picks, VERTEX*& vertex, TsFwPartInstance& instance, int activeOnly,
                             int choice)
{
    vertex = nullptr;
    if (choice < 0 || choice > 2 || !finite(picks.pickPoint))
        return Fw::eGenericError;
    TsGeVector3d view;
    if (!pickViewDirection(picks, view))
        return Fw::eGenericError;
    EDGE* edge = nullptr;
    TsFwPartInstance inst;
    std::vector<ENTITY*> found;
    for (const TsFwPickInfo& record : picks.records) {
        if (!subEntitiesOfRecord(record, TsDb::kEdgeSubentType, activeOnly, 1, inst, found))
            continue;
        for (ENTITY* e : found)
            if (isOpenEdge(dynamic_cast<EDGE*>(e))) {
                edge = static_cast<EDGE*>(e);
                break;
            }
        if (edge != nullptr)
            break;
    }
    // A point over the model names no edge: the edge nearest the view ray.
    if (edge == nullptr && isModelPick(picks) &&
        (getEdgeUnderPickPoint(picks.pickPoint, edge, inst, 255, activeOnly) != Fw::eOk || !isOpenEdge(edge)))
        edge = nullptr;
    if (edge == nullptr)
        return Fw::eGenericError;
    VERTEX* best = nullptr;
    double bestDistance = 0.0;
    if (choice == 0 || choice == 1) {
        best = edge->start();
        bestDistance = screenDistance(picks.pickPoint, worldOf(edge->start_pos(), edge, inst), view);
    }
    if (choice == 0 || choice == 2) {
        const double d = screenDistance(picks.pickPoint, worldOf(edge->end_pos(), edge, inst), view);
        if (best == nullptr || d < bestDistance) {
            best = edge->end();
            bestDistance = d;
        }
    }
    // Nearer the middle than either end: the pick meant the edge, not a vertex.
    if (choice == 0 && edge->geometry() != nullptr &&
        screenDistance(picks.pickPoint, worldOf(edge->mid_pos(), edge, inst), view) < bestDistance)
        return Fw::eGenericError;
    if (best == nullptr)
        return Fw::eGenericError;
    vertex = best;
    instance = inst;
    return Fw::eOk;
}

Fw::Status pickVertex(VERTEX*& vertex, TsFwPartInstance& instance, const char* prompt, int activeOnly,
                      TsGePoint3d* pickPoint, int allowNone)
{
    vertex = nullptr;
    return askUntilTaken(
        prompt, "\nSelect vertex: ", 4, pickPoint, [&](const TsFwPickList& picks) -> std::optional<Fw::Status> {
            if (getVertexFromPick(picks, vertex, instance, activeOnly, 0) == Fw::eOk && vertex != nullptr)
                return Fw::eOk;
            vertex = nullptr;
            // A point over nothing at all is no pick; anything else picked no vertex.
            const bool overNothing = picks.length() == 0 && finite(picks.pickPoint);
            if (overNothing && allowNone != 0)
                return Fw::eOk;
            tsutPrintf("%s", overNothing ? messageOrDefault("\nNothing picked. Try again.", 69, 5)
                                         : messageOrDefault("\nInvalid selection. Keep trying.", 69, 7));
            return std::nullopt;
        });
}

Fw::Status getSilhouetteFromNestedPick(const TsFwPickList& picks, int edgeMask, TsFwPartInstance& instance, FACE*& face,
                                       EDGE*& edge, ENTITY_LIST& silhouettes)
{
    face = nullptr;
    edge = nullptr;
    // The first record that reaches a part through block references; the
    // instance carries the references' transform, so the pick stays in world
    // coordinates.
    for (const TsFwPickInfo& record : picks.records) {
        if (record.path.size() < 2 || TsFwPart::cast(tsmePeekObject(record.path.front())) == nullptr)
            continue;
        DbRef<TsDbEntity> top(record.entity, TsDb::kForRead);
        TsFwPartInstance nested;
        if (!top.isOpen() || getPartFromPick(top, record, nested, 1) != Fw::eOk)
            continue;
        top.release();
        TsFwPickList one = picks;
        one.records = {record};
        TsFwPartInstance inst = nested;
        const Fw::Status s = getSilhouetteFromPick(one, edgeMask, inst, face, edge, silhouettes);
        if (s == Fw::eOk)
            instance = inst;
        return s;
    }
    return Fw::eGenericError;
}

Fw::Status getSilhouetteFromSelection(FwSelectionSet* set, FwSelection* selection, TsFwPartInstance instance,
                                      FACE*& face, EDGE*& edge, ENTITY_LIST& silhouettes)
{
    face = nullptr;
    edge = nullptr;
    resbuf shown{};
    if (tsedGetVar("DISPSILH", &shown) != TSRT_NORM || shown.restype != TSRT_SHORT || shown.resval.rint == 0)
        return Fw::eGenericError;
    if (set == nullptr || selection == nullptr || instance.isValid() == 0)
        return Fw::eGenericError;
    const TsGePoint3d at(selection->pickPoint[0], selection->pickPoint[1], selection->pickPoint[2]);
    if (!finite(at))
        return Fw::eGenericError;
    // The face is the first next to the picked edge; the set's own lookup
    // (through its marker) finds it.
    std::vector<ENTITY*> nextTo;
    std::vector<TsFwPartInstance> instances;
    set->getFacesFromEdge(at, selection->marker, instance, nextTo, instances);
    auto* first = nextTo.empty() ? nullptr : dynamic_cast<FACE*>(nextTo.front());
    if (first == nullptr)
        return Fw::eGenericError;
    // A selection carries no view of its own: the current view's.
    transf view;
    if (!getPickViewTransform(TsFwPickList(), instance, view))
        return Fw::eGenericError;
    TsFwPartInstance found;
    return outlineAlongPick({first}, instance, view, at, 255, face, edge, found, silhouettes);
}
