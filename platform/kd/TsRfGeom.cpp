/*
 * Resolves, places and files references to drawing geometry, keeping the last good answer when a
 * source fails. An evaluation asks the bound resolver object if there is one, otherwise the
 * callback found by name in a table shared by the whole process; the answer goes into a copy that
 * replaces the stored geometry only on success. The two derived point kinds hold their own copies
 * of lines, evaluate those first and then compute their point from them. Filing writes the common
 * fields and then the part of the derived class, and reading must follow the same order.
 */
#include "TsRfGeom.h"

#include "TsDbGeomRes.h"
#include "TsRfXGeom.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>
#include <tsge/TsGeCircArc3d.h>
#include <tsge/TsGeEllipArc3d.h>
#include <tsge/TsGeLine3d.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeStatus.h>

#include <cmath>
#include <map>

namespace {
// The table is built at the first call, so a module that registers during its own static
// initialisation still finds it constructed.
std::map<std::string, TsRfGeom::Resolver>& resolvers()
{
    static std::map<std::string, TsRfGeom::Resolver> table;
    return table;
}
// Longer instance paths than any drawing nests: a damaged record.
constexpr std::int32_t kMaxPath = 256;

// NaN and infinity both fail this test; read uses it to refuse damaged coordinates.
bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

TsRfGeom::~TsRfGeom() = default;

// Naming a source attaches a detached reference again. The geometry is kept until the next
// evaluation, and a bound resolver object stays bound and still goes before the name.
void TsRfGeom::setSource(const std::string& resolver, const TsDbObjectId& source, std::int32_t key,
                         std::vector<TsDbObjectId> instancePath)
{
    mResolver = resolver;
    mSource = source;
    mKey = key;
    mPath = std::move(instancePath);
    mDetached = false;
}

// The new id has to be stored before asking, because evaluateResolverObject opens mResolverObject;
// a failed answer puts the former id back. A null id is refused, so this call cannot remove a
// binding.
int TsRfGeom::setResolver(const TsDbObjectId& resolver)
{
    const TsDbObjectId before = mResolverObject;
    mResolverObject = resolver;
    Geometry g = mGeometry;
    if (resolver.isNull() || !evaluateResolverObject(g)) {
        mResolverObject = before;
        return TsMe::eFail;
    }
    mSource = resolver;
    mDetached = false;
    mGeometry = g;
    return TsMe::eOk;
}

// Fields that the kind does not answer keep the values passed in. Callers pass a copy of their
// geometry, since a point is written straight into it before the status is known.
bool TsRfGeom::evaluateResolverObject(Geometry& g) const
{
    // Open for write: each answer refreshes the resolver's state.
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, mResolverObject, TsDb::kForWrite) != Tsrn::eOk || obj == nullptr)
        return false;
    bool good = false;
    // From here every path must reach the close below; a return inside the switch would leave the
    // object open for write.
    if (!obj->isErased() && TsDbGeomRes::cast(obj) != nullptr) {
        switch (mKind) {
        case kPoint:
            // The answer comes from a protocol extension registered on the object's class, so the
            // resolver's own class need not implement the query.
            if (const auto* x = TsRfXPoint::cast(obj->isA()->queryX(TsRfXPoint::desc())))
                good = x->point(obj, g.start, nullptr) == TsMe::eOk;
            break;
        case kLine: {
            TsGeLine3d line;
            if (const auto* x = TsRfXLine::cast(obj->isA()->queryX(TsRfXLine::desc())))
                good = x->line(obj, line, nullptr) == TsMe::eOk;
            if (good) {
                g.start = line.pointOnLine();
                g.end = line.evalPoint(1.0); // the second point the resolver gave
            }
            break;
        }
        case kCircArc: {
            TsGeCircArc3d arc;
            if (const auto* x = TsRfXCircArc::cast(obj->isA()->queryX(TsRfXCircArc::desc())))
                good = x->arc(obj, arc, nullptr) == TsMe::eOk;
            if (good) {
                g.start = arc.center();
                g.normal = arc.normal();
                // The arc's angles are measured from its reference vector, so the vector and both
                // angles have to be taken over together.
                g.majorAxis = arc.refVec();
                g.radius = arc.radius();
                g.startAngle = arc.startAng();
                g.endAngle = arc.endAng();
            }
            break;
        }
        case kEllipse: {
            TsGeEllipArc3d arc;
            if (const auto* x = TsRfXEllipse::cast(obj->isA()->queryX(TsRfXEllipse::desc())))
                good = x->ellipseArc(obj, arc, nullptr) == TsMe::eOk;
            if (good) {
                g.start = arc.center();
                g.normal = arc.normal();
                g.majorAxis = arc.majorAxis();
                g.radius = arc.majorRadius();
                // The minor radius is kept only as a proportion: radii 10 and 4 are stored as
                // radius 10 and ratio 0.4.
                g.ratio = arc.minorRadius() / arc.majorRadius();
                g.startAngle = arc.startAng();
                g.endAngle = arc.endAng();
            }
            break;
        }
        // Planes and the two derived point kinds have no protocol here, so setResolver fails for
        // them.
        default:
            break;
        }
    }
    obj->close();
    return good;
}

// A bound object that fails ends the evaluation; there is no second try through the registered
// name.
bool TsRfGeom::evaluate()
{
    if (mDetached)
        return false;
    if (!mResolverObject.isNull()) {
        Geometry g = mGeometry;
        if (!evaluateResolverObject(g))
            return false;
        mGeometry = g;
        return true;
    }
    if (mSource.isNull() || mSource.isErased())
        return false;
    // Looked up with find because indexing the map would insert an empty callback for an unknown
    // name.
    auto it = resolvers().find(mResolver);
    if (it == resolvers().end())
        return false;
    Geometry g = mGeometry;
    if (!it->second(*this, g))
        return false;
    mGeometry = g;
    return true;
}

// Moves the stored geometry only. The source is not changed, so the next successful evaluation
// overwrites the moved values with whatever the source answers.
void TsRfGeom::transformBy(const TsGeMatrix3d& m)
{
    mGeometry.start.transformBy(m);
    mGeometry.end.transformBy(m);
    mGeometry.normal.transformBy(m);
    mGeometry.majorAxis.transformBy(m);
}

// The single writes are not checked; the filer's status is asked once at the end. A change to the
// order or the set of fields needs the same change in read and a new scope version.
Tsrn::ErrorStatus TsRfGeom::write(TsDbDwgFiler* filer, int scopeVersion) const
{
    filer->writeInt32(mKind);
    filer->writeString(mResolver);
    // Soft pointers do not own what they point to, so the source can be erased while the reference
    // lives on; evaluate tests for that.
    filer->writeSoftPointerId(mSource);
    filer->writeInt32(mKey);
    filer->writeInt32(static_cast<std::int32_t>(mPath.size()));
    for (const TsDbObjectId& id : mPath)
        filer->writeSoftPointerId(id);
    filer->writePoint3d(mGeometry.start);
    filer->writePoint3d(mGeometry.end);
    filer->writeDouble(mGeometry.radius);
    filer->writeDouble(mGeometry.ratio);
    filer->writeVector3d(mGeometry.normal);
    filer->writeVector3d(mGeometry.majorAxis);
    filer->writeBool(mDetached);
    if (scopeVersion >= 2) {
        filer->writeSoftPointerId(mResolverObject);
        filer->writeDouble(mGeometry.startAngle);
        filer->writeDouble(mGeometry.endAngle);
    }
    const Tsrn::ErrorStatus es = writeOwn(filer, scopeVersion);
    return es != Tsrn::eOk ? es : filer->filerStatus();
}

// The reference is built in a local pointer and handed to out at the very end, so a failure on the
// way leaves out as it was.
Tsrn::ErrorStatus TsRfGeom::read(TsDbDwgFiler* filer, std::unique_ptr<TsRfGeom>& out, int scopeVersion)
{
    if (scopeVersion < 1 || scopeVersion > kCurrentScopeVersion)
        return Tsrn::eInvalidInput; // a layout this library does not know
    std::int32_t kind = 0;
    if (filer->readInt32(&kind) != Tsrn::eOk)
        return filer->filerStatus();
    std::unique_ptr<TsRfGeom> ref;
    switch (kind) {
    case kPoint:
        ref = std::make_unique<TsRfPoint>();
        break;
    case kLine:
        ref = std::make_unique<TsRfLine>();
        break;
    case kCircArc:
        ref = std::make_unique<TsRfCircArc>();
        break;
    case kEllipse:
        ref = std::make_unique<TsRfEllipse>();
        break;
    case kPointLine:
        ref = std::make_unique<TsRfPointLine>();
        break;
    case kPointLnUBLn:
        ref = std::make_unique<TsRfPointLnUBLn>();
        break;
    case kPlane:
        ref = std::make_unique<TsRfPlane>();
        break;
    default:
        return Tsrn::eInvalidInput;
    }
    TsDbSoftPointerId source;
    std::int32_t count = 0;
    filer->readString(&ref->mResolver);
    filer->readSoftPointerId(&source);
    filer->readInt32(&ref->mKey);
    filer->readInt32(&count);
    // The status is checked before count is used, since a failed read could leave it at 0 and pass
    // for an empty path.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Checked before the loop so that a damaged count cannot drive it: 256 is accepted, 257 and -1
    // are refused.
    if (count < 0 || count > kMaxPath)
        return Tsrn::eInvalidInput;
    ref->mSource = TsDbObjectId(source);
    for (std::int32_t i = 0; i < count; ++i) {
        TsDbSoftPointerId id;
        filer->readSoftPointerId(&id);
        ref->mPath.push_back(TsDbObjectId(id));
    }
    Geometry& g = ref->mGeometry;
    filer->readPoint3d(&g.start);
    filer->readPoint3d(&g.end);
    filer->readDouble(&g.radius);
    filer->readDouble(&g.ratio);
    filer->readVector3d(&g.normal);
    filer->readVector3d(&g.majorAxis);
    filer->readBool(&ref->mDetached);
    // For version 1 this id stays null and the angles keep their defaults of a full turn, so such
    // a reference evaluates through its resolver name.
    TsDbSoftPointerId resolverObject;
    if (scopeVersion >= 2) {
        filer->readSoftPointerId(&resolverObject);
        filer->readDouble(&g.startAngle);
        filer->readDouble(&g.endAngle);
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    ref->mResolverObject = TsDbObjectId(resolverObject);
    if (!finite(g.start) || !finite(g.end) || !finite(g.normal) || !finite(g.majorAxis) || !std::isfinite(g.radius) ||
        !std::isfinite(g.ratio) || !std::isfinite(g.startAngle) || !std::isfinite(g.endAngle))
        return Tsrn::eInvalidInput;
    // The derived part follows the common fields directly, so the filer must stand exactly at
    // their end here.
    const Tsrn::ErrorStatus es = ref->readOwn(filer, scopeVersion);
    if (es != Tsrn::eOk)
        return es;
    out = std::move(ref);
    return Tsrn::eOk;
}

// Registering a name again replaces its callback.
void TsRfGeom::registerResolver(const std::string& name, Resolver resolver) { resolvers()[name] = std::move(resolver); }

// An unknown name is ignored. References using a removed name keep their geometry but fail to
// evaluate; a module should remove its callbacks before it unloads, as their code goes with it.
void TsRfGeom::unregisterResolver(const std::string& name) { resolvers().erase(name); }

namespace {
// Reads a nested record, which carries its own kind. The kind test makes the downcast valid,
// because read creates a TsRfLine for kLine.
Tsrn::ErrorStatus readLine(TsDbDwgFiler* filer, std::unique_ptr<TsRfLine>& out, int scopeVersion)
{
    std::unique_ptr<TsRfGeom> line;
    const Tsrn::ErrorStatus es = TsRfGeom::read(filer, line, scopeVersion);
    if (es != Tsrn::eOk)
        return es;
    if (line->kind() != TsRfGeom::kLine)
        return Tsrn::eInvalidInput;
    out.reset(static_cast<TsRfLine*>(line.release()));
    return Tsrn::eOk;
}
} // namespace

// The line is copied, not shared, so evaluating a clone leaves the line of the original alone.
TsRfPointLine::TsRfPointLine(const TsRfPointLine& other)
    : TsRfGeom(other), mLine(other.mLine ? std::make_unique<TsRfLine>(*other.mLine) : nullptr), mType(other.mType)
{}

bool TsRfPointLine::setRefGeom(const TsRfLine& line, int inferredPointType)
{
    if (inferredPointType != 1 && inferredPointType != 2)
        return false;
    mLine = std::make_unique<TsRfLine>(line);
    mType = inferredPointType;
    setSource(line.resolverName(), line.source(), line.key(), line.instancePath());
    Geometry g = line.geometry();
    // Only the start is replaced; the rest is the line's geometry. For a line from (0,0,0) to
    // (5,0,0), type 2 gives start (5,0,0), and the end is (5,0,0) too.
    g.start = mType == 1 ? line.startPoint() : line.endPoint();
    setGeometry(g);
    return true;
}

// Replaces the base evaluation: the held line asks its own source, and the name and resolver
// object of this reference are not consulted. The detached test comes before the line is asked.
bool TsRfPointLine::evaluate()
{
    if (!mLine || isDetached() || !mLine->evaluate())
        return false;
    Geometry g = mLine->geometry();
    g.start = mType == 1 ? mLine->startPoint() : mLine->endPoint();
    setGeometry(g);
    return true;
}

Tsrn::ErrorStatus TsRfPointLine::writeOwn(TsDbDwgFiler* filer, int scopeVersion) const
{
    filer->writeInt32(mType);
    // The flag tells readOwn whether a nested line record follows.
    filer->writeBool(mLine != nullptr);
    if (mLine)
        return mLine->write(filer, scopeVersion);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsRfPointLine::readOwn(TsDbDwgFiler* filer, int scopeVersion)
{
    std::int32_t type = 0;
    bool hasLine = false;
    filer->readInt32(&type);
    filer->readBool(&hasLine);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Refused here because later code treats whatever is not 1 as the line's end.
    if (type != 1 && type != 2)
        return Tsrn::eInvalidInput;
    mType = type;
    if (!hasLine)
        return Tsrn::eOk;
    return readLine(filer, mLine, scopeVersion);
}


TsRfPointLnUBLn::TsRfPointLnUBLn(const TsRfPointLnUBLn& other)
    : TsRfGeom(other), mOther(other.mOther ? std::make_unique<TsRfLine>(*other.mOther) : nullptr),
      mUnbounded(other.mUnbounded ? std::make_unique<TsRfLine>(*other.mUnbounded) : nullptr),
      mOtherReversed(other.mOtherReversed), mUnboundedReversed(other.mUnboundedReversed), mType(other.mType)
{}

bool TsRfPointLnUBLn::setRefGeom(const TsRfLine& other, bool otherReversed, const TsRfLine& unbounded,
                                 bool unboundedReversed, int inferredPointType)
{
    if (inferredPointType != 1 && inferredPointType != 2)
        return false;
    // place works on the members, so the new values go in first and the old ones are kept aside.
    // If the lines give no point they are restored, and the geometry is untouched because place
    // sets it only on success.
    auto keepOther = std::move(mOther), keepUnbounded = std::move(mUnbounded);
    mOther = std::make_unique<TsRfLine>(other);
    mUnbounded = std::make_unique<TsRfLine>(unbounded);
    const bool keptOther = mOtherReversed, keptUnbounded = mUnboundedReversed;
    const int keptType = mType;
    mOtherReversed = otherReversed;
    mUnboundedReversed = unboundedReversed;
    mType = inferredPointType;
    if (!place()) {
        mOther = std::move(keepOther);
        mUnbounded = std::move(keepUnbounded);
        mOtherReversed = keptOther;
        mUnboundedReversed = keptUnbounded;
        mType = keptType;
        return false;
    }
    // The reference reports the unbounded line's source as its own; the other line's source is
    // known only to its copy.
    setSource(unbounded.resolverName(), unbounded.source(), unbounded.key(), unbounded.instancePath());
    return true;
}

// Needs both lines to be set, and works from their last resolved geometry without asking their
// sources.
bool TsRfPointLnUBLn::place()
{
    const TsGePoint3d a = mUnbounded->startPoint(), b = mOther->startPoint();
    TsGeVector3d d = mUnbounded->endPoint() - a, e = mOther->endPoint() - b;
    // Where the unbounded line comes closest to the other (their crossing
    // when both lie in one plane).
    const double dd = d.dotProduct(d), ee = e.dotProduct(e), de = d.dotProduct(e);
    // This equals dd * ee times the squared sine of the angle between the lines. The limit is
    // therefore independent of their lengths: a sine up to about 1e-6 counts as parallel. Lines of
    // zero length are refused first.
    const double det = dd * ee - de * de;
    if (dd <= 0 || ee <= 0 || det <= 1e-12 * dd * ee)
        return false;
    const TsGeVector3d r = b - a;
    // The parameter of the closest point, in units of the unbounded line's full length. With that
    // line from (0,0,0) to (10,0,0) and the other from (4,3,0) to (4,8,0), t is 40 * 25 / 2500 =
    // 0.4 and v is (4,0,0).
    const double t = (r.dotProduct(d) * ee - r.dotProduct(e) * de) / det;
    const TsGePoint3d v = a + d * t;
    // Made a unit vector only now, because t above belongs to the unscaled direction; from here on
    // d is multiplied by a distance.
    d = d / std::sqrt(dd);
    if (mUnboundedReversed)
        d = -d;
    // Reversing the other line exchanges its ends: type 1 takes the start, or the end when
    // reversed, and type 2 the opposite.
    const bool start = (mType == 1) != mOtherReversed;
    const TsGePoint3d far = start ? mOther->startPoint() : mOther->endPoint();
    Geometry g = geometry();
    // In the example above, type 1 lies 3 away from v and gives (7,0,0), or (1,0,0) with the
    // unbounded line reversed; type 2 lies 8 away and gives (12,0,0).
    g.start = v + d * (far - v).length();
    setGeometry(g);
    return true;
}

// Both lines must answer before the point is placed. If the second fails, the first has already
// taken its new geometry, but the point stays where it was.
bool TsRfPointLnUBLn::evaluate()
{
    if (!mOther || !mUnbounded || isDetached() || !mOther->evaluate() || !mUnbounded->evaluate())
        return false;
    return place();
}

Tsrn::ErrorStatus TsRfPointLnUBLn::writeOwn(TsDbDwgFiler* filer, int scopeVersion) const
{
    filer->writeInt32(mType);
    filer->writeBool(mOtherReversed);
    filer->writeBool(mUnboundedReversed);
    // One flag stands for both lines, so a record holds either two nested lines or none.
    filer->writeBool(mOther && mUnbounded);
    if (!mOther || !mUnbounded)
        return filer->filerStatus();
    const Tsrn::ErrorStatus es = mOther->write(filer, scopeVersion);
    return es != Tsrn::eOk ? es : mUnbounded->write(filer, scopeVersion);
}

Tsrn::ErrorStatus TsRfPointLnUBLn::readOwn(TsDbDwgFiler* filer, int scopeVersion)
{
    std::int32_t type = 0;
    bool otherReversed = false, unboundedReversed = false, hasLines = false;
    filer->readInt32(&type);
    filer->readBool(&otherReversed);
    filer->readBool(&unboundedReversed);
    filer->readBool(&hasLines);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (type != 1 && type != 2)
        return Tsrn::eInvalidInput;
    mType = type;
    mOtherReversed = otherReversed;
    mUnboundedReversed = unboundedReversed;
    if (!hasLines)
        return Tsrn::eOk;
    // Both records are plain lines, so reading them in the wrong order would exchange their roles
    // without an error. The point is not placed again here; it was read with the common geometry.
    Tsrn::ErrorStatus es = readLine(filer, mOther, scopeVersion);
    return es != Tsrn::eOk ? es : readLine(filer, mUnbounded, scopeVersion);
}
