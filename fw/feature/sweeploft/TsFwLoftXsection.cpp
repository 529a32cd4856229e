#include "feature/sweeploft/TsFwLoftXsection.h"

#include "depid/ATTRIB_PROFTAG.h"
#include "feature/extrude/FwToolBodyInputs.h"
#include "feature/volume/FwToolBodyAttribs.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <gkr/api.h>
#include <gkr/topology.h>
#include <gkr/vector.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeService.h>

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

Fw::Status TsFwLoftXsection::makeWire(BODY*& wire, int start) const
{
    wire = nullptr;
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
    // Loops come with their edge ids (not filed by this build): refused as unknown.
    if (kind != kProfile && kind != kWorkPoint)
        return Tsrn::eInvalidInput;
    mKind = static_cast<Kind>(kind);
    mState = state;
    return Tsrn::eOk;
}
