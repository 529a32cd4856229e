#pragma once
// One item of a modeller selection set: a pick resolved to a part instance
// and, where the pick names one, to a feature (a work feature's display, a
// sketch of a part, or a face or edge through the feature tags of the body).
#include "feature/TsFwFeatureId.h"
#include "part/TsFwPartInstance.h"

#include <vmekcom/ComSelection.h>
#include <tsme/DbRef.h>

class FwSelectionSet;
class TsFwFeature;

class FwSelection : public ComSelection {
public:
    FwSelection() = default;
    FwSelection(const FwSelection& other) = default;
    FwSelection& operator=(const FwSelection& other) = default;
    ~FwSelection() override = default;

    // The toolkit's factory of selections for the modeller's entity types.
    static void* make(TsDbEntity*);
    CI_Selection* copy() const override { return new FwSelection(*this); }

    // 1 keeps the pick: it resolves the part instance (and feature), refuses
    // a part other than the active one when the type's negative filter holds
    // FW_ALL_PARTS, and a feature the set holds already; each refusal is
    // counted in the set (a common set: other sets refuse every pick) for
    // its filter messages.
    int verifyCB(CI_SelectionSet* set, int& keep) override;
    // Through the feature where the selection names one, else the toolkit's.
    void highlightCB(int on, CI_SelectionSet* set) override;
    // A feature set turns a face pick into one selection per feature behind
    // the faces under the point (always handled); other sets name no faces.
    int pickFaces(CI_SelectionSet* set, const double point[3], std::vector<TsDbFullSubentPath>& paths) override;
    // The same for the edge behind the pick's marker.
    int pickFacesFromEdge(CI_SelectionSet* set, std::vector<TsDbFullSubentPath>& paths) override;
    // Selections of features are equal for the same feature, part instance
    // and pattern instance; without features the toolkit's rule.
    int isEqual(const CI_Selection* other) const override;

    // 1 with the instance when it is valid.
    int partInstance(TsFwPartInstance& out) const;
    // 1 with the feature when there is one.
    int feature(DbRef<TsFwFeature>& out) const;
    const TsFwFeatureId& featureId() const { return mFeatureId; }
    int faceMarker() const { return mMarker; }
    // 1 when the instance is the current drawing's active part instance; else
    // counts a pick off the active part in the set (when given).
    static int isOnActivePart(const TsFwPartInstance& instance, ComSelectionSet* set);
    // 0 when the set (not selection mode 2) already holds the feature; 1 for
    // a null feature; 0 without a set.
    static int passesDuplicateFeatureFilter(const CI_SelectionSet* set, const DbRef<TsFwFeature>& feature);
    // Turns a feature pick's outcome into selections of the set, or counts why
    // there is none.
    void addFeatSelsToSelSet(int status, FwSelectionSet* set, const DbRef<TsFwFeature>& feature,
                             const struct FwSelPacket& packet);

    void setFeature(const DbRef<TsFwFeature>& f) { mFeature = f; }
    void setPartInstance(const TsFwPartInstance& instance) { mInstance = instance; }

private:
    DbRef<TsFwFeature> mFeature;
    TsFwPartInstance mInstance;
    TsFwFeatureId mFeatureId;
    int mMarker = 0;
};
