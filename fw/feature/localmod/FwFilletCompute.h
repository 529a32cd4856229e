#pragma once
// The kernel work of a fillet's compute once its targets are known: blend
// attributes set per kind (rounds, radius objects along a chain, chamfers,
// vertex blends where targets meet), then graph by graph the blend sheet made,
// its faces numbered and named, and the blend completed into the body. The
// kernel's blend options must be pushed around it (pushBlendOptions).
#include "feature/localmod/FwBlendFaceNaming.h"
#include "feature/localmod/FwFilletChain.h"
#include "feature/localmod/FwFilletTables.h"

#include "depid/TsFwEdgeId.h"
#include "depmgr/FwStatus.h"

#include <gkr/outcome.h>

#include <functional>
#include <utility>
#include <vector>

class BODY;
class EDGE;
class ENTITY_LIST;
class option_header;

namespace FwLocalMod {

// A graph without edges, no sheet or no wire, a vertex blend or a blend call the kernel refuses.
constexpr Fw::Status kBlendFailed = Fw::Status(5001);
// The user broke off while the kernel made a sheet, a wire or the completion.
constexpr Fw::Status kBlendBroken = Fw::Status(5014);
// A distance and angle that give no second distance at the edge.
constexpr Fw::Status kNoDistanceFromAngle = Fw::Status(5071);
// The finished body does not pass the kernel's check.
constexpr Fw::Status kBadBlendResult = Fw::Status(5070);

// Sets a constant round of the radius on every edge (setbacks and stop angles 0).
outcome setConstantRounds(const ENTITY_LIST& edges, double radius);
// A radius object along each tangent chain among the edges: two ends (kind 5)
// from the first to the second value, or a fixed width (kind 7). 5001 with the
// kernel's error registered when the kernel refuses one.
Fw::Status setChainRadius(const ENTITY_LIST& edges, int kind, const std::vector<double>& values);
// Kind 6: a radius law along each tangent run of the chain, through the radii at
// the chain's positions (position, radius; sorted, the chain's vertices among
// them). 5001 with the kernel's error registered when the kernel refuses one.
Fw::Status setVariableRadius(const FilletChain& chain, const std::vector<std::pair<double, double>>& radiusAt);
// The chamfer attributes of kinds 1 to 4: equal distances, two distances, or a
// distance and an angle measured on the face left (3) or right (4) of the
// edge, whose second distance kind 4 passes in exchanged order. Edges on
// curved geometry that share no vertex are chamfered chain by chain.
Fw::Status setChamfers(const ENTITY_LIST& edges, int kind, const std::vector<double>& values);
// The second distance of a chamfer set back `distance` on the reference face
// (left of the edge, or right) and meeting it at `angleDegrees`, measured in
// the plane across the edge's middle. 5071 when the edge gives no slice there
// or the lines do not meet.
Fw::Status distanceFromAngle(double distance, double angleDegrees, EDGE* edge, bool rightFace, double& out);
// A vertex blend at each vertex two or more of the edges share: the engine's
// autoblend where constant rounds of different radii meet (when allowed), a
// plain one elsewhere. 5001 with the kernel's error registered on a refusal.
Fw::Status setVertexBlends(const ENTITY_LIST& edges, bool autoblendUnequalRadii);

// What blending a fillet's targets graph by graph carries.
struct BlendGraphs {
    std::vector<DbRef__TsFwEdgeId> edgeIds;
    SheetNaming naming;
    // Faces of a sheet were left without a name (the owner tags of the edges
    // around the graph are then kept across the completion).
    bool untagged = false;
    // Observers: once a sheet's faces are numbered, and once they are named.
    std::function<void(FilletTables&)> onNumbered;
    std::function<void(BODY*, FilletTables&)> onSheet;
};
// Takes the first target, makes the sheet of its blend graph, names its faces,
// completes it into the body and goes on with the targets left. 5001 (the
// kernel's error registered) or 5014 at the first failure.
Fw::Status blendGraphs(FilletTables& tables, ENTITY_LIST targets, BODY* body, BlendGraphs& run);

// The local-operation kernel options ("lop_repair_self_int" 1, "lop_check_invert" 0,
// "rbi_remove_inv_face" 1), each pushed only when the kernel knows it: the handles
// pushed, which popLocalOpOptions pops, exactly those.
std::vector<option_header*> pushLocalOpOptions();
void popLocalOpOptions(std::vector<option_header*>& pushed);

// The local-operation options pushed for a scope when the product's "KVFEATCHECK"
// setting has the given bit.
class LocalOpOptionScope {
public:
    explicit LocalOpOptionScope(int featCheckBit);
    ~LocalOpOptionScope() { popLocalOpOptions(mPushed); }
    LocalOpOptionScope(const LocalOpOptionScope&) = delete;
    LocalOpOptionScope& operator=(const LocalOpOptionScope&) = delete;

private:
    std::vector<option_header*> mPushed;
};

// Loses the kernel's tracking tags on the body's edges, vertices, faces and coedges.
void removeSystemTagAttribs(BODY* body);

} // namespace FwLocalMod
