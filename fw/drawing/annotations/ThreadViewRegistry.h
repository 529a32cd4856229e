#pragma once
// What one update of a drawing view knows about the threads it shows: a record per
// (threaded feature, part occurrence), kept in the process-wide registry between the
// start of the view's thread pass and its end (nothing of it is saved), and the
// properties new thread entities get.
#include "feature/TsFwFeatureId.h"

#include <gkr/interval.h>
#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class SURFACE;
class TsDbDatabase;
class TsDbEntity;

// The thread circle of an end view in part coordinates.
struct ThreadCircle {
    TsGePoint3d centre;
    TsGeVector3d normal{0, 0, 1};
    TsGeVector3d major{1, 0, 0}; // its length is the radius
};

class TsFwThreadViewRecord {
public:
    TsFwThreadViewRecord(std::vector<TsDbObjectId> path, const TsFwFeatureId& id, bool hidden)
        : hidden(hidden), featureId(id), instancePath(std::move(path))
    {}
    // From an existing annotation: its feature id and instance ids, no geometry yet.
    TsFwThreadViewRecord(const TsDbObjectId& annotation, std::vector<TsDbObjectId> path, const TsFwFeatureId& id)
        : featureId(id), instancePath(std::move(path)), annotation(annotation)
    {}

    bool hidden = false;
    interval axialRange = interval(1, 0);
    bool hasGeometry = false;
    SURFACE* surface = nullptr; // not owned: the thread face's, for side views
    TsFwFeatureId featureId;
    std::vector<TsDbObjectId> instancePath;
    bool refreshed = false;
    TsDbObjectId annotation;
    double angularRange[2] = {0, 0};
    ThreadCircle circle;
    double axialOrigin = 0;
};

// Merges [start, end] into the range as the view's end-on arcs are joined (radians;
// see mergeAngularRange in the .cpp for the rules).
void mergeAngularRange(double current[2], const double added[2]);

class TsFwThreadViewRegistry {
public:
    static TsFwThreadViewRegistry& instance();

    void clear();
    // Takes the record; null for a record whose feature id has no leaf.
    TsFwThreadViewRecord* add(std::unique_ptr<TsFwThreadViewRecord> record);
    TsFwThreadViewRecord* find(const std::vector<TsDbObjectId>& path, const TsFwFeatureId& id) const;
    // Records of the feature's leaf id, the index of the paths' ends.
    bool hasPathEnd(const TsDbObjectId& id) const { return mPathEnds.count(id) != 0; }
    // Every record, by feature and then in insertion order.
    std::vector<TsFwThreadViewRecord*> all() const;
    std::size_t size() const;

private:
    std::map<TsDbObjectId, std::vector<std::unique_ptr<TsFwThreadViewRecord>>> mByFeature;
    std::vector<TsDbObjectId> mFeatureOrder;
    std::set<TsDbObjectId> mPathEnds;
    // The records of each leaf by the instance of their first array link, with their
    // places in the leaf's list (instances of one array are not searched pairwise).
    std::map<std::pair<TsDbObjectId, long>, std::vector<std::pair<std::size_t, TsFwThreadViewRecord*>>> mByInstance;
};

// Found or made (null only when no record can be made); a found record seen through
// a visible curve stays visible (a thread shows where any of its faces shows).
TsFwThreadViewRecord* findOrAddThreadRecord(const std::vector<TsDbObjectId>& path, const TsFwFeatureId& id,
                                            bool hidden);

// The properties of new thread entities (colour, layer, linetypes, scale, weight);
// applied only while valid.
struct TsFwTapHolePropSet {
    bool valid = false;
    std::string layer;
    std::string visibleLinetype;
    std::string hiddenLinetype;
    short colour = 256;
    int lineweight = -1;
    double linetypeScale = 1.0;

    static TsFwTapHolePropSet& instance();
    // False (nothing set) while not valid.
    bool apply(TsDbEntity* entity, bool hidden) const;
};

// The linetype hidden thread lines are drawn in.
inline constexpr const char* kThreadHiddenLinetype = "KV_ISO02W050";
// Makes the linetype in the drawing when it is missing, and remakes its pattern when
// it is damaged (no dashes, or dashes that are no finite lengths); false when the
// drawing's linetype table cannot be opened.
bool ensureThreadHiddenLinetype(TsDbDatabase* database);
// Fills the property set from the drawing manager's thread properties (kind 4).
void setTapHolePropSet();
void invalidateTapHolePropSet();
