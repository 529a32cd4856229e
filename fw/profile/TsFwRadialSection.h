#pragma once
// A drawing section that cuts the part with a plane and turns the cut about a
// centre point into the plane of its section view. The plain class has no
// defining line of its own (it only comes from drawings); the cut-line and the
// work-plane variants give the plane. The centre is the given point, else the
// middle of the cut line's crossing with the part's box.
#include "app/FwRxClass.h"
#include "part/TsFwPartInstance.h"

#include <kd/TsKdSection.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

class TsFwRadialSection : public TsKdSection {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwRadialSection);

    TsFwRadialSection() = default;
    // The normal is kept as given (the factory has turned it toward the view).
    TsFwRadialSection(const TsDbObjectId& view, std::int32_t flag, const TsGeVector3d& normal, bool pointGiven,
                      const TsGePoint3d& centre, const TsFwPartInstance& instance);

    TsGeVector3d sectionNormal() const { return mNormal; }
    bool pointGiven() const { return mPointGiven; }
    TsGePoint3d centrePoint() const { return mCentre; }
    const TsFwPartInstance& partInstance() const { return mInstance; }

    int sectionType() const override { return kRadial; }
    // One turn for the whole cut, wherever the point lies.
    TsGeMatrix3d getSectionRotation(const TsGePoint3d&) const override { return mRotation; }
    bool sectionRotationValid() const override { return mRotationValid; }

    // Refreshes the stored normal before use (the work-plane variant follows its plane).
    virtual void updateSectionNormal() {}
    // The normal the cut uses: the stored one, or what the variant's plane gives now
    // (turned toward `viewZ`); currentNormal asks the section's view for it.
    virtual TsGeVector3d normalFor(const TsGeVector3d& viewZ) const { return mNormal; }
    TsGeVector3d currentNormal() const;
    // The defining line for the view given (open already, as during its update).
    virtual BODY* wireIn(const TsKdDwgView& view) const { return getCutLineWireBody(); }

    // The part's half on the viewer's side of the plane removed; in a derived view
    // the rest turned about the centre so that the cut faces the viewer. 0, or 7000
    // (nothing cut) without a centre, a line or a tool.
    int applyToolBodiesToBlankBodies(const TsKdDwgView& view, std::vector<BODY*>& blanks,
                                     std::string& why) const override;
    // The middle of the cut line's crossing with the box (lo, hi), the line laid at the
    // box's depth along the parent view's direction: 0, or 7000 (`tell` set when the
    // user is to hear message 2373: the line does not cross the box).
    int cutLineCentre(const TsGePoint3d& lo, const TsGePoint3d& hi, const TsGeVector3d& parentDirection,
                      TsGePoint3d& centre, bool& tell) const;

    // 5100 done (nothing to do in a base view), -5001 failed: no parent, no start
    // point, a view that is not orthographic (2304). The symbol itself is made by
    // makeRadialSymbol.
    Tsrn::ErrorStatus createSectionSymbol() override;
    Tsrn::ErrorStatus updateSectionSymbol() override;
    // Creates (exists clear) or moves the symbol through P (parent's sheet) at the
    // angle; 1, or 0 when asked to move a symbol the section has none of.
    virtual int makeRadialSymbol(bool exists, const TsGePoint3d& p, double angle);
    using SymbolMaker = int (*)(TsFwRadialSection& section, bool exists, const TsGePoint3d& p, double angle);
    static void setSymbolMaker(SymbolMaker maker);
    // The symbol's 5100 / -5001 of the last create or update.
    int symbolStatus(bool create);

    // The block references of the part instance's path, outermost first, without
    // the part itself.
    void getPartBlockRefPath(std::vector<TsDbObjectId>& path) const override;

    Tsrn::ErrorStatus subErase(bool erasing) override;
    // Nothing is cloned where the drawing views forbid it; the variants clone their cut.
    Tsrn::ErrorStatus deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                int isPrimary = 1) const override;
    // Into another drawing: as the other sections, the variant's plane or cut line
    // taken along.
    Tsrn::ErrorStatus wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                  int isPrimary = 1) const override;
    void list() const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    void setSectionNormal(const TsGeVector3d& normal);
    // What the variant erases or lets go of with the section.
    virtual void releaseCut() {}
    // The clone's own plane or cut line.
    virtual Tsrn::ErrorStatus cloneCutInto(TsFwRadialSection&, TsDbIdMapping&) const { return Tsrn::eOk; }
    // The object the variant cuts along (null for the plain section) and the
    // message its listing ends with (0: none).
    virtual TsDbObjectId cutReference() const { return TsDbObjectId(); }
    virtual unsigned listMessage() const { return 0; }

private:
    TsGeVector3d mNormal;
    bool mPointGiven = false;
    TsGePoint3d mCentre;
    TsFwPartInstance mInstance;
    // Not filed: worked out by each cut in a derived view.
    mutable TsGeMatrix3d mRotation;
    mutable bool mRotationValid = false;
};

namespace FwProfile {
// The rotation by the angle between n and z about their cross product through p
// (both unit); the identity when they are equal; false for vectors that are not
// finite or have no length.
bool radialRotation(const TsGeVector3d& n, const TsGeVector3d& z, const TsGePoint3d& p, TsGeMatrix3d& out);
// The middle of the segment a..b where it crosses the box, laid at the box's middle
// depth along `along`: 0, or 7000 with `tell` set when it misses the box and clear
// when it only touches it at one point.
int segmentCentreInBox(const TsGePoint3d& a, const TsGePoint3d& b, const TsGePoint3d& lo, const TsGePoint3d& hi,
                       const TsGeVector3d& along, TsGePoint3d& centre, bool& tell);
// The radial cut's tool: the half of space on n's side of the plane through q,
// bounded well beyond the box. Null with `why`.
BODY* radialTool(const TsGePoint3d& q, const TsGeVector3d& n, const TsGePoint3d& lo, const TsGePoint3d& hi,
                 std::string& why);
// The texts of the radial sections' messages (2304, 2373, 2376, 2377).
const char* radialMessage(unsigned message);
} // namespace FwProfile
