#include "sketch/TsFwAngleConstr.h"

#include "sketch/TsFwDimInfo.h"

#include <tsdb/TsDbDwgFiler.h>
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
