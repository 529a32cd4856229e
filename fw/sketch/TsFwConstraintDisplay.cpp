/*
 * Draws small text marks for sketch constraints and answers picks on them. The base entity keeps
 * the place, axes, text and size and does the filing, while the glyph and the tag differ in what
 * they draw, how wide they are for a pick and what counts as the same item. An existing entity
 * that isSameItem accepts can be given new values through takeFields instead of being replaced.
 * Drawing and picking share one rule: a character is half the text size wide.
 */
#include "sketch/TsFwConstraintDisplay.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsGiTextStyle.h>
#include <tsdb/entities/TsGiWorldDraw.h>
#include <tsdb/entities/TsGiWorldGeometry.h>
#include <tsme/MeUtil.h>
#include <tsme/TsMeDatabaseMgr.h>

#include <algorithm>
#include <cmath>

FW_DEFINE_RUNTIME(TsFwConstraintDisplayBase, TsDbEntity)
FW_DEFINE_DATABASE(TsFwConstraintDisplay, TsFwConstraintDisplayBase, "FWCONSDISP")
FW_DEFINE_DATABASE(TsFwConstraintDisplayTag, TsFwConstraintDisplayBase, "FWCONSTDSP")

namespace {
constexpr std::uint32_t kAttributeFlag = 0x40; // as the feature display entity
constexpr Tsrn::ErrorStatus kProxyState = static_cast<Tsrn::ErrorStatus>(301);
constexpr Tsrn::ErrorStatus kNoPlane = static_cast<Tsrn::ErrorStatus>(2);

bool filesFields(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}
} // namespace

TsFwConstraintDisplayBase::TsFwConstraintDisplayBase(const TsDbObjectId& reference, const TsGePoint3d& point,
                                                     const TsGeVector3d& normal, const TsGeVector3d& direction,
                                                     double size, const std::string& text)
    : mReference(reference), mPoint(point), mNormal(normal), mDirection(direction), mText(text), mSize(size)
{}

std::uint32_t TsFwConstraintDisplayBase::setAttributes(TsGiDrawableTraits* traits) const
{
    return TsDbEntity::setAttributes(traits) | kAttributeFlag;
}

// Agrees with isPlanar, which answers false; both output arguments stay untouched.
Tsrn::ErrorStatus TsFwConstraintDisplayBase::getPlane(TsGePlane&, TsDb::Planarity&) const { return kNoPlane; }

void TsFwConstraintDisplayBase::drawText(TsGiWorldDraw* wd, const TsGePoint3d& at) const
{
    TsGiTextStyle style;
    style.setFileName("txt.shx");
    style.setBigFontFileName("");
    style.setTextSize(mSize);
    style.setXScale(1.0);
    style.setObliquingAngle(0.0);
    style.setTrackingPercent(1.0);
    // The text starts at the given point, so callers shift that point away from the centre
    // themselves.
    wd->geometry().text(at, mNormal, mDirection, mText.c_str(), static_cast<int>(mText.size()), true, style);
}

Tsrn::ErrorStatus TsFwConstraintDisplayBase::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbEntity::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The normal is not filed, so a new entity filled from a file keeps its default normal of (0,
    // 0, 1).
    if (filesFields(filer)) {
        filer->writePoint3d(mPoint);
        filer->writeVector3d(mDirection);
        MeUtil::writeTsMeString(filer, mText);
        filer->writeDouble(mSize);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwConstraintDisplayBase::dwgInFields(TsDbDwgFiler* filer)
{
    // Ends the read before any field is consumed. The status is also put on the filer, so code
    // that checks just the filer sees the refusal.
    if (filer->filerType() == TsDb::kFileFiler && TsMeDatabaseMgr::isProxyState(filer->database())) {
        filer->setFilerStatus(kProxyState);
        return kProxyState;
    }
    const Tsrn::ErrorStatus es = TsDbEntity::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesFields(filer)) {
        filer->readPoint3d(&mPoint);
        filer->readVector3d(&mDirection);
        MeUtil::readTsMeString(filer, mText);
        filer->readDouble(&mSize);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwConstraintDisplayBase::getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t,
                                                            const TsGePoint3d& pickPoint, const TsGePoint3d&,
                                                            const TsGeMatrix3d&, std::vector<TsGePoint3d>& snapPoints,
                                                            std::vector<int>&) const
{
    assertReadEnabled();
    // Written as a negated comparison so that a NaN size is refused along with zero and the
    // default of -1.
    if (mode != TsDb::kOsModeNear || visibility() != TsDb::kVisible || !(mSize > 0.0))
        return Tsrn::eOk;
    // A zero direction cannot be normalised, so x takes its place.
    const TsGeVector3d along = mDirection.length() > 0.0 ? mDirection.normal() : TsGeVector3d(1, 0, 0);
    const TsGeVector3d up = mNormal.crossProduct(along);
    const TsGeVector3d v = pickPoint - mPoint;
    // The text "12" at size 2 has a half width of 0.25 * 2 * 2 = 1 and a half height of 1.5, so a
    // pick 0.9 along and 1.4 below the point hits. The distance along the normal is not tested.
    if (std::fabs(v.dotProduct(along)) <= halfWidth() && std::fabs(v.dotProduct(up)) <= halfHeight())
        snapPoints.push_back(pickPoint);
    return Tsrn::eOk;
}

bool TsFwConstraintDisplayBase::isSameItem(const TsFwConstraintDisplayBase& other) const
{
    // Two null references compare equal here, so a match says nothing more than that both refer to
    // the same id.
    return mReference == other.mReference;
}

void TsFwConstraintDisplayBase::takeFields(const TsFwConstraintDisplayBase& other)
{
    // Taking its own fields changes nothing, and leaving early spares the entity from having to be
    // open for write.
    if (&other == this)
        return;
    setFields(other.mReference, other.mPoint, other.mNormal, other.mDirection, other.mSize, other.mText);
}

void TsFwConstraintDisplayBase::setFields(const TsDbObjectId& reference, const TsGePoint3d& point,
                                          const TsGeVector3d& normal, const TsGeVector3d& direction, double size,
                                          const std::string& text)
{
    assertWriteEnabled();
    mReference = reference;
    mPoint = point;
    mNormal = normal;
    mDirection = direction;
    mText = text;
    mSize = size;
}

double TsFwConstraintDisplayBase::halfWidth() const
{
    // An empty text counts as one character, so the glyph keeps a width that can be picked: at
    // size 2 the half width is 0.5.
    return 0.25 * static_cast<double>(std::max<std::size_t>(mText.size(), 1)) * mSize;
}

bool TsFwConstraintDisplay::isSameItem(const TsFwConstraintDisplayBase& other) const
{
    return TsFwConstraintDisplayBase::isSameItem(other) && TsFwConstraintDisplay::cast(&other) != nullptr &&
           text() == other.text();
}

bool TsFwConstraintDisplayTag::isSameItem(const TsFwConstraintDisplayBase& other) const
{
    // The text is not compared: a tag whose number changed is still the same item and can take the
    // new text, while a glyph with another text is not.
    return TsFwConstraintDisplayBase::isSameItem(other) && TsFwConstraintDisplayTag::cast(&other) != nullptr;
}

bool TsFwConstraintDisplay::worldDraw(TsGiWorldDraw* wd) const
{
    const double n = static_cast<double>(text().size());
    const TsGeVector3d up = normal().crossProduct(direction());
    // Moves from the centre to the lower left corner: four characters at size 2 are 4 wide and 2
    // high, so the start lies 2 back and 1 down.
    drawText(wd, point() + direction() * (-0.25 * n * size()) + up * (-0.5 * size()));
    return true;
}

bool TsFwConstraintDisplayTag::worldDraw(TsGiWorldDraw* wd) const
{
    const double n = static_cast<double>(text().size());
    const TsGeVector3d up = normal().crossProduct(direction());
    // At size 2 one digit gives a radius of 1.5 and three digits give 2.5.
    wd->geometry().circle(point(), radius(), normal());
    drawText(wd, point() + direction() * (-0.25 * n * size()) + up * (-0.6 * size()));
    return true;
}
