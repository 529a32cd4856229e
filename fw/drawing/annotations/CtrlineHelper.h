#pragma once
// Candidates of one automatic centre-line pass of a view: a centre mark
// (BullsEyeClHelper, a circle seen end-on) or an axis line (LineClHelper, an axis
// seen from the side), each tied to its source (the feature or face that made it)
// and to the annotation it made or took over. Candidates standing for one centre
// in the sheet are merged into one (CenterLineCollector.h).
#include "part/CtrlineKey.h"

#include <kd/TsKdService.h>
#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGeCircArc3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

class TsKdDwgView;

// The source of a candidate is the face key of the part model.
using CtrlineSource = CtrlineKey;
using CtrlineFeatureSource = CtrlineFeatureKey;
using CtrlineFaceSource = CtrlineFaceKey;

class CtrlineHelperBase {
public:
    CtrlineHelperBase(CtrlineSource* source, const TsDbObjectId& bodyInstance, bool matched, bool excluded,
                      bool hidden)
        : source(source), bodyInstance(bodyInstance), matched(matched), excluded(excluded), hidden(hidden)
    {}
    virtual ~CtrlineHelperBase() = default;
    // Same geometry on the sheet.
    virtual bool isSame(const TsKdDwgView& view, const CtrlineHelperBase& other) const = 0;
    // A new annotation for the candidate (nothing when it is not seen in the view).
    virtual void createAnnotation(const TsDbObjectId& view, bool hide, const KlvxKdObjPropData& props) = 0;
    // Updates the annotation, or erases it when the candidate lost its face.
    virtual void updateAnnotation(bool hide) = 0;
    virtual bool isAxis() const { return false; }

    // An existing centre line of a host solid that a new candidate may take over.
    bool isReusable() const;

    CtrlineSource* source;
    TsDbObjectId bodyInstance;
    TsDbObjectId centerLine;
    bool matched;
    bool excluded;
    bool hidden;
    bool merged = false;
    // Stands for a centre line the person drew (matched before the faces' are).
    bool user = false;
};

class BullsEyeClHelper : public CtrlineHelperBase {
public:
    BullsEyeClHelper(CtrlineSource* source, const TsDbObjectId& bodyInstance, bool matched, bool excluded,
                     bool hidden, const TsGeCircArc3d& arc, bool fillet)
        : CtrlineHelperBase(source, bodyInstance, matched, excluded, hidden), arc(arc), fillet(fillet)
    {}
    // The centres on the sheet coincide; radii and normals do not count.
    bool isSame(const TsKdDwgView& view, const CtrlineHelperBase& other) const override;
    void createAnnotation(const TsDbObjectId& view, bool hide, const KlvxKdObjPropData& props) override;
    void updateAnnotation(bool hide) override;

    TsGeCircArc3d arc;
    bool fillet;
};

class LineClHelper : public CtrlineHelperBase {
public:
    // The axis through `centre` along the unit `normal`, from centre + normal x
    // `start` to centre + normal x `end`.
    LineClHelper(CtrlineSource* source, const TsDbObjectId& bodyInstance, bool matched, bool excluded, bool hidden,
                 const TsGePoint3d& centre, const TsGeVector3d& normal, double start, double end)
        : CtrlineHelperBase(source, bodyInstance, matched, excluded, hidden), centre(centre), normal(normal),
          start(start), end(end)
    {}
    // Both ends coincide on the sheet, in either order.
    bool isSame(const TsKdDwgView& view, const CtrlineHelperBase& other) const override;
    void createAnnotation(const TsDbObjectId& view, bool hide, const KlvxKdObjPropData& props) override;
    void updateAnnotation(bool hide) override;
    bool isAxis() const override { return true; }

    TsGePoint3d startPoint() const { return centre + normal * start; }
    TsGePoint3d endPoint() const { return centre + normal * end; }

    TsGePoint3d centre;
    TsGeVector3d normal;
    double start, end;
    bool extended = false;
};

// Whether any of the model segment is seen in the view: its ends clipped to the
// view's viewport in sheet space, and the viewport's index (-1 when not settled).
bool clipSegmentToView(TsGePoint3d& start, TsGePoint3d& end, const TsKdDwgView& view, int& index);
// Whether the model point lies in a viewport of the view set up for clipping.
bool pointInViewport(const TsGePoint3d& point, int& index);
