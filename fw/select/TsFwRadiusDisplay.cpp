/*
 * Draws a short text at a model point so that it faces the viewer in each viewport, at a height
 * derived from that viewport's visible extent. worldDraw declines, which leaves the drawing to
 * viewportDraw; that computes size, normal and direction afresh and keeps them in the object. Only
 * the location and the text are filed, while the owner ids, radius text, clearable flag and edge
 * parameter live in memory. Listing the symbol also lists the feature it belongs to.
 */
#include "select/TsFwRadiusDisplay.h"

#include "feature/TsFwFeature.h"
#include "select/FwFeedbackGraphics.h"


#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/entities/TsDbListOutput.h>
#include <tsdb/entities/TsGiTextStyle.h>
#include <tsdb/entities/TsGiWorldDraw.h>
#include <tsme/MeUtil.h>
#include <tsme/TsMeDatabaseMgr.h>
#include <tsrn/TsRnSysVars.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

FW_DEFINE_DATABASE(TsFwRadiusDisplay, TsDbEntity, "FWRADDISP")

namespace {
constexpr Tsrn::ErrorStatus kProxyState = static_cast<Tsrn::ErrorStatus>(301);
constexpr Tsrn::ErrorStatus kNotFiled = static_cast<Tsrn::ErrorStatus>(2);

// Both dwg methods use this one test, so the location and text are read exactly where they were
// written. Any other filer type carries the base entity's data alone.
bool filesFields(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

int intVar(const char* name, int fallback)
{
    resbuf rb{};
    // The type is checked because only a short fills rint; a variable that is missing or of
    // another type gives the fallback.
    if (tsedGetVar(name, &rb) != TSRT_NORM || rb.restype != TSRT_SHORT)
        return fallback;
    return rb.resval.rint;
}
} // namespace

TsFwRadiusDisplay::TsFwRadiusDisplay(const TsDbObjectId& param, const TsDbObjectId& feature, const TsDbObjectId& part,
                                     const TsGePoint3d& location, const std::string& text, const std::string& radius,
                                     int clearable, double edgeParam)
    : mParam(param), mFeature(feature), mPart(part), mLocation(location), mText(text), mRadius(radius),
      mClearable(clearable), mEdgeParam(edgeParam)
{}

// The base starts from its default constructor, and the assignment then brings over the symbol
// colour, linetype and own fields.
TsFwRadiusDisplay::TsFwRadiusDisplay(const TsFwRadiusDisplay& other) : TsImSymbolDisplay() { *this = other; }

// A field added to the class must be added here as well, since the copy constructor relies on this
// too and would otherwise leave it at its default.
TsFwRadiusDisplay& TsFwRadiusDisplay::operator=(const TsFwRadiusDisplay& other)
{
    if (&other == this)
        return *this;
    setSymbolColor(other.symbolColor());
    setSymbolLinetype(other.symbolLinetype());
    mParam = other.mParam;
    mFeature = other.mFeature;
    mPart = other.mPart;
    mLocation = other.mLocation;
    mText = other.mText;
    mRadius = other.mRadius;
    mClearable = other.mClearable;
    mEdgeParam = other.mEdgeParam;
    mNormal = other.mNormal;
    mDirection = other.mDirection;
    mSize = other.mSize;
    return *this;
}

void TsFwRadiusDisplay::getOwnerData(TsDbObjectId& param, TsDbObjectId& feature, TsDbObjectId& part) const
{
    assertReadEnabled();
    param = mParam;
    feature = mFeature;
    part = mPart;
}

void TsFwRadiusDisplay::setLocation(const TsGePoint3d& at, double edgeParam)
{
    assertWriteEnabled();
    mLocation = at;
    mEdgeParam = edgeParam;
}

void TsFwRadiusDisplay::setEdgeParamAndPosition(double edgeParam, const TsGePoint3d& at)
{
    setLocation(at, edgeParam);
    // The graphics are flushed after the move so that it shows at once; setLocation alone does not
    // do this.
    FwSelect::FwFlushGraphics();
}

void TsFwRadiusDisplay::setDisplayText(const std::string& text)
{
    assertWriteEnabled();
    mText = text;
}

void TsFwRadiusDisplay::setRadius(const std::string& text)
{
    assertWriteEnabled();
    mRadius = text;
}

bool TsFwRadiusDisplay::worldDraw(TsGiWorldDraw*) const
{
    return false; // the text faces each viewport: viewportDraw
}

void TsFwRadiusDisplay::viewportDraw(TsGiViewportDraw* vd) const
{
    assertReadEnabled();
    if (vd == nullptr)
        return;
    // Paired with restoreColorAndLtype at the end, so no return may be put between the two.
    setColorAndLtype(vd);
    // In the grip colour, whatever the symbol's own (drawing changes no field).
    vd->subEntityTraits().setColor(static_cast<short>(intVar("GRIPCOLOR", 160)));
    TsGePoint2d lo, hi;
    vd->viewport().getViewportDcCorners(lo, hi);
    // The smaller side of the visible window counts, and fabs makes the order of the corners
    // irrelevant: corners (0,0) and (40,30) give 30.
    const double e = std::min(std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y));
    // Size, normal and direction are written even though the method is const. With several
    // viewports they hold the values of the one drawn last.
    mSize = sizeFor(e, intVar("PICKBOX", 3));
    TsGiTextStyle style;
    style.setFileName("txt.shx");
    style.setBigFontFileName("");
    // The text height is a fixed share of the symbol size: an mSize of 10 gives 1.8.
    style.setTextSize(mSize * 0.18);
    style.setXScale(1.0);
    style.setObliquingAngle(0.0);
    style.setTrackingPercent(1.0);
    const TsGeVector3d view = vd->viewport().viewDirection();
    // A zero or non-finite view direction cannot be normalised, so the previous normal stays in
    // use. The direction below is guarded in the same way.
    if (view.length() > 0.0 && std::isfinite(view.length()))
        mNormal = view.normal();
    // The eye's x axis taken into model space makes the text run left to right on the screen,
    // however the view is turned.
    TsGeVector3d x(1, 0, 0);
    x.transformBy(vd->viewport().eyeToModelTransform());
    if (x.length() > 0.0 && std::isfinite(x.length()))
        mDirection = x.normal();
    vd->geometry().text(mLocation, mNormal, mDirection, mText.c_str(), static_cast<int>(mText.size()), true, style);
    restoreColorAndLtype(vd);
}

Tsrn::ErrorStatus TsFwRadiusDisplay::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsDbEntity::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesFields(filer)) {
        // The location comes first, then the text; dwgInFields depends on this order.
        filer->writePoint3d(mLocation);
        MeUtil::writeTsMeString(filer, mText);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwRadiusDisplay::dwgInFields(TsDbDwgFiler* filer)
{
    // Tested before the base class reads anything, and for file filers only, so undo still works
    // on a database in this state.
    if (filer->filerType() == TsDb::kFileFiler && TsMeDatabaseMgr::isProxyState(filer->database())) {
        filer->setFilerStatus(kProxyState);
        return kProxyState;
    }
    const Tsrn::ErrorStatus es = TsDbEntity::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesFields(filer)) {
        TsGePoint3d at;
        std::string text;
        filer->readPoint3d(&at);
        MeUtil::readTsMeString(filer, text);
        // A damaged record (a location not finite) is refused, not taken.
        if (filer->filerStatus() == Tsrn::eOk &&
            !(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))) {
            filer->setFilerStatus(Tsrn::eInvalidInput);
            return Tsrn::eInvalidInput;
        }
        mLocation = at;
        mText = text;
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwRadiusDisplay::dxfOutFields(TsDbDxfFiler* filer) const
{
    // Only a bag filer is let through to the base class. Any other gets the error both on the
    // filer and as the result, so a caller checking either one sees it.
    if (filer->filerType() != TsDb::kBagFiler) {
        filer->setFilerStatus(kNotFiled);
        return kNotFiled;
    }
    return TsDbEntity::dxfOutFields(filer);
}

Tsrn::ErrorStatus TsFwRadiusDisplay::dxfInFields(TsDbDxfFiler* filer)
{
    if (filer->filerType() != TsDb::kBagFiler) {
        filer->setFilerStatus(kNotFiled);
        return kNotFiled;
    }
    return TsDbEntity::dxfInFields(filer);
}

void TsFwRadiusDisplay::list() const
{
    TsImSymbolDisplay::list();
    char line[256];
    // snprintf cuts the line at 255 characters, so a very long text may push the coordinates out
    // but cannot overrun the buffer.
    std::snprintf(line, sizeof line, "\n          Radius display: %s at %g,%g,%g", mText.c_str(), mLocation.x, mLocation.y,
                  mLocation.z);
    tsdbListPrint(line);
    // The sizes of the fillet it belongs to, as that lists them.
    DbRef<TsFwFeature> f(mFeature, TsDb::kForRead);
    // A symbol whose feature is null or cannot be opened lists just its own line.
    if (!mFeature.isNull() && f.isOpen())
        f->list();
}
