/*
 * Stores an ellipse or elliptical arc as a centre, unit normal, major axis vector, axis ratio and
 * parameter range, and derives the rest from these on demand. The parameter setters keep the end
 * after the start by at most one turn, using the two helpers below. Drawing and transforming both
 * go through geCurve, which builds a geometry arc from the fields; transformBy then reads the
 * fields back from the changed arc. The DWG and DXF readers fill the fields directly instead of
 * going through set, so they carry checks of their own.
 */
#include <tsdb/entities/TsDbEllipse.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/entities/TsDbListOutput.h>
#include <tsge/TsGeEllipArc3d.h>
#include "src/TsDbEntityGeometry.h"

#include <cmath>
#include <numbers>

TSRX_DXF_DEFINE_MEMBERS(TsDbEllipse, TsDbCurve, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "ELLIPSE", nullptr);

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// An end parameter moved by whole turns to lie after the start, at most one turn on. Done
// with fmod: stepping turn by turn never ends for a far-off parameter.
double endWithinTurn(double start, double end)
{
    // With start 1 and end 0.5 the sweep is -0.5, which gains a turn to become 5.783, so the end
    // returned is 6.783.
    double sweep = end - start;
    // The 1e-12 slack lets a full turn with a little rounding error through; fmod would cut it
    // down to a sliver of an arc.
    if (sweep <= 0.0 || sweep > kTwoPi + 1e-12) {
        sweep = std::fmod(sweep, kTwoPi);
        // fmod keeps the sign of its first argument, so the remainder may still be negative. Equal
        // parameters leave zero here and so become a full turn.
        if (sweep <= 0.0)
            sweep += kTwoPi;
    }
    return start + sweep;
}

// An end parameter at or before the start moved on by whole turns to lie after it.
double endAfterStart(double start, double end)
{
    // The 1e-15 lifts a zero difference above zero so that ceil yields 1: start 0 and end 0 give a
    // full turn. An end already past the start is returned as it is, even when it lies several
    // turns on.
    return end <= start ? end + std::ceil((start - end) / kTwoPi + 1e-15) * kTwoPi : end;
}
}

TsDbEllipse::TsDbEllipse() = default;

TsDbEllipse::TsDbEllipse(const TsGePoint3d& center, const TsGeVector3d& unitNormal, const TsGeVector3d& majorAxis,
                         double radiusRatio, double startParam, double endParam)
{
    // A constructor has no status to return. When set refuses the arguments, the object keeps its
    // default unit circle, moved to the given centre.
    if (set(center, unitNormal, majorAxis, radiusRatio, startParam, endParam) != Tsrn::eOk)
        mCenter = center;
}

Tsrn::ErrorStatus TsDbEllipse::set(const TsGePoint3d& center, const TsGeVector3d& unitNormal,
                                   const TsGeVector3d& majorAxis, double radiusRatio, double startParam,
                                   double endParam)
{
    // Writing the test as !(ratio > 0.0) also turns away NaN. A ratio just above 1 from rounding
    // is let in and clamped further down.
    if (unitNormal.isZeroLength() || majorAxis.isZeroLength() || !(radiusRatio > 0.0) || radiusRatio > 1.0 + 1e-12)
        return Tsrn::eInvalidInput;
    TsGeTol tol;
    tol.setEqualVector(1e-6);
    if (!unitNormal.isPerpendicularTo(majorAxis, tol))
        return Tsrn::eInvalidInput;
    // The write check is passed over only for an object that is outside any database and not open
    // for write; the constructor also comes through here.
    if (!isNotInDatabase() || isWriteEnabled())
        assertWriteEnabled();
    mCenter = center;
    mNormal = unitNormal.normal();
    // The projection removes the small component along the normal that the tolerance above lets
    // through, so the stored axis lies in the ellipse's plane. It needs mNormal to be set first.
    mMajor = majorAxis.orthoProject(mNormal);
    mRatio = std::min(radiusRatio, 1.0);
    mStart = startParam;
    mEnd = endParam;
    // A range longer than a turn is capped here, not wrapped: 0 to 10 becomes a full ellipse,
    // while setEndParam(10) with start 0 would leave an arc ending at 3.717.
    mEnd = endAfterStart(mStart, mEnd);
    if (mEnd - mStart > kTwoPi + 1e-12)
        mEnd = mStart + kTwoPi;
    return Tsrn::eOk;
}

TsGePoint3d TsDbEllipse::center() const { assertReadEnabled(); return mCenter; }
TsGeVector3d TsDbEllipse::normal() const { assertReadEnabled(); return mNormal; }
TsGeVector3d TsDbEllipse::majorAxis() const { assertReadEnabled(); return mMajor; }
// The normal is a unit vector perpendicular to the major axis, so the cross product has the major
// radius as its length and the ratio scales it. Normal Z, major (4, 0, 0) and ratio 0.5 give (0,
// 2, 0).
TsGeVector3d TsDbEllipse::minorAxis() const { assertReadEnabled(); return mNormal.crossProduct(mMajor) * mRatio; }
double TsDbEllipse::majorRadius() const { assertReadEnabled(); return mMajor.length(); }
double TsDbEllipse::minorRadius() const { assertReadEnabled(); return mMajor.length() * mRatio; }
double TsDbEllipse::radiusRatio() const { assertReadEnabled(); return mRatio; }
double TsDbEllipse::startParam() const { assertReadEnabled(); return mStart; }
double TsDbEllipse::endParam() const { assertReadEnabled(); return mEnd; }
bool TsDbEllipse::isNull() const { assertReadEnabled(); return mMajor.isZeroLength(); }

Tsrn::ErrorStatus TsDbEllipse::setCenter(const TsGePoint3d& c)
{
    assertWriteEnabled();
    mCenter = c;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbEllipse::setRadiusRatio(double ratio)
{
    if (!(ratio > 0.0) || ratio > 1.0)
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mRatio = ratio;
    return Tsrn::eOk;
}

// The end stays at the same place on the curve but may shift by whole turns. Setting the start of
// a full ellipse from 0 to 1 leaves an arc from 1 to 6.283.
Tsrn::ErrorStatus TsDbEllipse::setStartParam(double param)
{
    assertWriteEnabled();
    mStart = param;
    mEnd = endWithinTurn(mStart, mEnd);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbEllipse::setEndParam(double param)
{
    assertWriteEnabled();
    mEnd = endWithinTurn(mStart, param);
    return Tsrn::eOk;
}

double TsDbEllipse::angleAtParam(double param) const
{
    return TsDbEntityGeometry::normalizeAngle(std::atan2(mRatio * std::sin(param), std::cos(param)));
}

// Inverse of angleAtParam: the ratio moves to the cosine term, which avoids a division. With ratio
// 0.5 the angle 0.464 leads back to 0.785.
double TsDbEllipse::paramAtAngle(double angle) const
{
    return TsDbEntityGeometry::normalizeAngle(std::atan2(std::sin(angle), mRatio * std::cos(angle)));
}

double TsDbEllipse::startAngle() const
{
    assertReadEnabled();
    return angleAtParam(mStart);
}

double TsDbEllipse::endAngle() const
{
    assertReadEnabled();
    return angleAtParam(mEnd);
}

// Returns null for a zero-length major axis, so callers must test the result. The second axis is
// passed unscaled, because the minor radius goes in separately.
std::unique_ptr<TsGeCurve3d> TsDbEllipse::geCurve() const
{
    if (mMajor.isZeroLength())
        return nullptr;
    const double r = mMajor.length();
    return std::make_unique<TsGeEllipArc3d>(mCenter, mMajor, mNormal.crossProduct(mMajor), r, r * mRatio, mStart, mEnd);
}

bool TsDbEllipse::isClosed() const
{
    assertReadEnabled();
    return std::fabs((mEnd - mStart) - kTwoPi) <= 1e-10;
}

Tsrn::ErrorStatus TsDbEllipse::reverseCurve()
{
    assertWriteEnabled();
    // Flipping the normal negates the parameter.
    mNormal = -mNormal;
    // Both values are taken before either member is overwritten. A range of 0 to 1 becomes -1 to
    // 0, which keeps the sweep and the order of start before end.
    const double s = -mEnd, e = -mStart;
    mStart = s;
    mEnd = e;
    return Tsrn::eOk;
}

// The caller owns the new piece. It goes through set by way of the constructor, so its range
// follows the same rules; only the geometry is handed over, not layer or colour.
TsDbCurve* TsDbEllipse::makePiece(double fromParam, double toParam) const
{
    return new TsDbEllipse(mCenter, mNormal, mMajor, mRatio, fromParam, toParam);
}

bool TsDbEllipse::worldDraw(TsGiWorldDraw* wd) const
{
    assertReadEnabled();
    const auto c = geCurve();
    if (!c)
        return true;
    const std::vector<TsGePoint3d> pts = TsDbEntityGeometry::drawnPoints(wd, *c, mCenter);
    wd->geometry().polyline(static_cast<std::uint32_t>(pts.size()), pts.data(), &mNormal);
    return true;
}

Tsrn::ErrorStatus TsDbEllipse::getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                             std::vector<int>&) const
{
    assertReadEnabled();
    const TsGeVector3d minor = mNormal.crossProduct(mMajor) * mRatio;
    gripPoints.push_back(mCenter);
    osnapModes.push_back(TsDb::kOsModeCen);
    // These are the points at parameters 0, a quarter, a half and three quarters of a turn. They
    // are offered for an arc too, even where its sweep doesn't reach them.
    for (const TsGeVector3d& v : {mMajor, minor, -mMajor, -minor}) {
        gripPoints.push_back(mCenter + v);
        osnapModes.push_back(TsDb::kOsModeQuad);
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbEllipse::getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t gsMark,
                                              const TsGePoint3d& pickPoint, const TsGePoint3d& lastPoint,
                                              const TsGeMatrix3d& viewXform, std::vector<TsGePoint3d>& snapPoints,
                                              std::vector<int>& geomIds) const
{
    assertReadEnabled();
    if (mode == TsDb::kOsModeCen) {
        snapPoints.push_back(mCenter);
        return Tsrn::eOk;
    }
    return TsDbCurve::getOsnapPoints(mode, gsMark, pickPoint, lastPoint, viewXform, snapPoints, geomIds);
}

Tsrn::ErrorStatus TsDbEllipse::transformBy(const TsGeMatrix3d& xform)
{
    if (xform.isSingular())
        return Tsrn::eNotApplicable;
    auto c = geCurve();
    if (!c)
        return Tsrn::eNotApplicable;
    assertWriteEnabled();
    // The cast relies on geCurve building a TsGeEllipArc3d. The write check above comes after the
    // early returns, so a refused matrix leaves the entity untouched.
    auto* e = static_cast<TsGeEllipArc3d*>(c.get());
    e->transformBy(xform);
    mCenter = e->center();
    mMajor = e->majorAxis() * e->majorRadius();
    mNormal = e->normal().normal();
    mRatio = e->majorRadius() > 0.0 ? std::min(1.0, e->minorRadius() / e->majorRadius()) : 1.0;
    // The sweep is taken before the start is normalized and then added back. Normalizing both ends
    // separately could lose a full turn.
    const double sweep = e->endAng() - e->startAng();
    mStart = TsDbEntityGeometry::normalizeAngle(e->startAng());
    mEnd = mStart + sweep;
    return Tsrn::eOk;
}

void TsDbEllipse::list() const
{
    assertReadEnabled();
    std::string out;
    listCommon(out, "ELLIPSE");
    out += "                  Center: " + formatPoint(mCenter) + "\n";
    out += "              Major Axis: " + formatPoint(TsGePoint3d::kOrigin + mMajor) + "\n";
    out += "            Radius Ratio: " + formatDouble(mRatio) + "\n";
    // A closed ellipse has no ends worth listing. The angles are those seen from the centre, in
    // degrees, not the stored parameters.
    if (!isClosed()) {
        out += "             Start Angle: " + formatDouble(startAngle() * 180.0 / std::numbers::pi) + "\n";
        out += "               End Angle: " + formatDouble(endAngle() * 180.0 / std::numbers::pi) + "\n";
    }
    tsdbListPrint(out);
}

Tsrn::ErrorStatus TsDbEllipse::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // dwgInFields reads these values in the same order, so the two must change together.
    filer->writePoint3d(mCenter);
    filer->writeVector3d(mNormal);
    filer->writeVector3d(mMajor);
    filer->writeDouble(mRatio);
    filer->writeDouble(mStart);
    filer->writeDouble(mEnd);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbEllipse::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbCurve::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readPoint3d(&mCenter);
    filer->readVector3d(&mNormal);
    filer->readVector3d(&mMajor);
    filer->readDouble(&mRatio);
    filer->readDouble(&mStart);
    filer->readDouble(&mEnd);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // The axes, ratio and parameters must describe an ellipse.
    if (mNormal.isZeroLength() || mMajor.isZeroLength() || !(mRatio > 0.0) || mRatio > 1.0 + 1e-12 ||
        !std::isfinite(mStart) || !std::isfinite(mEnd) || mEnd < mStart)
        return Tsrn::eDwgObjectCorrupt;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbEllipse::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSubclassMarker("TsDbEllipse");
    filer->writePoint3d(10, mCenter);
    filer->writeVector3d(11, mMajor);
    filer->writeVector3d(210, mNormal);
    filer->writeDouble(40, mRatio);
    filer->writeDouble(41, mStart);
    filer->writeDouble(42, mEnd);
    return filer->filerStatus();
}

// Returns true for a code it recognizes even when the value is unusable; a zero axis or a ratio
// outside (0, 1] leaves the field as it was.
bool TsDbEllipse::dxfInItem(const TsResBufItem& item)
{
    auto vec = [](const TsResBufItem& i) { const TsGePoint3d p = i.asPoint(); return TsGeVector3d(p.x, p.y, p.z); };
    switch (item.code) {
    case 10: mCenter = item.asPoint(); return true;
    case 11: if (!vec(item).isZeroLength()) mMajor = vec(item); return true;
    case 210: return TsDbEntityGeometry::readDirection(item, mNormal);
    case 40: if (item.asReal() > 0.0 && item.asReal() <= 1.0) mRatio = item.asReal(); return true;
    // Both parameter codes put the end after the start, so either may arrive first. From the
    // defaults, start 5 and end 1 give 5 to 7.283 in both orders.
    case 41: mStart = item.asReal(); mEnd = endAfterStart(mStart, mEnd); return true;
    case 42: mEnd = endAfterStart(mStart, item.asReal()); return true;
    default: return TsDbCurve::dxfInItem(item);
    }
}
