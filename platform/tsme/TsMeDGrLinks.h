#pragma once
// A node may reach one input more than once: plainly at most once, and
// through any number of distinct edge nodes that type the connections (a
// pattern reaches each feature it repeats both ways, beside the part's
// ordering edge). Every other caller connects once; these add and remove the
// further connections.
#include <tsme/TsMeDGrNode.h>

// Connects the node to `input` through `edge` (or plainly, for a null edge)
// whatever connections to it the node already has. TsMe::eFail for a second
// plain connection or the same edge again.
int tsmeConnectBeside(TsMeDGrNode& node, const TsDbObjectId& edge, const TsDbObjectId& input);
// Removes the connection that `edge` types and leaves the edge unconnected
// (not erased); the node's other connections to that input stay. TsMe::eFail
// when no connection is typed by it.
int tsmeDisconnectEdge(TsMeDGrNode& node, const TsDbObjectId& edge);
