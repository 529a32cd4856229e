#pragma once
// A new free edge, alone in a wire body, from an engine computation (ops_make.cpp).
#include <functional>

#include <TopoDS_Edge.hxx>

#include <gkr/outcome.h>
#include <gkr/topology.h>

outcome gkr_edge_body(const std::function<TopoDS_Edge()>& build, EDGE*& edge);
