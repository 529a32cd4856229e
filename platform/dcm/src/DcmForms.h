// Equation forms shared by the preparation and the evaluation of dimensions,
// and the curve helpers both use.
#pragma once

#include "DcmEquations.h"

#include <cmath>

namespace dcm
{

// The equation form chosen for a dimension (d_node::kind).
enum Kind {
    K_NONE = 0,
    K_PP_COINC,
    K_PP_DIST,
    K_PP_DDIST,
    K_PL_DIST,
    K_LL_DIST,
    K_PC_DIST,
    K_LC_DIST,
    K_CC_DIST,
    K_LL_ANGLE,
    K_CONC,
    K_RADIUS,
    K_MAJOR,
    K_MINOR,
    K_PAR,
    K_PERP,
    K_PL_ON,
    K_PC_ON,
    K_PCURVE_ON,
    K_LL_COINC,
    K_CC_COINC,
    K_EE_COINC,
    K_LC_TAN,
    K_CC_TAN,
    K_LCURVE_TAN,
    K_CCURVE_TAN,
    K_CURVES_TAN,
    K_SYM_PP,
    K_SYM_LL,
    K_SYM_CC,
    K_SYM_EE,
    K_EQR_CC,
    K_EQR_EE,
    K_EQDIST,
    K_MID,
    K_TAN_AT_POINT
};

inline double sgn(double v) { return v < 0 ? -1.0 : 1.0; }
inline V2 cv(const double* p) { return {D(p[0]), D(p[1])}; }
inline double norm2(const double* v) { return std::hypot(v[0], v[1]); }
inline bool isCurve(int t) { return t == DCM_ELLIPSE || t == DCM_PARAMETRIC; }
inline bool hasCentre(int t) { return t == DCM_POINT || t == DCM_CIRCLE || t == DCM_ELLIPSE; }
inline bool hasDirection(int t) { return t == DCM_LINE || t == DCM_ELLIPSE; }

// Point, first and second derivative of an ellipse or parametric curve at t.
void curveAt(const GeoD& g, const D& t, V2& q, V2& q1, V2* q2 = nullptr);
void curveAtValue(const GeoD& g, double t, double q[2], double q1[2]);
// Parameter range sampled for starting values.
void curveRange(const GeoD& g, double& lo, double& hi);
// Typical length per unit of parameter, to scale contact unknowns.
double helperScale(const GeoD& g);

} // namespace dcm
