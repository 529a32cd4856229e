/*
 * Draws the symbol of an aligned section on the sheet of its parent view, or makes an existing one
 * follow its cut line. The section's wire gives the two legs, the parent view maps their three
 * points to the sheet, and the points go into a new symbol entity or into the existing one. The
 * hook has to be installed for the aligned sections to call this.
 */
#include "drawing/sections/FwAlignedSymbol.h"

#include "drawing/sections/FwOffsetSymbol.h"
#include "drawing/sections/FwRadialSymbol.h"
#include "profile/TsFwAlignedSection.h"

#include <gkr/api.h>
#include <kd/TsKdDwgView.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsme/DbRef.h>
#include <tsrn/TsUtil.h>

namespace {

constexpr int kDone = 5100;
constexpr int kFailed = -5001;

TsGePoint3d onSheet(const TsKdDwgView& v, const TsGePoint3d& p)
{
    const TsGePoint3d q = v.modelToPaper(p);
    return TsGePoint3d(q.x, q.y, 0);
}

bool parallel(const TsGeVector3d& a, const TsGeVector3d& b)
{
    // The lengths are tested first, so a leg that has shrunk to a point does not count as keeping
    // its direction.
    return a.length() > 1e-12 && b.length() > 1e-12 && a.isParallelTo(b);
}

} // namespace

namespace FwSections {

std::vector<TsGePoint3d> alignedSymbolKeep(const std::vector<TsGePoint3d>& old, const std::vector<TsGePoint3d>& now)
{
    if (old.size() != 3 || now.size() != 3)
        return now;
    // Lengths and position do not matter. The old points (0,0), (5,0), (5,5) stay for the new
    // (10,0), (15,0), (15,8), as both legs run as before.
    const bool kept = parallel(now[1] - now[0], old[1] - old[0]) && parallel(now[1] - now[2], old[1] - old[2]);
    return kept ? old : now;
}

int makeAlignedSymbol(TsKdSection& section, bool exists)
{
    TsDbObjectId parentId;
    {
        DbRef<TsKdDwgView> v(section.getView(), TsDb::kForRead);
        if (!v.isOpen())
            return kFailed;
        parentId = v->parentView();
    }
    DbRef<TsKdDwgView> parent(parentId, TsDb::kForRead);
    if (!parent.isOpen())
        return kFailed;
    BODY* wire = section.getCutLineWireBody();
    TsFwAlignedSection::Legs legs;
    const bool two = TsFwAlignedSection::legsOfWire(wire, legs);
    // The wire is the caller's to delete, so this comes before the test of the legs and covers
    // both outcomes.
    if (wire != nullptr)
        api_del_entity(wire);
    if (!two) {
        tsutPrintf("\n%s", exists ? "The section's symbol cannot follow: its cut line is not two legs."
                                  : "The section gets no symbol: its cut line is not two legs.");
        return kFailed;
    }
    std::vector<TsGePoint3d> points{onSheet(*parent.get(), legs.start), onSheet(*parent.get(), legs.bend),
                                    onSheet(*parent.get(), legs.end)};
    TsDbDatabase* db = parentId.database();
    // The points are already worked out, so the view is let go before the symbol is made or
    // changed.
    parent.release();
    if (exists) {
        std::vector<TsGePoint3d> old;
        {
            DbRef<TsDbPolyline> pl(section.sectionSymbol(), TsDb::kForRead);
            if (!pl.isOpen())
                return kFailed;
            for (unsigned i = 0; i < pl->numVerts(); ++i) {
                TsGePoint3d p;
                // A vertex that cannot be read is left out; a three-point symbol then has two, and
                // alignedSymbolKeep takes the new points.
                if (pl->getPointAt(i, p) == Tsrn::eOk)
                    old.push_back(TsGePoint3d(p.x, p.y, 0));
            }
        }
        return resetSectionSymbolPoints(section.sectionSymbol(), alignedSymbolKeep(old, points)) ? kDone : kFailed;
    }
    const TsDbObjectId symbol = makeSectionSymbolEntity(db, points, section.label(), kSectionOffset);
    if (symbol.isNull())
        return kFailed;
    section.setSectionSymbol(symbol);
    return kDone;
}

void installAlignedSymbolHook()
{
    // The static's initialiser sets the maker on the first call, and later calls do nothing.
    static const bool installed = (TsFwAlignedSection::setSymbolMaker(&makeAlignedSymbol), true);
    (void)installed;
}

} // namespace FwSections
