#include "TsRfGeom.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeMatrix3d.h>

#include <cmath>
#include <map>

namespace {
std::map<std::string, TsRfGeom::Resolver>& resolvers()
{
    static std::map<std::string, TsRfGeom::Resolver> table;
    return table;
}
// Longer instance paths than any drawing nests: a damaged record.
constexpr std::int32_t kMaxPath = 256;

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

TsRfGeom::~TsRfGeom() = default;

void TsRfGeom::setSource(const std::string& resolver, const TsDbObjectId& source, std::int32_t key,
                         std::vector<TsDbObjectId> instancePath)
{
    mResolver = resolver;
    mSource = source;
    mKey = key;
    mPath = std::move(instancePath);
    mDetached = false;
}

bool TsRfGeom::evaluate()
{
    if (mDetached || mSource.isNull() || mSource.isErased())
        return false;
    auto it = resolvers().find(mResolver);
    if (it == resolvers().end())
        return false;
    Geometry g = mGeometry;
    if (!it->second(*this, g))
        return false;
    mGeometry = g;
    return true;
}

void TsRfGeom::transformBy(const TsGeMatrix3d& m)
{
    mGeometry.start.transformBy(m);
    mGeometry.end.transformBy(m);
    mGeometry.normal.transformBy(m);
    mGeometry.majorAxis.transformBy(m);
}

Tsrn::ErrorStatus TsRfGeom::write(TsDbDwgFiler* filer) const
{
    filer->writeInt32(mKind);
    filer->writeString(mResolver);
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
    const Tsrn::ErrorStatus es = writeOwn(filer);
    return es != Tsrn::eOk ? es : filer->filerStatus();
}

Tsrn::ErrorStatus TsRfGeom::read(TsDbDwgFiler* filer, std::unique_ptr<TsRfGeom>& out)
{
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
    default:
        return Tsrn::eInvalidInput;
    }
    TsDbSoftPointerId source;
    std::int32_t count = 0;
    filer->readString(&ref->mResolver);
    filer->readSoftPointerId(&source);
    filer->readInt32(&ref->mKey);
    filer->readInt32(&count);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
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
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (!finite(g.start) || !finite(g.end) || !finite(g.normal) || !finite(g.majorAxis) || !std::isfinite(g.radius) ||
        !std::isfinite(g.ratio))
        return Tsrn::eInvalidInput;
    const Tsrn::ErrorStatus es = ref->readOwn(filer);
    if (es != Tsrn::eOk)
        return es;
    out = std::move(ref);
    return Tsrn::eOk;
}

void TsRfGeom::registerResolver(const std::string& name, Resolver resolver) { resolvers()[name] = std::move(resolver); }

void TsRfGeom::unregisterResolver(const std::string& name) { resolvers().erase(name); }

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
    g.start = mType == 1 ? line.startPoint() : line.endPoint();
    setGeometry(g);
    return true;
}

bool TsRfPointLine::evaluate()
{
    if (!mLine || isDetached() || !mLine->evaluate())
        return false;
    Geometry g = mLine->geometry();
    g.start = mType == 1 ? mLine->startPoint() : mLine->endPoint();
    setGeometry(g);
    return true;
}

Tsrn::ErrorStatus TsRfPointLine::writeOwn(TsDbDwgFiler* filer) const
{
    filer->writeInt32(mType);
    filer->writeBool(mLine != nullptr);
    if (mLine)
        return mLine->write(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsRfPointLine::readOwn(TsDbDwgFiler* filer)
{
    std::int32_t type = 0;
    bool hasLine = false;
    filer->readInt32(&type);
    filer->readBool(&hasLine);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    if (type != 1 && type != 2)
        return Tsrn::eInvalidInput;
    mType = type;
    if (!hasLine)
        return Tsrn::eOk;
    std::unique_ptr<TsRfGeom> line;
    const Tsrn::ErrorStatus es = TsRfGeom::read(filer, line);
    if (es != Tsrn::eOk)
        return es;
    if (line->kind() != kLine)
        return Tsrn::eInvalidInput;
    mLine.reset(static_cast<TsRfLine*>(line.release()));
    return Tsrn::eOk;
}
