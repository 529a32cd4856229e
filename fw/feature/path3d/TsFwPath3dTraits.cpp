#include "feature/path3d/TsFwPath3dTraits.h"

#include "app/TsFwAppl.h"

FW_DEFINE_RUNTIME(TsFwPath3dTraits, TsFwFeatureTraits)

namespace {
// The resource text of the remembered default path kind.
constexpr unsigned kDefaultPathTypeMessage = 2201;
} // namespace

TsFwPath3dTraits::TsFwPath3dTraits(const DbRef__TsFwPart& part, int onLogicalBody)
    : TsFwFeatureTraits(part, onLogicalBody)
{}

void TsFwPath3dTraits::clearTraits()
{
    mWorkPlaneType = kDefaultWorkPlaneType;
    setFeature(DbRef__TsFwFeature());
}

Fw::Status TsFwPath3dTraits::makeCopy(TsFwPath3dTraits& out) const
{
    if (Fw::Status st = TsFwFeatureTraits::makeCopy(static_cast<TsFwFeatureTraits&>(out)); st != Fw::eOk)
        return st;
    out.mPathType = mPathType;
    out.mWorkPlaneType = mWorkPlaneType;
    return Fw::eOk;
}

void TsFwPath3dTraits::reset()
{
    DbRef__TsFwFeature edited;
    getFeature(edited);
    if (edited.isNull())
        clearTraits();
}

TsFw3dPathInput::TsFw3dPathInput() : mDefaultPathType(TsFwAppl::getMessage(kDefaultPathTypeMessage)) {}
