#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbListOutput.h>
#include <tsge/TsGeCircArc3d.h>
#include "TsDbEntityGeometry.h"

#include <cmath>
#include <numbers>

TSRX_DXF_DEFINE_MEMBERS(TsDbCircle, TsDbCurve, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "CIRCLE", nullptr);

using namespace TsDbEntityGeometry;

TsDbCircle::TsDbCircle() = default;

TsDbCircle::TsDbCircle(const TsGePoint3d& center, const TsGeVector3d& normal, double radius)
    : mCenter(center), mRadius(radius > 0.0 ? radius : 1.0), mNormal(normal.isZeroLength() ? TsGeVector3d::kZAxis : normal.normal())
{
}

TsGePoint3d TsDbCircle::center() const { assertReadEnabled(); return mCenter; }
double TsDbCircle::radius() const { assertReadEnabled(); return mRadius; }
TsGeVector3d TsDbCircle::normal() const { assertReadEnabled(); return mNormal; }
double TsDbCircle::thickness() const { assertReadEnabled(); return mThickness; }
double TsDbCircle::circumference() const { assertReadEnabled(); return 2.0 * std::numbers::pi * mRadius; }

Tsrn::ErrorStatus TsDbCircle::setCenter(const TsGePoint3d& c)
{
    assertWriteEnabled();
    mCenter = c;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbCircle::setRadius(double r)
{
    if (!(r > 0.0))
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mRadius = r;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbCircle::setNormal(const TsGeVector3d& n)
{
    if (n.isZeroLength())
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mNormal = n.normal();
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbCircle::setThickness(double t)
{
    assertWriteEnabled();
    mThickness = t;
    return Tsrn::eOk;
}

std::unique_ptr<TsGeCurve3d> TsDbCircle::geCurve() const
{
    return std::make_unique<TsGeCircArc3d>(mCenter, mNormal, mRadius);
}

Tsrn::ErrorStatus TsDbCircle::getArea(double& area) const
{
    assertReadEnabled();
    area = std::numbers::pi * mRadius * mRadius;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbCircle::reverseCurve()
{
    assertWriteEnabled();
    mNormal = -mNormal;
    return Tsrn::eOk;
}

TsDbCurve* TsDbCircle::makePiece(double fromParam, double toParam) const
{
    auto* arc = new TsDbArc(mCenter, mNormal, mRadius, fromParam, toParam);
    arc->setThickness(mThickness);
    return arc;
}

bool TsDbCircle::worldDraw(TsGiWorldDraw* wd) const
{
    assertReadEnabled();
    wd->geometry().circle(mCenter, mRadius, mNormal);
    if (mThickness != 0.0)
        wd->geometry().circle(mCenter + mNormal * mThickness, mRadius, mNormal);
    return true;
}

Tsrn::ErrorStatus TsDbCircle::getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                            std::vector<int>&) const
{
    assertReadEnabled();
    gripPoints.push_back(mCenter);
    osnapModes.push_back(TsDb::kOsModeCen);
    for (int q = 0; q < 4; ++q) {
        gripPoints.push_back(pointAt(mCenter, mNormal, mRadius, q * std::numbers::pi / 2.0));
        osnapModes.push_back(TsDb::kOsModeQuad);
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbCircle::moveGripPointsAt(const std::vector<int>& indices, const TsGeVector3d& offset)
{
    for (int i : indices)
        if (i < 0 || i > 4)
            return Tsrn::eInvalidIndex;
    assertWriteEnabled();
    for (int i : indices) {
        if (i == 0) {
            mCenter += offset;
            return Tsrn::eOk;
        }
    }
    if (!indices.empty()) {
        // A quadrant grip sets the radius to its new distance from the centre, in the plane.
        const TsGePoint3d q = pointAt(mCenter, mNormal, mRadius, (indices.front() - 1) * std::numbers::pi / 2.0) + offset;
        const TsGeVector3d d = (q - mCenter).orthoProject(mNormal);
        if (d.length() > 0.0)
            mRadius = d.length();
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbCircle::getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t gsMark, const TsGePoint3d& pickPoint,
                                             const TsGePoint3d& lastPoint, const TsGeMatrix3d& viewXform,
                                             std::vector<TsGePoint3d>& snapPoints, std::vector<int>& geomIds) const
{
    assertReadEnabled();
    switch (mode) {
    case TsDb::kOsModeCen:
        snapPoints.push_back(mCenter);
        return Tsrn::eOk;
    case TsDb::kOsModeQuad:
        for (int q = 0; q < 4; ++q)
            snapPoints.push_back(pointAt(mCenter, mNormal, mRadius, q * std::numbers::pi / 2.0));
        return Tsrn::eOk;
    default:
        return TsDbCurve::getOsnapPoints(mode, gsMark, pickPoint, lastPoint, viewXform, snapPoints, geomIds);
    }
}

Tsrn::ErrorStatus TsDbCircle::transformBy(const TsGeMatrix3d& xform)
{
    double s;
    if (!uniformScale(xform, s))
        return Tsrn::eNotApplicable;
    assertWriteEnabled();
    mCenter.transformBy(xform);
    mNormal = (xform * mNormal).normal();
    mRadius *= s;
    mThickness *= s;
    return Tsrn::eOk;
}

void TsDbCircle::list() const
{
    assertReadEnabled();
    std::string out;
    listCommon(out, "CIRCLE");
    out += "            center point, " + formatPoint(mCenter) + "\n";
    out += "            radius " + formatDouble(mRadius) + "\n";
    out += "     circumference " + formatDouble(2.0 * std::numbers::pi * mRadius) + "\n";
    out += "              area " + formatDouble(std::numbers::pi * mRadius * mRadius) + "\n";
    tsdbListPrint(out);
}

Tsrn::ErrorStatus TsDbCircle::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writePoint3d(mCenter);
    filer->writeDouble(mRadius);
    filer->writeVector3d(mNormal);
    filer->writeDouble(mThickness);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbCircle::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbCurve::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readPoint3d(&mCenter);
    filer->readDouble(&mRadius);
    filer->readVector3d(&mNormal);
    filer->readDouble(&mThickness);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // A circle needs a radius and a plane.
    if (!(mRadius > 0.0) || mNormal.isZeroLength())
        return Tsrn::eDwgObjectCorrupt;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbCircle::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSubclassMarker("TsDbCircle");
    filer->writeDouble(39, mThickness);
    filer->writePoint3d(10, mCenter);
    filer->writeDouble(40, mRadius);
    filer->writeVector3d(210, mNormal);
    return filer->filerStatus();
}

bool TsDbCircle::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 10: mCenter = item.asPoint(); return true;
    case 40: if (item.asReal() > 0.0) mRadius = item.asReal(); return true;
    case 39: mThickness = item.asReal(); return true;
    case 210: return TsDbEntityGeometry::readDirection(item, mNormal);
    default: return TsDbCurve::dxfInItem(item);
    }
}
