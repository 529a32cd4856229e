#pragma once
// The thread lines of one threaded face of a cosmetic thread: circles and arcs taken
// from the face's isolines once per change of the face, kept and filed, and drawn a
// little off the surface (inside a shaft, outside a bore) so that they stay visible.
#include "feature/TsFwFeatureDisplay.h"
#include "feature/TsFwFeatureId.h"

#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <vector>

class FACE;
class TsFwConstructionFeat;
class TsFwPart;

class TsFwThreadDisplay : public TsFwFeatureDisplay {
    FW_DECLARE_DATABASE_MEMBERS(TsFwThreadDisplay);

    // A full circle, or an arc from start to end angle (radians, counter-clockwise about
    // the normal from the normal's reference direction, the host's rule for arcs).
    struct Isoline {
        TsGePoint3d centre;
        double radius = 0.0;
        TsGeVector3d normal;
        double start = 0.0;
        double end = 0.0;
        bool full = false;
    };

    TsFwThreadDisplay() = default;
    TsFwThreadDisplay(const DbRef__TsFwFeature& feature, const TsFwFeatureId& id, bool external, int faceIndex);
    TsFwThreadDisplay(const TsFwThreadDisplay& other);
    TsFwThreadDisplay& operator=(const TsFwThreadDisplay& other);
    ~TsFwThreadDisplay() override;

    // The face of the live part, its line count, visibility and colour; marks the
    // lines out of date and the display used in this pass.
    void setThreadData(FACE* face, int isolineCount, bool visible, int colour);
    bool validate(const TsFwFeatureId& id, int faceIndex) const { return mFeatureId == id && mFaceIndex == faceIndex; }
    const TsFwFeatureId& featureId() const { return mFeatureId; }
    void setFeatureId(const TsFwFeatureId& id);
    bool isModified() const { return mModified; }
    void setModified(bool on);
    bool isDisplayed() const { return mDisplayed; }
    void setDisplayed(bool on) { mDisplayed = on; }
    bool isExternal() const { return mExternal; }
    int isolineCount() const { return mIsolineCount; }
    int faceIndex() const { return mFaceIndex; }
    int colour() const { return mColour; }
    double scale() const { return mScale; }
    const std::vector<Isoline>& circles() const { return mCircles; }
    const std::vector<Isoline>& arcs() const { return mArcs; }

    // Rebuilds the lines from the face when they are out of date; false when the
    // kernel fails (the display stays out of date and draws nothing new).
    bool makeDisplay() const;
    // The face's isolines (count of them square to the axis, in the kernel's order),
    // mirror-converted by the part when one is given; false when the kernel fails.
    static bool faceIsolines(FACE* face, int count, const TsFwPart* part, std::vector<Isoline>& out);
    // The radius factor of a draw: inside the surface for a shaft in wireframe, the
    // other way round for shaded displays and silhouettes.
    static double drawScale(bool external, bool shadedOrSilhouette);

    Tsrn::ErrorStatus copyFrom(const TsRxObject* other) override;
    bool worldDraw(TsGiWorldDraw* wd) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus dxfInFields(TsDbDxfFiler* filer) override;
    Tsrn::ErrorStatus dxfOutFields(TsDbDxfFiler* filer) const override;
    // The lines follow the face alone: a transform moves nothing.
    Tsrn::ErrorStatus transformBy(const TsGeMatrix3d& xform) override;
    void list() const override;

private:
    void copyData(const TsFwThreadDisplay& other);

    bool mDisplayed = false;
    mutable bool mModified = false;
    bool mExternal = false;
    int mIsolineCount = 0;
    int mColour = 0;
    int mFaceIndex = 0;
    mutable double mScale = 1.0;
    mutable FACE* mFace = nullptr;
    TsFwFeatureId mFeatureId;
    mutable std::vector<Isoline> mCircles;
    mutable std::vector<Isoline> mArcs;
};
