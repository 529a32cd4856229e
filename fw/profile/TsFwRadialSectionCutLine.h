#pragma once
// A radial section whose cutting plane comes from a cut line of the part: the
// plane through its first segment along the parent view's direction. It holds
// a use of the cut line (let go when the section is erased); a clone gets its
// own copy of the cut-line sketch.
#include "profile/TsFwRadialSection.h"

class TsFwRadialSectionCutLine : public TsFwRadialSection {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwRadialSectionCutLine);

    TsFwRadialSectionCutLine() = default;
    TsFwRadialSectionCutLine(const TsDbObjectId& view, const TsDbObjectId& cutLine, std::int32_t flag,
                             const TsGeVector3d& normal, bool pointGiven, const TsGePoint3d& centre,
                             const TsFwPartInstance& instance)
        : TsFwRadialSection(view, flag, normal, pointGiven, centre, instance), mCutLine(cutLine)
    {}

    TsDbObjectId cutLine() const { return mCutLine; }
    // The caller registers the use.
    void setCutLine(const TsDbObjectId& cutLine);

    int sectionType() const override { return kRadialCutLine; }
    // The cut line's wire in model space (null without one).
    BODY* getCutLineWireBody() const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // A drawing that counted no uses gives the cut line its use now; one that does
    // not open is dropped.
    void postRestore() override;

protected:
    void releaseCut() override;
    Tsrn::ErrorStatus cloneCutInto(TsFwRadialSection& clone, TsDbIdMapping& idMap) const override;
    TsDbObjectId cutReference() const override { return mCutLine; }
    unsigned listMessage() const override { return 2376; }

private:
    TsDbObjectId mCutLine;
};
