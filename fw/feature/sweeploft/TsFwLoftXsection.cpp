#include "feature/sweeploft/TsFwLoftXsection.h"

#include "depid/ATTRIB_PROFTAG.h"
#include "depid/TsFwEdgeId.h"
#include "depid/TsFwFaceId.h"
#include "feature/FwObjectRead.h"
#include "feature/extrude/FwToolBodyInputs.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "part/TsFwPart.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <gkr/vector.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeService.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {
constexpr Fw::Status kSeveralLoops = static_cast<Fw::Status>(35);

// The object open already (the update holds its inputs open), else opened here.
template <class T>
const T* peekOrOpen(const TsDbObjectId& id, DbRef<T>& holder)
{
    if (id.isNull())
        return nullptr;
    const auto* open = T::cast(tsmePeekObject(id));
    if (open != nullptr && open->isReadEnabled())
        return open;
    holder.setId(id);
    return holder.open(TsDb::kForRead) == Tsrn::eOk ? holder.get() : nullptr;
}

// The points of a closed wire's vertices in the order the wire runs.
std::vector<position> wirePoints(BODY* wire)
{
    std::vector<position> out;
    WIRE* w = wire != nullptr ? wire->wire() : nullptr;
    COEDGE* first = w != nullptr ? w->coedge() : nullptr;
    for (COEDGE* c = first; c != nullptr;) {
        if (c->start() != nullptr)
            out.push_back(c->start()->coords());
        COEDGE* next = c->next();
        if (next == nullptr || next == first || next == c)
            break;
        c = next;
    }
    return out;
}
} // namespace

Fw::Status TsFwLoftXsection::make(const TsDbObjectId& sketch, int, const TsFwLoftFeatTraits&, TsFwLoftXsection*& out)
{
    out = nullptr;
    const TsDbObject* object = tsmePeekObject(sketch);
    DbRef<TsDbObject> held;
    if (object == nullptr) {
        held.setId(sketch);
        if (held.open(TsDb::kForRead) != Tsrn::eOk)
            return Fw::Status(3);
        object = held.get();
    }
    Kind kind = kUnknown;
    if (TsFwWorkPointSketch::cast(object) != nullptr)
        kind = kWorkPoint;
    else if (TsFwClosedProfile2d::cast(object) != nullptr)
        kind = kProfile;
    else
        return Fw::Status(3);
    out = new (std::nothrow) TsFwLoftXsection(kind, sketch);
    if (out == nullptr)
        return Fw::Status(6);
    out->mState = kInserted;
    return Fw::eOk;
}

Fw::Status TsFwLoftXsection::make(const TsFwLoftXsection& other, TsFwLoftXsection*& out)
{
    out = new (std::nothrow) TsFwLoftXsection(other);
    return out != nullptr ? Fw::eOk : Fw::Status(6);
}

// --- edge loops ------------------------------------------------------------------------

namespace {
constexpr Fw::Status kNotPlanar = static_cast<Fw::Status>(5011);
constexpr Fw::Status kNoLoop = static_cast<Fw::Status>(5105);
constexpr Fw::Status kBadArgument = static_cast<Fw::Status>(5032);

// The id into the database; 16 when the database refuses it.
template <class Id>
Fw::Status addId(Id* id, TsDbObjectId& out)
{
    if (id == nullptr)
        return Fw::Status(6);
    if (id->addToDatabase(1, nullptr, 1, nullptr) == nullptr) {
        delete id;
        return Fw::Status(16);
    }
    out = id->objectId();
    id->close();
    return Fw::eOk;
}
} // namespace

Fw::Status TsFwLoftXsection::make(EDGE* edge, FACE* face, int, const TsFwLoftFeatTraits&, TsFwLoftXsection*& out)
{
    out = nullptr;
    if (edge == nullptr || face == nullptr)
        return kBadArgument;
    if (face->geometry() == nullptr || face->geometry()->equation().type() != plane_type)
        return kNotPlanar;
    LOOP* found = nullptr;
    for (LOOP* loop = face->loop(); loop != nullptr && found == nullptr; loop = loop->next())
        for (COEDGE* c : loop->coedges())
            if (c != nullptr && c->edge() == edge)
                found = loop;
    if (found == nullptr)
        return kNoLoop;
    std::vector<EDGE*> edges;
    for (COEDGE* c : found->coedges()) {
        // A free edge of a sheet bounds nothing a loft could stand on.
        if (c == nullptr || c->edge() == nullptr || c->partner() == nullptr)
            return kBadArgument;
        edges.push_back(c->edge());
    }
    if (edges.empty())
        return kBadArgument;
    out = new (std::nothrow) TsFwLoftXsection(kLoop, TsDbObjectId());
    if (out == nullptr)
        return Fw::Status(6);
    out->mPickedFace = face;
    out->mPickedEdges = std::move(edges);
    out->mState = kInserted;
    return Fw::eOk;
}

TsFwLoftXsection TsFwLoftXsection::loopOfIds(const TsDbObjectId& face, std::vector<TsDbObjectId> edges,
                                             std::vector<std::int32_t> tags)
{
    TsFwLoftXsection s(kLoop, TsDbObjectId());
    s.mFaceId = face;
    s.mEdgeIds = std::move(edges);
    s.mTags = std::move(tags);
    return s;
}

bool TsFwLoftXsection::isEqualTo(const TsFwLoftXsection& other) const
{
    if (mKind != other.mKind)
        return false;
    if (mKind != kLoop)
        return mSketch.id() == other.mSketch.id();
    if (this == &other)
        return true;
    if (isInstalled() && other.isInstalled()) {
        // Two loops of one face (a hole's and the outer one) differ in their edges.
        if (mFaceId != other.mFaceId || mEdgeIds.size() != other.mEdgeIds.size())
            return false;
        for (const TsDbObjectId& e : mEdgeIds)
            if (std::find(other.mEdgeIds.begin(), other.mEdgeIds.end(), e) == other.mEdgeIds.end())
                return false;
        return true;
    }
    std::vector<EDGE*> mine, theirs;
    if (getEdges(mine) != Fw::eOk || other.getEdges(theirs) != Fw::eOk || mine.empty() ||
        mine.size() != theirs.size() || getFace() == nullptr || getFace() != other.getFace())
        return false;
    for (EDGE* e : mine)
        if (std::find(theirs.begin(), theirs.end(), e) == theirs.end())
            return false;
    return true;
}

std::int32_t TsFwLoftXsection::nextAvailableTag(const std::vector<std::int32_t>& tags)
{
    std::int32_t most = 0;
    for (std::int32_t t : tags)
        most = std::max(most, t);
    return most + 1;
}

Fw::Status TsFwLoftXsection::installInFeat(DbRef<TsFwVolFeatWithTrim>& feature)
{
    if (mKind != kLoop || isInstalled())
        return Fw::eOk;
    if (mPickedFace == nullptr || mPickedEdges.empty() || feature.isNull())
        return kBadArgument;
    DbRef<TsFwBodyId> bodyId;
    {
        FwObjectRead<TsFwVolFeatWithTrim> owner(feature.id());
        if (owner) {
            FwObjectRead<TsFwPart> part(owner->partId());
            if (part)
                bodyId = part->bodyId();
        }
    }
    if (bodyId.isNull())
        return Fw::Status(16);
    TsDbObjectId faceId;
    if (Fw::Status st = addId(new (std::nothrow) TsFwFaceId(DbRef__TsFwBodyId(bodyId.id()), mPickedFace), faceId);
        st != Fw::eOk)
        return st;
    mFaceId = faceId;
    DbRef<TsFwDepNode> faceNode(faceId);
    if (Fw::Status st = TsFwVolFeatWithTrim::connect(feature, faceNode); st != Fw::eOk)
        return st;
    const std::vector<EDGE*> edges = mPickedEdges;
    mPickedFace = nullptr;
    mEdgeIds.clear();
    mTags.clear();
    for (EDGE* edge : edges) {
        TsDbObjectId edgeId;
        if (Fw::Status st = addId(new (std::nothrow) TsFwEdgeId(DbRef__TsFwBodyId(bodyId.id()), edge), edgeId);
            st != Fw::eOk)
            return st;
        mTags.push_back(nextAvailableTag(mTags));
        mEdgeIds.push_back(edgeId);
        DbRef<TsFwDepNode> edgeNode(edgeId);
        if (Fw::Status st = TsFwVolFeatWithTrim::connect(feature, edgeNode); st != Fw::eOk)
            return st;
    }
    mPickedEdges.clear();
    return Fw::eOk;
}

Fw::Status TsFwLoftXsection::unInstallInFeat(DbRef<TsFwVolFeatWithTrim>& feature)
{
    if (mKind != kLoop)
        return Fw::eOk;
    Fw::Status first = Fw::eOk;
    std::vector<TsDbObjectId> ids = mEdgeIds;
    ids.insert(ids.begin(), mFaceId);
    for (const TsDbObjectId& id : ids) {
        if (id.isNull())
            continue;
        DbRef<TsMeDGrNode> node(id);
        if (TsFwVolFeatWithTrim::disconnectFromFeatAndErase(feature, node) != Fw::eOk && first == Fw::eOk)
            first = Fw::eGenericError;
    }
    mFaceId = TsDbObjectId();
    mEdgeIds.clear();
    mTags.clear();
    return first;
}

FACE* TsFwLoftXsection::getFace() const
{
    if (mKind != kLoop)
        return nullptr;
    if (!isInstalled())
        return mPickedFace;
    FwObjectRead<TsFwFaceId> id(mFaceId);
    FACE* face = nullptr;
    if (!id || id->getTarget(face, 0) == Fw::eGenericError)
        return nullptr;
    return face;
}

Fw::Status TsFwLoftXsection::getEdges(std::vector<EDGE*>& out) const
{
    out.clear();
    if (mKind != kLoop)
        return Fw::eGenericError;
    if (!isInstalled()) {
        out = mPickedEdges;
        return out.empty() ? Fw::eGenericError : Fw::eOk;
    }
    for (const TsDbObjectId& ref : mEdgeIds) {
        FwObjectRead<TsFwEdgeId> id(ref);
        EDGE* edge = nullptr;
        const Fw::Status st = id ? id->getTarget(edge, 0) : Fw::eGenericError;
        if (edge == nullptr || st == Fw::eGenericError)
            return Fw::eGenericError;
        out.push_back(edge);
    }
    return out.empty() ? Fw::eGenericError : Fw::eOk;
}

Fw::Status TsFwLoftXsection::makeLoopWire(BODY*& wire, int start) const
{
    wire = nullptr;
    std::vector<EDGE*> edges;
    if (Fw::Status st = getEdges(edges); st != Fw::eOk)
        return st;
    const std::size_t n = edges.size();
    const std::size_t shift =
        static_cast<std::size_t>(((start % static_cast<int>(n)) + static_cast<int>(n)) % static_cast<int>(n));
    std::vector<EDGE*> turned(n);
    std::vector<std::int32_t> tags(n);
    for (std::size_t i = 0; i < n; ++i) {
        turned[i] = edges[(i + shift) % n];
        const std::size_t k = (i + shift) % n;
        tags[i] = k < mTags.size() ? mTags[k] : static_cast<std::int32_t>(k + 1);
    }
    if (!api_make_ewire(static_cast<int>(n), turned.data(), wire).ok() || wire == nullptr) {
        wire = nullptr;
        return Fw::eAcisError;
    }
    // The copies carry the section's own tags (the loft names its lateral faces
    // from them), never what the part's edges carried.
    WIRE* w = wire->wire();
    std::size_t i = 0;
    for (COEDGE* c : w != nullptr ? w->coedges() : std::vector<COEDGE*>()) {
        if (c == nullptr || c->edge() == nullptr || i >= n)
            continue;
        FwDepId::removeProfileTags(c->edge());
        new ATTRIB_PROFTAG(c->edge(), static_cast<std::uint16_t>(tags[i++]));
    }
    return Fw::eOk;
}

Fw::Status TsFwLoftXsection::makeWire(BODY*& wire, int start) const
{
    wire = nullptr;
    if (mKind == kLoop)
        return makeLoopWire(wire, start);
    if (mKind != kProfile)
        return Fw::eGenericError;
    DbRef<TsFwClosedProfile2d> holder;
    TsFwClosedProfile2d* profile = FwToolBodyInputs::openProfile(mSketch.id(), holder);
    if (profile == nullptr)
        return Fw::eGenericError;
    if (profile->hasMultipleLoops())
        return kSeveralLoops;
    ENTITY_LIST sheets;
    if (Fw::Status st = profile->getLaminarBodies(sheets, false, nullptr); st != Fw::eOk)
        return st;
    Fw::Status st = Fw::eGenericError;
    if (sheets.count() == 1) {
        ENTITY_LIST faces;
        api_get_faces(sheets[0], faces);
        auto* face = faces.count() == 1 ? dynamic_cast<FACE*>(faces[0]) : nullptr;
        LOOP* loop = face != nullptr ? face->loop() : nullptr;
        std::vector<EDGE*> edges;
        COEDGE* first = loop != nullptr ? loop->start() : nullptr;
        for (COEDGE* c = first; c != nullptr;) {
            edges.push_back(c->edge());
            // The sketch's tags sit on the sheet's coedges; the wire copies only its
            // edges' attributes, and the loft names its lateral faces from them.
            std::vector<std::uint16_t> tags;
            FwVolume::collectProfileTags(c, tags);
            std::uint16_t held = 0;
            if (c->edge() != nullptr && !tags.empty() && !FwDepId::profileTag(c->edge(), held))
                new ATTRIB_PROFTAG(c->edge(), tags.front());
            COEDGE* next = c->next();
            if (next == nullptr || next == first || next == c)
                break;
            c = next;
        }
        if (!edges.empty()) {
            // The wire starts at the chosen vertex: the edges turned round so far.
            const std::size_t n = edges.size();
            const std::size_t shift = static_cast<std::size_t>(((start % static_cast<int>(n)) + static_cast<int>(n)) %
                                                               static_cast<int>(n));
            std::vector<EDGE*> turned(n);
            for (std::size_t i = 0; i < n; ++i)
                turned[i] = edges[(i + shift) % n];
            if (api_make_ewire(static_cast<int>(n), turned.data(), wire).ok() && wire != nullptr)
                st = Fw::eOk;
        }
    }
    for (ENTITY* e = sheets.first(); e != nullptr; e = sheets.next())
        api_del_entity(e);
    return st;
}

bool TsFwLoftXsection::getPoint(position& out) const
{
    if (mKind != kWorkPoint)
        return false;
    DbRef<TsFwWorkPointSketch> holder;
    const TsFwWorkPointSketch* point = peekOrOpen(mSketch.id(), holder);
    return point != nullptr && point->getPoint(out) && std::isfinite(out.x()) && std::isfinite(out.y()) &&
           std::isfinite(out.z());
}

bool TsFwLoftXsection::getPlane(position& root, position& normal) const
{
    BODY* wire = nullptr;
    if (makeWire(wire) != Fw::eOk)
        return false;
    const std::vector<position> pts = wirePoints(wire);
    api_del_entity(wire);
    if (pts.size() < 3)
        return false;
    // Newell's normal of the vertex polygon and the vertices' mean.
    double nx = 0, ny = 0, nz = 0, cx = 0, cy = 0, cz = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const position& a = pts[i];
        const position& b = pts[(i + 1) % pts.size()];
        nx += (a.y() - b.y()) * (a.z() + b.z());
        ny += (a.z() - b.z()) * (a.x() + b.x());
        nz += (a.x() - b.x()) * (a.y() + b.y());
        cx += a.x(), cy += a.y(), cz += a.z();
    }
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(len > 1e-12))
        return false;
    const double k = static_cast<double>(pts.size());
    root = position(cx / k, cy / k, cz / k);
    normal = position(nx / len, ny / len, nz / len);
    return true;
}

bool TsFwLoftXsection::findXsectionCenter(position& out) const
{
    if (mKind == kWorkPoint)
        return getPoint(out);
    position normal;
    return getPlane(out, normal);
}

Fw::Status TsFwLoftXsection::findXsectionDirection(const TsFwLoftXsection& other, position& direction,
                                                   double& distance) const
{
    position a, b;
    if (!findXsectionCenter(a) || !other.findXsectionCenter(b))
        return Fw::eGenericError;
    const double dx = b.x() - a.x(), dy = b.y() - a.y(), dz = b.z() - a.z();
    distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(distance > 0))
        return Fw::eGenericError;
    direction = position(dx / distance, dy / distance, dz / distance);
    return Fw::eOk;
}

Fw::Status TsFwLoftXsection::findMinimumDistanceToOtherXsection(const TsFwLoftXsection& other,
                                                                double& distance) const
{
    distance = 0;
    if (isWorkPoint() && other.isWorkPoint()) {
        position a, b;
        if (!getPoint(a) || !other.getPoint(b))
            return Fw::eGenericError;
        distance = std::sqrt((a.x() - b.x()) * (a.x() - b.x()) + (a.y() - b.y()) * (a.y() - b.y()) +
                             (a.z() - b.z()) * (a.z() - b.z()));
        return Fw::eOk;
    }
    const TsFwLoftXsection& curved = isWorkPoint() ? other : *this;
    const TsFwLoftXsection& far = isWorkPoint() ? *this : other;
    BODY* wire = nullptr;
    if (Fw::Status st = curved.makeWire(wire); st != Fw::eOk)
        return st;
    Fw::Status st = Fw::eGenericError;
    if (far.isWorkPoint()) {
        position p;
        if (far.getPoint(p)) {
            // The nearest point of any edge of the wire.
            ENTITY_LIST edges;
            api_get_edges(wire, edges);
            double best = -1;
            for (ENTITY* e = edges.first(); e != nullptr; e = edges.next()) {
                auto* edge = static_cast<EDGE*>(e);
                if (edge->geometry() == nullptr)
                    continue;
                position foot;
                edge->geometry()->equation().point_perp(p, foot);
                // The foot may fall beyond the edge: its ends bound it too.
                for (const position& q : {foot, edge->start_pos(), edge->end_pos()}) {
                    const double dd = std::sqrt((p.x() - q.x()) * (p.x() - q.x()) + (p.y() - q.y()) * (p.y() - q.y()) +
                                                (p.z() - q.z()) * (p.z() - q.z()));
                    if (best < 0 || dd < best)
                        best = dd;
                }
            }
            if (best >= 0) {
                distance = best;
                st = Fw::eOk;
            }
        }
    } else {
        BODY* otherWire = nullptr;
        if (st = far.makeWire(otherWire); st == Fw::eOk) {
            position pa, pb;
            st = api_entity_entity_distance(wire, otherWire, pa, pb, distance).ok() ? Fw::eOk : Fw::eGenericError;
            api_del_entity(otherWire);
        }
    }
    api_del_entity(wire);
    return st;
}

void TsFwLoftXsection::dwgOutFields(TsDbDwgFiler* filer) const
{
    filer->writeUInt8(mKind);
    filer->writeUInt8(mState);
    mSketch.dwgOutFields(filer, 0);
    if (mKind != kLoop)
        return;
    DbRef<TsFwFaceId>(mFaceId).dwgOutFields(filer, 0);
    filer->writeUInt32(static_cast<std::uint32_t>(mEdgeIds.size()));
    for (std::size_t i = 0; i < mEdgeIds.size(); ++i) {
        DbRef<TsFwEdgeId>(mEdgeIds[i]).dwgOutFields(filer, 0);
        filer->writeInt32(i < mTags.size() ? mTags[i] : 0);
    }
}

Tsrn::ErrorStatus TsFwLoftXsection::dwgInFields(TsDbDwgFiler* filer)
{
    std::uint8_t kind = kUnknown;
    std::uint8_t state = 0;
    filer->readUInt8(&kind);
    filer->readUInt8(&state);
    mSketch.dwgInFields(filer, 0);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (kind != kProfile && kind != kWorkPoint && kind != kLoop)
        return Tsrn::eInvalidInput;
    std::vector<TsDbObjectId> edgeIds;
    std::vector<std::int32_t> tags;
    DbRef<TsFwFaceId> face;
    if (kind == kLoop) {
        face.dwgInFields(filer, 0);
        std::uint32_t count = 0;
        filer->readUInt32(&count);
        if (filer->filerStatus() != Tsrn::eOk)
            return filer->filerStatus();
        // A loop without a face or edges, or more edges than a record can hold, is damaged.
        if (face.isNull() || count == 0 || count > kMaxLoopEdges)
            return Tsrn::eInvalidInput;
        for (std::uint32_t i = 0; i < count; ++i) {
            DbRef<TsFwEdgeId> edge;
            std::int32_t tag = 0;
            edge.dwgInFields(filer, 0);
            filer->readInt32(&tag);
            if (filer->filerStatus() != Tsrn::eOk)
                return filer->filerStatus();
            if (edge.isNull() || tag <= 0 ||
                std::find(edgeIds.begin(), edgeIds.end(), edge.id()) != edgeIds.end() ||
                std::find(tags.begin(), tags.end(), tag) != tags.end())
                return Tsrn::eInvalidInput;
            edgeIds.push_back(edge.id());
            tags.push_back(tag);
        }
    }
    mKind = static_cast<Kind>(kind);
    mState = state;
    mFaceId = face.id();
    mEdgeIds = std::move(edgeIds);
    mTags = std::move(tags);
    return Tsrn::eOk;
}
