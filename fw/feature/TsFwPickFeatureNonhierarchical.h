#pragma once
// Pickers whose candidates are single features: the ids of the faces handed
// over are counted (an id counts once per face, twice on a face that carries
// no other), features of one feature array or pattern are offered once, and
// the user walks the candidates, most counted first, until one is accepted.
// Which feature an id stands for is the subclass's getFeature.
#include "feature/TsFwPickFeature.h"

#include <string>

class TsFwPickFeatureNonhierarchical : public TsFwPickFeature {
public:
    using TsFwPickFeature::TsFwPickFeature;

    Fw::Status toggleFeatures(const ENTITY_LIST& picked, const ENTITY_LIST& faces, const TsFwPartInstance& instance,
                              const TsGePoint3d& pickPoint) override;
    virtual DbRef__TsFwFeature getFeature(const TsFwFeatureId& id) const = 0;
    virtual void highlight(const TsFwFeatureId& id, const TsFwPartInstance& instance) const = 0;
    virtual void unhighlight(const TsFwFeatureId& id, const TsFwPartInstance& instance) const = 0;
};

namespace FwFeaturePick {
// A combine feature, or a feature whose class cannot be asked (it may be one).
bool isCombine(const DbRef__TsFwFeature& feature);
// Whether the feature is of the named class (false when the class is not loaded).
bool isOfClass(const DbRef__TsFwFeature& feature, const char* className);
// A feature that holds others and is shown by its own name: an array, shell,
// pattern or composite.
bool isContainer(const DbRef__TsFwFeature& feature);
// The first link from `from` on that is a level of its own: a combine or a
// container. An input a feature was named under (the edge a chamfer stands on,
// the work point of a hole) holds nothing and is passed over; null when no such
// link is left.
const TsFwParentFeatureId* holdingLink(const TsFwParentFeatureId* from);
// The outermost feature holding an id's face: its first holding link's feature,
// else the leaf that made the face.
DbRef__TsFwFeature owningFeature(const TsFwFeatureId& id);
std::string featureName(const DbRef__TsFwFeature& feature);

// Candidates of one pass over the faces, in the order they were met, with
// their counts and labels.
struct Candidates {
    std::vector<TsFwFeatureId> ids;
    std::vector<int> counts;
    std::vector<std::string> labels;
    std::vector<long> levels;
};
using FeatureOf = DbRef__TsFwFeature (*)(const TsFwPickFeature& picker, const TsFwFeatureId& id, long level);
// Counts the filtered features of the faces' ids (steps shared by every picker).
void collect(const TsFwPickFeature& picker, const ENTITY_LIST& picked, const ENTITY_LIST& faces, FeatureOf featureOf,
             long level, Candidates& out);
// Most counted first; equal counts keep their order.
void orderByCount(Candidates& c);
// Offers the candidates in turn at the pick point: the index accepted, or -1
// when the user cancelled. highlight(i, on) shows or hides candidate i.
template <class Highlight>
int walk(const Candidates& c, const TsGePoint3d& pickPoint, Highlight highlight);
int walkImpl(const Candidates& c, const TsGePoint3d& pickPoint, void (*highlight)(void*, int, int), void* context);
template <class Highlight>
int walk(const Candidates& c, const TsGePoint3d& pickPoint, Highlight highlight)
{
    return walkImpl(
        c, pickPoint, [](void* ctx, int i, int on) { (*static_cast<Highlight*>(ctx))(i, on); }, &highlight);
}
// The faces and edges of an id (those of its parent chain when it has no leaf),
// highlighted where the instance shows them, or in an instance of the owner's part.
void highlightId(const TsFwFeatureId& id, const TsFwPartInstance& instance, int on);
} // namespace FwFeaturePick
