#pragma once
// A drawing section that breaks out the region of a closed break line of the
// part down to a depth plane: the break line's loops, laid on the plane, are
// swept toward the viewer into one tool whose side faces know the break-line
// edge they come from. Erasing it lets the break line go; a clone registers
// with its own copy of the break-line sketch.
#include "app/FwRxClass.h"
#include "profile/FwLinkedSection.h"

#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

class FACE;

class TsFwBreakoutSection : public FwLinkedSection {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwBreakoutSection);

    TsFwBreakoutSection() = default;
    TsFwBreakoutSection(const TsDbObjectId& view, const TsDbObjectId& psCutline, std::int32_t flag,
                        const TsFwPartInstance& instance)
        : FwLinkedSection(view, psCutline, flag, instance)
    {}

    // The plane the sweep starts at (model space) and the direction it sweeps in
    // (toward the viewer of the view at creation).
    void setDepth(const TsGePoint3d& point, const TsGeVector3d& normal, const TsGeVector3d& direction);
    TsGePoint3d depthPoint() const { return mDepthPoint; }
    TsGeVector3d depthNormal() const { return mDepthNormal; }
    TsGeVector3d depthDirection() const { return mDepthDirection; }

    int sectionType() const override { return kBreakout; }
    // The tool made from the break line subtracted from every blank (0), or 7000
    // (nothing cut) when the wire, a cover, a sweep or a union fails.
    int applyToolBodiesToBlankBodies(const TsKdDwgView& view, std::vector<BODY*>& blanks,
                                     std::string& why) const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    const char* listLine() const override { return "Breakout section."; }

private:
    TsGePoint3d mDepthPoint;
    TsGeVector3d mDepthNormal{0, 0, 1};
    TsGeVector3d mDepthDirection{0, 0, 1};
};

namespace FwProfile {
// The breakout tool: each loop of the wire (model space) laid on the plane through
// `point` square to `normal` (moved along `normal` by the first vertex's distance),
// covered and swept by `sweep`, the sweeps united. Each side face carries the index
// (0 to N-1, the wire's edges in order) of the edge it was swept from, the caps N
// (breakoutFaceIndex). Null with `why` on any failing step.
BODY* breakoutTool(BODY* wire, const TsGePoint3d& point, const TsGeVector3d& normal, const TsGeVector3d& sweep,
                   std::string& why);
// The index a face of a breakout tool carries, -1 for none.
int breakoutFaceIndex(const FACE* face);
} // namespace FwProfile
