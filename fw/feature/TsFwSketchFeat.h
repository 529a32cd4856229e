#pragma once
// Base of sketch-based features (constrained sketches, profiles, 2D paths,
// work-point sketches). Never user created; depends on its oriented work plane
// and keeps a word of transient flag bits. A sketch is editable and purgeable
// as a feature only while a feature consumes it.
#include "feature/TsFwFeature.h"

#include <string>
#include <vector>

class TsFwSketchFeat : public TsFwFeature {
    FW_DECLARE_MEMBERS(TsFwSketchFeat);

    TsFwSketchFeat();
    // A sketch of the part on the plane; the plane becomes its input once the
    // sketch is in the database.
    TsFwSketchFeat(const DbRef__TsFwPart& part, const TsDbObjectId& plane);
    ~TsFwSketchFeat() override;

    const TsDbObjectId& sketchPlane() const { return mPlane; }
    std::int32_t getTransientFlag() const { return mTransientFlags; }
    // Clears the bits of the mask when any of them is set, else sets them.
    void toggleTransientFlag(std::int32_t mask);
    bool isConsumed() const { return isFlagBitOn(kConsumed); }
    // 1 when any node depends on the sketch.
    virtual int wasConsumed() const;
    virtual bool notifyDrawingManagerOnChange() const { return false; }
    // A part scaled by the factor: sketch kinds with geometry of their own
    // scale it, and recompute once every node has moved. A bare sketch
    // feature has nothing to scale.
    virtual Tsrn::ErrorStatus scaleSketch(double factor)
    {
        (void)factor;
        return Tsrn::eOk;
    }
    virtual void scaleCompute() {}
    // Makes the reactor through which the sketch hears its host entities; a
    // sketch that has one keeps it. A bare sketch feature has no host entities.
    virtual Fw::Status plantReactor() { return Fw::eOk; }
    // Appends what the sketch keeps beside its node (its constraint group and
    // the group's nodes and records): the objects a copy of its part owns
    // through the sketch. A bare sketch feature keeps nothing.
    virtual void getOwnedObjects(std::vector<TsDbObjectId>& out) const { (void)out; }
    // A line of its part's listing for a sketch the user asks about though it
    // is no user feature (a split line); empty for the others.
    virtual std::string partListing() const { return {}; }

    // The feature's fields, the sketch plane and the transient flags of the other sketch.
    int copyFields(const TsFwSketchFeat& other);

    const char* uiName() const override;
    unsigned long customFilter() const override;
    int isUserCreated() const override { return 0; }
    int isEditable() const override { return TsFwFeature::isEditable() && isConsumed() ? 1 : 0; }
    int isPurgable() const override { return isConsumed() ? TsFwFeature::isPurgable() : 0; }

    using TsFwFeature::addToDatabase;
    TsMeObject* addToDatabase(TsMeDatabaseContext* ctx) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;

private:
    std::int32_t mTransientFlags = 0; // not filed
    TsDbObjectId mPlane;
};
