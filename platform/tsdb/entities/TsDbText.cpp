/*
 * Implements a one-line text entity whose placement is a point, a plane normal and a rotation
 * within that plane. xAxis turns the normal and rotation into a direction vector, and drawing,
 * transforming and extents all build on it. The DWG methods depend on an identical field order in
 * writing and reading, while DXF matches fields by group code. Range checks on the mode values
 * appear in the setters and in both readers, so a change to a range has to be made in all three.
 */
#include <tsdb/entities/TsDbText.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/entities/TsDbListOutput.h>
#include "src/TsDbEntityGeometry.h"

#include <cmath>

// Ties the class to the DXF entity name TEXT and names TsDbEntity as its parent.
TSRX_DXF_DEFINE_MEMBERS(TsDbText, TsDbEntity, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "TEXT", nullptr);

TsDbText::TsDbText() = default;

// Null text becomes an empty string, and a height that is not positive becomes 0.2, so the
// header's default of 0.0 yields 0.2. The alignment point starts equal to the position.
TsDbText::TsDbText(const TsGePoint3d& position, const char* text, const TsDbObjectId& style, double height,
                   double rotation)
    : mPosition(position), mAlignment(position), mText(text ? text : ""), mHeight(height > 0.0 ? height : 0.2),
      mRotation(rotation), mStyle(style)
{
}

TsGePoint3d TsDbText::position() const { assertReadEnabled(); return mPosition; }
TsGePoint3d TsDbText::alignmentPoint() const { assertReadEnabled(); return mAlignment; }
std::string TsDbText::textString() const { assertReadEnabled(); return mText; }
double TsDbText::height() const { assertReadEnabled(); return mHeight; }
double TsDbText::rotation() const { assertReadEnabled(); return mRotation; }
double TsDbText::widthFactor() const { assertReadEnabled(); return mWidthFactor; }
double TsDbText::oblique() const { assertReadEnabled(); return mOblique; }
TsDbObjectId TsDbText::textStyle() const { assertReadEnabled(); return mStyle; }
TsGeVector3d TsDbText::normal() const { assertReadEnabled(); return mNormal; }
double TsDbText::thickness() const { assertReadEnabled(); return mThickness; }
int TsDbText::horizontalMode() const { assertReadEnabled(); return mHorzMode; }
int TsDbText::verticalMode() const { assertReadEnabled(); return mVertMode; }

// Position and alignment point are independent: setting one leaves the other where it was, so a
// caller who wants both to move sets both.
Tsrn::ErrorStatus TsDbText::setPosition(const TsGePoint3d& p) { assertWriteEnabled(); mPosition = p; return Tsrn::eOk; }
Tsrn::ErrorStatus TsDbText::setAlignmentPoint(const TsGePoint3d& p) { assertWriteEnabled(); mAlignment = p; return Tsrn::eOk; }
Tsrn::ErrorStatus TsDbText::setTextString(const char* t) { assertWriteEnabled(); mText = t ? t : ""; return Tsrn::eOk; }
// The rotation is normalized on the way in, here and in dxfInItem, while setOblique stores its
// angle as given.
Tsrn::ErrorStatus TsDbText::setRotation(double a) { assertWriteEnabled(); mRotation = TsDbEntityGeometry::normalizeAngle(a); return Tsrn::eOk; }
Tsrn::ErrorStatus TsDbText::setOblique(double a) { assertWriteEnabled(); mOblique = a; return Tsrn::eOk; }
Tsrn::ErrorStatus TsDbText::setTextStyle(const TsDbObjectId& id) { assertWriteEnabled(); mStyle = id; return Tsrn::eOk; }
Tsrn::ErrorStatus TsDbText::setThickness(double t) { assertWriteEnabled(); mThickness = t; return Tsrn::eOk; }

Tsrn::ErrorStatus TsDbText::setHeight(double h)
{
    // Written as a negated comparison so that NaN is rejected along with zero and negative
    // heights. The test comes before assertWriteEnabled, so a refused value leaves the object
    // untouched.
    if (!(h > 0.0))
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mHeight = h;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbText::setWidthFactor(double f)
{
    if (!(f > 0.0))
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mWidthFactor = f;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbText::setNormal(const TsGeVector3d& n)
{
    // A zero-length vector has no direction to normalize. The rotation is kept as it is, so a new
    // normal can also turn the baseline direction that xAxis returns.
    if (n.isZeroLength())
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mNormal = n.normal();
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbText::setHorizontalMode(int mode)
{
    if (mode < 0 || mode > 5)
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mHorzMode = mode;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbText::setVerticalMode(int mode)
{
    if (mode < 0 || mode > 3)
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mVertMode = mode;
    return Tsrn::eOk;
}

// Takes the point at angle mRotation on a unit circle around the origin, in the plane of mNormal.
// As the centre is the origin, that point read as a vector is the unit baseline direction.
TsGeVector3d TsDbText::xAxis() const
{
    return TsDbEntityGeometry::pointAt(TsGePoint3d::kOrigin, mNormal, 1.0, mRotation).asVector();
}

bool TsDbText::worldDraw(TsGiWorldDraw* wd) const
{
    assertReadEnabled();
    // The baseline goes out as a vector, so the receiver does not need to know from which
    // reference direction mRotation is measured.
    wd->geometry().text(mPosition, mNormal, xAxis(), mHeight, mWidthFactor, mOblique, mText.c_str());
    return true;
}

Tsrn::ErrorStatus TsDbText::transformBy(const TsGeMatrix3d& xform)
{
    double s;
    // One height and one rotation cannot describe unevenly stretched text, so other transforms are
    // refused before anything changes. On success s holds the scale factor.
    if (!TsDbEntityGeometry::uniformScale(xform, s))
        return Tsrn::eNotApplicable;
    assertWriteEnabled();
    // Must come before mNormal and mRotation change, because xAxis computes from both.
    const TsGeVector3d x = xform * xAxis();
    mPosition.transformBy(xform);
    mAlignment.transformBy(xform);
    mNormal = (xform * mNormal).normal();
    // Mirroring X turns baseline (1,0,0) into (-1,0,0) and leaves normal (0,0,1) alone. Normal
    // cross baseline would then point down, to (0,-1,0); with the normal flipped to (0,0,-1) it
    // gives (0,1,0), so up stays up.
    if (xform.det() < 0.0)
        mNormal = -mNormal; // keep the text readable
    // The angle is measured about the final normal, so this has to follow the flip.
    mRotation = TsDbEntityGeometry::angleAbout(mNormal, x);
    // Lengths follow the scale: height 0.2 under a factor of 2 becomes 0.4. The width factor is a
    // ratio and the oblique an angle, so neither changes.
    mHeight *= s;
    mThickness *= s;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbText::getGeomExtents(TsDbExtents& extents) const
{
    assertReadEnabled();
    const TsGeVector3d x = xAxis();
    const TsGeVector3d y = mNormal.crossProduct(x);
    // An estimate that uses no font metrics: five characters at height 2 and width factor 1 give 5
    // * 2 * 0.8 = 8. size() counts bytes, so a multi-byte character counts more than once.
    const double w = static_cast<double>(mText.size()) * mHeight * 0.8 * mWidthFactor;
    TsDbExtents e;
    // All four corners are needed because rotated text has no single pair of corners that bounds
    // it. The result replaces the caller's extents instead of growing them.
    e.addPoint(mPosition);
    e.addPoint(mPosition + x * w);
    e.addPoint(mPosition + y * mHeight);
    e.addPoint(mPosition + x * w + y * mHeight);
    extents = e;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbText::getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                          std::vector<int>&) const
{
    assertReadEnabled();
    // Appends to the caller's vectors without clearing them, one snap mode for the one grip; the
    // third vector is left alone.
    gripPoints.push_back(mPosition);
    osnapModes.push_back(TsDb::kOsModeIns);
    return Tsrn::eOk;
}

void TsDbText::list() const
{
    assertReadEnabled();
    std::string out;
    listCommon(out, "TEXT");
    out += "                   Value: " + mText + "\n";
    out += "        Start point: " + formatPoint(mPosition) + "\n";
    out += "                  Height: " + formatDouble(mHeight) + "\n";
    tsdbListPrint(out);
}

Tsrn::ErrorStatus TsDbText::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The stream carries no field tags, so dwgInFields must read the same types in this same
    // order. Add or move a field in both places.
    filer->writePoint3d(mPosition);
    filer->writePoint3d(mAlignment);
    filer->writeString(mText);
    filer->writeDouble(mHeight);
    filer->writeDouble(mRotation);
    filer->writeDouble(mWidthFactor);
    filer->writeDouble(mOblique);
    filer->writeHardPointerId(mStyle);
    filer->writeVector3d(mNormal);
    filer->writeDouble(mThickness);
    filer->writeInt16(static_cast<std::int16_t>(mHorzMode));
    filer->writeInt16(static_cast<std::int16_t>(mVertMode));
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbText::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsDbHardPointerId style;
    // Zero is the default mode, so it also stands if a read leaves these variables unset.
    std::int16_t h = 0, v = 0;
    filer->readPoint3d(&mPosition);
    filer->readPoint3d(&mAlignment);
    filer->readString(&mText);
    filer->readDouble(&mHeight);
    filer->readDouble(&mRotation);
    filer->readDouble(&mWidthFactor);
    filer->readDouble(&mOblique);
    filer->readHardPointerId(&style);
    filer->readVector3d(&mNormal);
    filer->readDouble(&mThickness);
    filer->readInt16(&h);
    filer->readInt16(&v);
    mStyle = style;
    // A stored mode outside the range falls back to 0, for example 7 becomes 0, so the members
    // keep to the limits the setters enforce.
    mHorzMode = (h >= 0 && h <= 5) ? h : 0;
    mVertMode = (v >= 0 && v <= 3) ? v : 0;
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbText::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSubclassMarker("TsDbText");
    // Every group code written here has a matching case in dxfInItem; a new field needs both.
    filer->writeDouble(39, mThickness);
    filer->writePoint3d(10, mPosition);
    filer->writeDouble(40, mHeight);
    filer->writeString(1, mText);
    filer->writeAngle(50, mRotation);
    filer->writeDouble(41, mWidthFactor);
    filer->writeAngle(51, mOblique);
    filer->writeObjectId(7, mStyle);
    filer->writeInt16(72, static_cast<std::int16_t>(mHorzMode));
    filer->writePoint3d(11, mAlignment);
    filer->writeVector3d(210, mNormal);
    filer->writeInt16(73, static_cast<std::int16_t>(mVertMode));
    return filer->filerStatus();
}

// Returns true when the item was consumed. Codes not listed go to the base class, which handles
// the common entity data.
bool TsDbText::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 39: mThickness = item.asReal(); return true;
    case 10: mPosition = item.asPoint(); return true;
    case 11: mAlignment = item.asPoint(); return true;
    // A height that is not positive is dropped but still counts as consumed, so the earlier value
    // stays. The width factor is treated the same way.
    case 40: if (item.asReal() > 0.0) mHeight = item.asReal(); return true;
    case 1: mText = item.asString(); return true;
    case 50: mRotation = TsDbEntityGeometry::normalizeAngle(item.asReal()); return true;
    case 41: if (item.asReal() > 0.0) mWidthFactor = item.asReal(); return true;
    case 51: mOblique = item.asReal(); return true;
    // The style may come as an object id or as a name. A name can only be looked up through a
    // database, so without one the current style stays.
    case 7: if (item.isId()) mStyle = item.asId(); else if (database()) mStyle = database()->textStyleId(item.asString().c_str()); return true;
    // An out-of-range mode keeps the current value here, whereas dwgInFields resets it to 0.
    case 72: if (item.asInt() >= 0 && item.asInt() <= 5) mHorzMode = static_cast<int>(item.asInt()); return true;
    case 73: if (item.asInt() >= 0 && item.asInt() <= 3) mVertMode = static_cast<int>(item.asInt()); return true;
    case 210: return TsDbEntityGeometry::readDirection(item, mNormal);
    default: return TsDbEntity::dxfInItem(item);
    }
}
