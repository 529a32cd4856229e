#pragma once
// A drawing section cut along two legs of a cut line that meet at a bend (a model
// cut line or one drawn in paper space). Each leg cuts with a tool of its own (a
// slab on the far side of the leg, bounded by the bodies' box); in an orthographic
// section view each leg's cut is turned about the bend into the view plane and the
// two are united, in an isometric parent view the two tools are joined into one
// that is subtracted. Its erase and clone treat the cut as the offset section
// does; the legs are chosen and checked when the section is made
// (pickAlignedCutLine). The leg turns are worked out by every cut, not filed.
#include "app/FwRxClass.h"
#include "profile/FwLinkedSection.h"

#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <string>
#include <vector>

class outcome;

class TsFwAlignedSection : public FwLinkedSection {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwAlignedSection);

    TsFwAlignedSection() = default;
    TsFwAlignedSection(const TsDbObjectId& view, const TsDbObjectId& psCutline, std::int32_t flag,
                       const TsFwPartInstance& instance)
        : FwLinkedSection(view, psCutline, flag, instance)
    {}

    int sectionType() const override { return kAligned; }
    bool hasValidCutline() const override { return link().cutlineValid(); }

    // The cut line's two legs in model space: free end of the first, bend, free end
    // of the second (chain order), and whether each leg is straight. False unless
    // the wire is exactly two edges meeting end to end with finite points.
    struct Legs {
        TsGePoint3d start, bend, end;
        bool straight[2] = {false, false};
    };
    static bool legsOfWire(BODY* wire, Legs& legs);
    bool getLegs(Legs& legs) const;
    // Which leg a point belongs to: 0 the first, 1 the second (a point claimed by
    // both goes to the leg it is nearer to, ties to the second), -1 neither; the
    // leg's direction (start to end) when asked.
    static int legAtPoint(const Legs& legs, const TsGePoint3d& point, TsGeVector3d* direction = nullptr);
    int legAtPoint(const TsGePoint3d& point, TsGeVector3d* direction = nullptr) const;

    // What the tools are made for: the section view's z (toward its viewer), the
    // parent view's z, whether the parent is an isometric view, and the box (model
    // space) the legs are run out to and the tools bounded by.
    struct ToolFrame {
        TsGeVector3d viewZ, parentZ;
        bool iso = false;
        TsGePoint3d lo, hi;
    };
    // One solid tool per leg (the first leg's first) from the legs, each free end
    // run out to the box: the leg's sheet through the box's depth along the parent's
    // z, facing as the view asks, swept along its normal across the box. In an
    // isometric parent the two are joined into one (intersected for legs closer
    // than a right angle, else united), and with the legs opening toward the
    // viewer's back the box less that body; only live bodies are left in `tools`.
    // Also works out the leg turns. False (`why` set; `tools` may hold pieces the
    // caller deletes) when a kernel step fails or there is no blank.
    bool createToolBodies(const Legs& legs, const std::vector<BODY*>& blanks, std::vector<BODY*>& tools,
                          const ToolFrame& frame, std::string& why) const;
    // Cuts each blank in place with the tools (not consumed): in an isometric parent
    // the first tool is subtracted; else each leg keeps the part of the blank within
    // its tool, turned by that leg's turn, and the legs' parts are united (a blank
    // neither reaches is left empty). kCutOk, or kCutFailed with `why` (more tools
    // than legs, a body that cannot be copied or cut).
    int cutWithTools(std::vector<BODY*>& blanks, const std::vector<BODY*>& tools, bool iso, std::string& why) const;
    int applyToolBodiesToBlankBodies(const TsKdDwgView& view, std::vector<BODY*>& blanks,
                                     std::string& why) const override;

    // The turn of the leg a point belongs to (the identity for neither, or before
    // the turns are worked out), the cut's normal there (the parent's z across the
    // leg; zero for neither) and whether the turns are worked out.
    TsGeMatrix3d getSectionRotation(const TsGePoint3d& point) const override;
    TsGeVector3d getSectionNormal(const TsGePoint3d& point) const override;
    bool sectionRotationValid() const override { return mRotationsValid; }
    const TsGeMatrix3d& legRotation(int leg) const { return leg == 0 ? mLegRotation1 : mLegRotation2; }

    // The symbol with its bend in the parent view, made or followed by the drawing
    // module's maker (5100 done, -5001 failed); eNotApplicable without one.
    using SymbolMaker = int (*)(TsKdSection& section, bool exists);
    static void setSymbolMaker(SymbolMaker maker);
    Tsrn::ErrorStatus createSectionSymbol() override;
    Tsrn::ErrorStatus updateSectionSymbol() override;

protected:
    // Drawings before 7.0.0.3 filed no paper-space cut line.
    FwProfile::LinkLayout filedLayout() const override;
    // The clone is made as the host clones any object; the cut is cloned after.
    Tsrn::ErrorStatus cloneSelf(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                int isPrimary) const override;
    const char* listLine() const override { return "Aligned section."; }

private:
    // The z direction of the parent view (`parentId`), or for a base view without
    // one the cut line's sketch normal; whether the parent is isometric.
    bool parentZ(const TsDbObjectId& parentId, TsGeVector3d& z, bool* iso = nullptr) const;
    static void tellLegFailure(const outcome& failed);
    // Worked out by each cut (the section is open for read then).
    mutable bool mRotationsValid = false;
    mutable TsGeMatrix3d mLegRotation1 = TsGeMatrix3d::kIdentity;
    mutable TsGeMatrix3d mLegRotation2 = TsGeMatrix3d::kIdentity;
};

// The arc cosine of the value held to [-1, 1].
double clampedAcos(double value);
