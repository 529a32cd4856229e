#pragma once
// A temporary wire image of features: the features' kernel edges, or in
// approximate mode the box of their extents, as polylines of a display symbol
// made in the current space of the current drawing.
#include "feature/TsFwFeature.h"

#include <tsme/TsImSymbol.h>

class EDGE;
class ENTITY_LIST;
class TsDbExtents;
class TsGeMatrix3d;
class TsImFeatureDisplay;

class TsImFeature : public TsImSymbol {
public:
    TsImFeature() : TsImFeature(false) {}
    explicit TsImFeature(bool approximate);
    TsImFeature(const DbRef__TsFwFeature& feature, bool approximate);
    TsImFeature(const TsFwFeatureTsMeDbRefArray& features, bool approximate);
    TsImFeature(const TsImFeature& other);
    TsImFeature& operator=(const TsImFeature& other);
    ~TsImFeature() override;

    bool setFeature(const DbRef__TsFwFeature& feature) { return setPointsFromFeature(feature, true); }
    bool setFeatures(const TsFwFeatureTsMeDbRefArray& features) { return setPointsFromFeatures(features, true); }
    bool setPointsFromFeature(const DbRef__TsFwFeature& feature, bool clearFirst);
    bool setPointsFromFeatures(const TsFwFeatureTsMeDbRefArray& features, bool clearFirst);
    void setPointsFromEdgeList(const ENTITY_LIST& edges, bool clearFirst);
    void setPointsFromEdge(const EDGE* edge);
    // The twelve edges of the box as six polylines; false without a display.
    bool setPointsFromExtents(const TsDbExtents& extents, bool clearFirst);

    // Empties the display's polylines; the display stays.
    void clear();
    // No display, or a display without a polyline list.
    bool isEmpty() const;
    bool transformBy(const TsGeMatrix3d& xform);
    bool approximateDisplay() const { return mApproximate; }

protected:
    // Calls f on the display opened for write; false when it does not open.
    template <class F>
    bool withDisplay(F f) const;

private:
    void obtainDisplay(const TsImSymbolDisplay* other);

    bool mApproximate = false;
};
