#include "sketch/TsFwAngleConstr.h"

#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwDimInfo.h"
#include "sketch/TsFwVirtualLine.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeTdsName.h>

#include <numbers>

FW_DEFINE_DATABASE(TsFwAngleConstr, TsFwExplicitBinaryConstr, "FWANGLECNS")
FW_DEFINE_DATABASE(TsFwTsrnAngleConstr, TsFwAngleConstr, "FWTSRNANGCNS")

namespace {
bool reversed(std::uint8_t type) { return type == 1 || type == 3; }
} // namespace

TsFwTsrnAngleConstr::TsFwTsrnAngleConstr(const DbRef<TsFwParam>& parameter, const TdsName& dimension,
                                         FwDimAngleType angleType, AdjacentLineType first, AdjacentLineType second)
    : TsFwAngleConstr(parameter), mAngleType(angleType), mFirst(first), mSecond(second)
{
    tdsNameSet(dimension, mDimension);
    setDimInfo(std::make_unique<TsFw2LineAngularDimInfo>());
    captureNamed(dimension, DbRef<TsFwPart>());
}

TsFwTsrnAngleConstr::TsFwTsrnAngleConstr() { setDimInfo(std::make_unique<TsFw2LineAngularDimInfo>()); }

void TsFwTsrnAngleConstr::setHostName(const TdsName& name)
{
    assertWriteEnabled();
    tdsNameSet(name, mDimension);
}

double TsFwTsrnAngleConstr::dimValue() const
{
    constexpr double pi = std::numbers::pi;
    double v = TsFwAngleConstr::dimValue() * pi / 180.0;
    if (mAngleType == kFwAngleSupplement)
        v = pi - v;
    else if (mAngleType == kFwAngleExplement)
        v = 2 * pi - v;
    if (reversed(mFirst) != reversed(mSecond))
        v += pi; // one line drawn from its other end
    return v;
}

int TsFwTsrnAngleConstr::getTdsName(TdsName& name) const
{
    tdsNameSet(mDimension, name);
    return 1;
}

Tsrn::ErrorStatus TsFwTsrnAngleConstr::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwAngleConstr::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    writeTdsName(filer, mDimension);
    filer->writeUInt8(mAngleType);
    filer->writeUInt8(mFirst);
    filer->writeUInt8(mSecond);
    return dimInfoOut(filer);
}

Tsrn::ErrorStatus TsFwTsrnAngleConstr::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwAngleConstr::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    readTdsName(filer, mDimension);
    std::uint8_t type = 0, first = 0, second = 0;
    filer->readUInt8(&type);
    filer->readUInt8(&first);
    filer->readUInt8(&second);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // A byte out of range is a damaged record: refused, not guessed.
    if (type > kFwAngleExplement || first > kUnboundedReversed || second > kUnboundedReversed)
        return Tsrn::eInvalidInput;
    mAngleType = static_cast<FwDimAngleType>(type);
    mFirst = static_cast<AdjacentLineType>(first);
    mSecond = static_cast<AdjacentLineType>(second);
    mReorder = 0;
    return dimInfoIn(filer);
}

namespace {
// Whether the line node's geometry is a bounded line; false when it does not open.
bool boundedLine(const TsDbObjectId& node, bool& bounded)
{
    DbRef<TsFwConstrainedLine> n(node, TsDb::kForRead);
    DbRef<TsFwVirtualGeometry> g(n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
    const auto* line = TsFwVirtualLine::cast(g.get());
    if (line == nullptr)
        return false;
    bounded = line->isBounded() != 0;
    return true;
}
} // namespace

bool TsFwTsrnAngleConstr::drawingReferences(TsDbDatabase* db, const DbRef<TsFwConstrainedSketch>& sketch,
                                            const std::vector<TsDbObjectId>& path, DrawingRefs& out) const
{
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    getConnectedGeometry(nodes);
    if (nodes.length() < 2)
        return false;
    for (int i = 0; i < 2; ++i) {
        bool bounded = false;
        if (!boundedLine(nodes[i].id(), bounded))
            return false;
        const int other = 1 - i;
        std::array<std::unique_ptr<TsRfGeom>, 2> points;
        for (int type = 1; type <= 2; ++type) {
            const std::unique_ptr<TsRfLine> line = lineReference(db, sketch, path, nodes[i].id());
            if (line == nullptr)
                return false;
            if (bounded) {
                auto onLine = std::make_unique<TsRfPointLine>();
                if (!onLine->setRefGeom(*line, type))
                    return false;
                points[type - 1] = std::move(onLine);
                continue;
            }
            const std::unique_ptr<TsRfLine> otherLine = lineReference(db, sketch, path, nodes[other].id());
            auto onUnbounded = std::make_unique<TsRfPointLnUBLn>();
            if (otherLine == nullptr ||
                !onUnbounded->setRefGeom(*otherLine, adjacentLineType(other) == kBoundedReversed, *line,
                                         adjacentLineType(i) == kUnboundedReversed, type))
                return false;
            points[type - 1] = std::move(onUnbounded);
        }
        if (bounded && adjacentLineType(i) == kBoundedReversed)
            std::swap(points[0], points[1]);
        out.refs[2 * i] = std::move(points[0]);
        out.refs[2 * i + 1] = std::move(points[1]);
    }
    out.type = 7;
    out.angleType = angleType();
    return true;
}
