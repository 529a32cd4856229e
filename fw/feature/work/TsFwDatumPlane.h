#pragma once
// A work plane; its kinds (by what places it) derive from it.
#include "feature/work/TsFwDatumFeat.h"

#include <memory>

class plane;

class TsFwDatumPlane : public TsFwDatumFeat {
    FW_DECLARE_MEMBERS(TsFwDatumPlane);

    TsFwDatumPlane() = default;
    // userCreated sets the work feature's user-created bit; withDisplay makes
    // its display entity when it is added to a database.
    TsFwDatumPlane(const DbRef__TsFwPart& part, int userCreated, int withDisplay);
    ~TsFwDatumPlane() override = default;

    // The plane in part coordinates (root point, unit normal), moved by the
    // feature-array instance being computed when the node moves with it;
    // false for a kind that has no placement yet.
    bool getPlane(plane& out) const;
    // Places the plane; 5000 for a kind whose placement is computed, 5032 for
    // a plane that is not finite or has no normal.
    virtual Fw::Status setPlane(const plane& p);

    // A square about the root point, across the normal.
    void drawDisplay(TsGiWorldDraw* wd) const override;
    // The name, then the root point and normal.
    void list() const override;
    // The plane as a drawing file gave it (part coordinates); false for a plane
    // not read from a file or of a kind that does not file it.
    bool planeAsLoaded(plane& out) const;

protected:
    // The plane as the kind places it, before any instance transform.
    virtual bool placedPlane(plane& out) const;
    TsFwFeatureDisplay* newDisplay(int visible) const override;
    // A kind whose placement is filed calls this once it has read it from a file.
    void keepLoadedPlane();
    // A kind that files the plane it computes keeps the plane the file gave.
    void keepLoadedPlane(const plane& p);

private:
    std::shared_ptr<const plane> mLoaded; // not filed
};
