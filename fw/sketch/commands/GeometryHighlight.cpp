/*
 * Colours the drawing curve behind a remembered sketch geometry and later restores its colour. The
 * curve's id and former colour index are held from highlight to unhighlight, and set, clear and
 * the destructor go through unhighlight.
 */
#include "sketch/commands/GeometryHighlight.h"

#include "sketch/TsFwVirtualGeometry.h"

#include <tsdb/entities/TsDbCurve.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>

GeometryHighlight::~GeometryHighlight() { unhighlight(); }

short GeometryHighlight::gripColor()
{
    resbuf rb{};
    // Index 0 (by block) and 256 (by layer) are not fixed colours and fall to the default.
    if (tsedGetVar("GRIPCOLOR", &rb) == TSRT_NORM && rb.restype == TSRT_SHORT && rb.resval.rint >= 1 &&
        rb.resval.rint <= 255)
        return static_cast<short>(rb.resval.rint);
    return 150;
}

TsDbObjectId GeometryHighlight::hostCurve() const
{
    DbRef<TsFwConstrainedGeometry> g(mGeometry.id(), TsDb::kForRead);
    DbRef<TsFwVirtualGeometry> v(g.isOpen() ? g->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
    DbRef<TsDbCurve> curve;
    if (!v.isOpen() || !v->getContainedTsDbCurve(curve))
        return TsDbObjectId();
    return curve.id();
}

void GeometryHighlight::highlight()
{
    // While disabled, which is the initial state, set only remembers the geometry. A second
    // highlight would save the grip colour as the curve's own.
    if (!mEnabled || mHighlighted || mGeometry.isNull())
        return;
    const TsDbObjectId id = hostCurve();
    DbRef<TsDbEntity> curve(id, TsDb::kForWrite);
    if (!curve.isOpen())
        return;
    mSavedColor = curve->colorIndex();
    if (curve->setColorIndex(gripColor(), true) != Tsrn::eOk)
        return;
    curve->draw();
    mCurve = id;
    mHighlighted = true;
}

void GeometryHighlight::unhighlight()
{
    if (!mHighlighted)
        return;
    // Cleared first, so the highlight counts as ended even when the curve cannot be opened.
    mHighlighted = false;
    // The curve coloured, even when the line was forgotten or erased since.
    DbRef<TsDbEntity> curve(mCurve, TsDb::kForWrite);
    mCurve = TsDbObjectId();
    if (!curve.isOpen())
        return;
    curve->setColorIndex(mSavedColor, true);
    curve->draw();
}

void GeometryHighlight::set(const DbRef<TsFwConstrainedGeometry>& geometry)
{
    unhighlight();
    mGeometry = geometry;
    highlight();
}

void GeometryHighlight::clear()
{
    unhighlight();
    mGeometry = DbRef<TsFwConstrainedGeometry>();
}
