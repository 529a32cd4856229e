#pragma once
// A centre line or centre mark of a drawing view: an annotation drawn through host
// lines it makes and owns on the view's layout (one a segment, in sheet
// coordinates). It can be clipped (outside every viewport of the view), made
// invisible and hide-suppressed; erasing it erases its lines. The classes that
// derive from it decide the segments (buildGeometry) and when they are remade.
#include "TsKdService.h"
#include "TsKdViewAnnotation.h"

#include <tsge/TsGePoint3d.h>

#include <cstdint>
#include <vector>

class TsKdCtrline : public TsKdViewAnnotation {
    TSRX_DECLARE_MEMBERS(TsKdCtrline);

    // The linetype centre lines are drawn in when the drawing has it.
    static constexpr const char* kLinetype = "CENTER";

    TsKdCtrline() = default;
    TsKdCtrline(const TsDbObjectId& view, std::int32_t type) : TsKdViewAnnotation(view), mType(type) {}

    std::int32_t centerLineType() const { return mType; }
    // The host lines, one a segment (an entry may be null after its line was erased).
    const std::vector<TsDbObjectId>& entities() const { return mEnts; }
    // Makes the line of the next segment from `start` to `end` (sheet points) on the
    // view's layout with the properties' layer; false when the layout does not open.
    bool makeTsrnEnt(int segment, const TsGePoint3d& start, const TsGePoint3d& end, const KlvxKdObjPropData& props);
    // Moves the host line to start-end and shows it; the layer too when given.
    bool updateTsrnEnts(const TsDbObjectId& entity, const TsGePoint3d& start, const TsGePoint3d& end,
                        const char* layer = nullptr);
    // Shows or hides every host line.
    void setVisibility(bool visible);
    bool isVisible() const { return mVisible; }
    bool isClipped() const { return mClipped; }
    void setClipped(bool clipped);
    // The signed offsets of a line's two ends from its midpoint along it.
    double extent(int i) const { return mExtents[i != 0 ? 1 : 0]; }
    void setExtents(double first, double second);
    // Hiding by suppression takes the lines off the sheet; lifting it shows them as
    // the visibility says.
    void hideSuppress(bool on) override;

    // Told by the drawing when a host line of the annotation was erased.
    virtual void clearEntityRef(const TsDbObjectId& entity);
    // Told when the person changed the lengths of the lines.
    virtual void setLengthsEdited();
    // Remakes the lines for the annotation's present geometry in the given sub-view.
    virtual int refreshGeometry(int subView);
    // Mode 0 updates the lines there are, any other makes them with the properties.
    virtual int buildGeometry(int mode, int subView, const KlvxKdObjPropData& props);

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
    void growEntities(std::size_t n);
    void clearEntity(std::size_t i);

private:
    void showLines(bool visible);

    std::int32_t mType = 0;
    std::vector<TsDbObjectId> mEnts;
    double mExtents[2] = {0, 0};
    bool mClipped = false;
    bool mVisible = true;
};
