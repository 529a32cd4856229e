/*
 * Keeps a fixed line as a work axis, with no input to follow. The line comes from the constructor,
 * from a replicated source or from a filer, and placedAxis hands it out unchanged.
 */
#include "feature/work/TsFwDatumAxisAbs.h"

#include <gkr/tolerances.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeStatus.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwDatumAxisAbs, TsFwDatumAxis, "FWDATUMAXISABS")

TsFwDatumAxisAbs::TsFwDatumAxisAbs(const DbRef__TsFwPart& part, const straight& axis, int flag1, int flag2)
    : TsFwDatumAxis(part, flag1, flag2), mLine{axis.root_point, axis.direction},
      mFlags((flag1 != 0 ? 1 : 0) | (flag2 != 0 ? 2 : 0))
{}

Fw::Status TsFwDatumAxisAbs::lineThrough(const position& a, const position& b, straight& out)
{
    for (const position& p : {a, b})
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(p.z()))
            return Fw::eBadInput;
    // Two finite points can still be too far apart to subtract: 1e308 and -1e308 on one axis give
    // an infinite length, which the next test refuses.
    const vector d = b - a;
    // A distance of exactly resabs is refused too. `out` is written only after both tests.
    if (!std::isfinite(d.len()) || !(d.len() > resabs))
        return Fw::eBadInput;
    out = straight(a, normalise(d));
    return Fw::eOk;
}

bool TsFwDatumAxisAbs::placedAxis(straight& axis) const
{
    assertReadEnabled();
    return mLine.get(axis);
}

int TsFwDatumAxisAbs::replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver)
{
    const int st = TsFwDatumAxis::replicateFrom(source, resolver);
    const auto* abs = TsFwDatumAxisAbs::cast(&source);
    if (st != TsMe::eOk || abs == nullptr)
        return st;
    // Not filed through the clone: the placement is copied here.
    mLine = abs->mLine;
    mFlags = abs->mFlags;
    return TsMe::eOk;
}

Tsrn::ErrorStatus TsFwDatumAxisAbs::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwDatumAxis::dwgOutFields(filer);
    // Other filers get the base fields alone; dwgInFields makes the same test, so both sides agree
    // on the layout.
    if (es != Tsrn::eOk || !FwAxisLine::filesGeometry(filer))
        return es;
    mLine.write(filer);
    // Bit 1 stands for flag1 and bit 2 for flag2, so both set are filed as 3.
    filer->writeInt32(mFlags);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDatumAxisAbs::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwDatumAxis::dwgInFields(filer);
    if (es != Tsrn::eOk || !FwAxisLine::filesGeometry(filer))
        return es;
    // Read into locals first, so a filer that fails on the flags leaves the old line in place too.
    FwAxisLine line;
    std::int32_t flags = 0;
    if (!FwAxisLine::read(filer, line))
        return filer->filerStatus();
    filer->readInt32(&flags);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mLine = line;
    mFlags = flags;
    return Tsrn::eOk;
}
