/*
 * Draws the symbol of an offset section on the sheet of its parent view, or makes an existing one
 * follow. The cut line's wire is mapped to the sheet, the viewing direction is reduced to one of
 * four side codes, and the two ends are run out to the view's widened box across that direction.
 * The code from sideCode steers both offsetSymbolPoints and clampToEnds, so the three have to
 * agree on its meaning: 0 and 1 look along x, 2 and 3 along y.
 */
#include "drawing/sections/FwOffsetSymbol.h"

#include "drawing/sections/FwRadialSymbol.h"
#include "drawing/sections/FwSectionPicks.h"
#include "profile/TsFwOffsetSection.h"

#include <gkr/api.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdSection.h>
#include <kd/TsKdSectionCut.h>
#include <kd/TsKdViewExtents.h>
#include <tsme/DbRef.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDone = 5100;
constexpr int kFailed = -5001;

int makeSymbol(TsKdSection& section, bool exists) { return FwSections::makeOffsetSymbol(section, exists); }

} // namespace

namespace FwSections {

int sideCode(const TsGeVector3d& v)
{
    // The larger component decides and a tie goes to y: (-3,1) gives 1, while (1,1) gives 2. A
    // zero vector ends as 3.
    if (std::fabs(v.y) < std::fabs(v.x))
        return v.x > 0 ? 0 : 1;
    return v.y > 0 ? 2 : 3;
}

void clampToEnds(int code, const TsGePoint3d& s, const TsGePoint3d& e, TsGePoint3d& q)
{
    const auto clamp = [](double a, double b, double& v) {
        // The ends may come in either order, but std::clamp needs its lower bound first.
        const double lo = std::min(a, b), hi = std::max(a, b);
        v = std::clamp(v, lo, hi);
    };
    if (code == 0 || code == 1)
        clamp(s.y, e.y, q.y);
    else if (code == 2 || code == 3)
        clamp(s.x, e.x, q.x);
}

std::vector<TsGePoint3d> offsetSymbolPoints(const std::vector<TsGePoint3d>& line, int code, const TsGePoint3d& lo,
                                            const TsGePoint3d& hi, bool closed)
{
    if (line.size() < 2)
        return {};
    TsGePoint3d s = line.front(), e = line.back();
    // The ends run out to the box across the direction the section looks.
    if (code == 0 || code == 1) {
        // The line keeps its sense: with ends at y 2 and 8 and a box 0..10 they move to 0 and 10,
        // and with 8 and 2 to 10 and 0. Ends at equal heights are treated as running down.
        const bool up = s.y < e.y;
        s.y = up ? lo.y : hi.y;
        e.y = up ? hi.y : lo.y;
    } else if (code == 2 || code == 3) {
        const bool right = s.x < e.x;
        s.x = right ? lo.x : hi.x;
        e.x = right ? hi.x : lo.x;
    }
    std::vector<TsGePoint3d> out{s};
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
        TsGePoint3d q = line[i];
        // On a closed line just the last point before the end is held between the ends, which have
        // already been moved: with ends at y 0 and 10, a point at 12 comes to 10. The other inner
        // points stay as they are.
        if (closed && i + 2 == line.size())
            clampToEnds(code, s, e, q);
        out.push_back(q);
    }
    out.push_back(e);
    return out;
}

int makeOffsetSymbol(TsKdSection& section, bool exists)
{
    TsDbObjectId parentId;
    TsGeVector3d viewer;
    {
        DbRef<TsKdDwgView> v(section.getView(), TsDb::kForRead);
        if (!v.isOpen())
            return kFailed;
        parentId = v->parentView();
        viewer = v->getZDirection();
    }
    DbRef<TsKdDwgView> parent(parentId, TsDb::kForRead);
    if (!parent.isOpen())
        return kFailed;
    BODY* wire = section.getCutLineWireBody();
    if (wire == nullptr) {
        tsutPrintf("\n%s", exists ? "The section's symbol cannot follow: its cut line gives no wire."
                                  : "The section gets no symbol: its cut line gives no wire.");
        return kFailed;
    }
    // The points are copied out before the wire, which is the caller's to delete, is given back.
    std::vector<TsGePoint3d> line = tskdWirePoints(wire);
    api_del_entity(wire);
    for (TsGePoint3d& p : line)
        p = parent->modelToPaper(p);
    TsGePoint3d lo, hi;
    if (line.size() < 2 || !tskdViewSheetBox(*parent.get(), lo, hi))
        return kFailed;
    // Widening the box makes the symbol's ends stand clear of the view by kSectionOffset on the
    // sheet.
    lo -= TsGeVector3d(kSectionOffset, kSectionOffset, 0);
    hi += TsGeVector3d(kSectionOffset, kSectionOffset, 0);
    // The direction is mapped to the sheet first, because the side code is about sheet axes and
    // not model axes.
    const int code = sideCode(parent->modelToPaper(viewer));
    TsDbDatabase* db = parentId.database();
    // Everything needed from the parent view has been read by now, so it is closed before the
    // symbol is made or changed.
    parent.release();
    const std::vector<TsGePoint3d> points = offsetSymbolPoints(line, code, lo, hi);
    if (exists)
        return resetSectionSymbolPoints(section.sectionSymbol(), points) ? kDone : kFailed;
    const TsDbObjectId symbol = makeSectionSymbolEntity(db, points, section.label(), kSectionOffset);
    if (symbol.isNull())
        return kFailed;
    section.setSectionSymbol(symbol);
    return kDone;
}

void installSymbolHooks()
{
    static const bool installed = (TsFwOffsetSection::setSymbolMaker(&makeSymbol), true);
    (void)installed;
}

} // namespace FwSections
