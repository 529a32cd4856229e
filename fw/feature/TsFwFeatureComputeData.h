#pragma once
// What a feature's make step leaves for its compute: the tool body, an
// auxiliary body, the wire bodies and the feature they belong to. A record owns
// its bodies unless it was made as a borrowing view of another record's
// (setOwnsBodies(false)): whoever hands a body on (to a boolean, to the part)
// forgets it first (clearResult, setToDefault), so that every body has one
// owner. The dependency manager keeps one record for the feature being
// computed; other features are refused.
#include "depmgr/FwStatus.h"

#include <gkr/entity_list.h>
#include <tsdb/TsDbObjectId.h>
#include <tsme/DbRef.h>

class BODY;
class TsFwPart;

class TsFwFeatureComputeData {
public:
    explicit TsFwFeatureComputeData(const TsDbObjectId& feature = TsDbObjectId());
    // The record takes the tool body and the wire bodies.
    TsFwFeatureComputeData(BODY* toolBody, const ENTITY_LIST& wireBodies, const TsDbObjectId& feature);
    // Deletes the bodies it owns and still holds (a tool or auxiliary body only while it has a lump).
    virtual ~TsFwFeatureComputeData();
    // Copies share the bodies; the holder of a copy resets it before destroying it.
    TsFwFeatureComputeData(const TsFwFeatureComputeData&) = default;
    TsFwFeatureComputeData& operator=(const TsFwFeatureComputeData&) = default;

    // Forgets (does not delete) the tool body, the auxiliary body and the wires.
    virtual void setToDefault();
    // Switches held topology between the part's logical and physical body; the base holds none: 0.
    virtual Fw::Status convertBREPEntities(const DbRef<TsFwPart>& part, int toLogical);

    // 5121 when the record belongs to another feature.
    Fw::Status getToolBody(const TsDbObjectId& feature, BODY*& toolBody) const;
    Fw::Status getWireBodies(const TsDbObjectId& feature, ENTITY_LIST*& wireBodies);

    BODY* toolBody() const { return mpToolBody; }
    // Takes the body; the one held before is deleted unless it is the same.
    void setToolBody(BODY* body);
    // Forgets the tool body without deleting it (it was handed on).
    void clearResult() { mpToolBody = nullptr; }
    BODY* auxiliary() const { return mpAuxiliary; }
    // Takes the body; the one held before is deleted unless it is the same.
    void setAuxiliary(BODY* body);
    void clearAuxiliary() { mpAuxiliary = nullptr; }
    ENTITY_LIST& wireBodies() { return mWireBodies; }
    const TsDbObjectId& featureId() const { return mFeatureId; }
    // A borrowing record deletes nothing of what it holds.
    bool ownsBodies() const { return mOwnsBodies; }
    void setOwnsBodies(bool owns) { mOwnsBodies = owns; }

protected:
    static void deleteBody(BODY*& body);

    BODY* mpToolBody = nullptr;
    BODY* mpAuxiliary = nullptr;
    ENTITY_LIST mWireBodies;
    TsDbObjectId mFeatureId;
    bool mOwnsBodies = true;
};
