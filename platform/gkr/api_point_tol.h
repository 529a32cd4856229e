#pragma once
// api_point_in_body under the caller's tolerance (a positive distance up to 1):
// points within it of the boundary answer point_boundary. Declared apart from api.h
// so that its callers alone depend on it.
#include <gkr/api.h>

#pragma GCC visibility push(default)
outcome api_point_in_body(const position& p, BODY* body, double tol, point_containment& result);
#pragma GCC visibility pop
