// The equations each dimension type puts on its geometry.
#pragma once

#include "DcmDual.h"
#include "DcmNodes.h"

namespace dcm
{

// A geometry as differentiable values.
struct GeoD {
    int type = -1;
    V2 p{NoInit{}};                          // point, point on line, centre; a curve's reference point
    V2 d{NoInit{}};                          // unit direction of a line or an ellipse's major axis
    D r{NoInit{}}, a{NoInit{}}, b{NoInit{}}; // radii
    // Parametric curve: evaluator answers in `frame`; the solver's placement is
    // a rotation `rot` about frame->p0 followed by a shift `off`.
    const CurveFrame* frame = nullptr;
    void* obj = nullptr;
    D rot{NoInit{}};
    V2 off{NoInit{}};
};

// Number of unknowns of a free geometry of the type.
int varCount(int type);

// The geometry held where `st` says (no unknowns).
GeoD constantGeo(const GeoState& st, const CurveFrame& frame, void* obj);
void constantGeo(const GeoState& st, const CurveFrame& frame, void* obj, GeoD& out);
// The geometry as a function of its unknowns vars[0..varCount), measured from
// `base`; angle unknowns are scaled by the length `L`.
void variableGeo(const GeoState& base, const D* vars, double L, const CurveFrame& frame, void* obj,
                 GeoD& out);
// Initial unknowns of a free geometry at `base`.
void initialVars(const GeoState& base, double* out);
// Where the unknowns put the geometry.
GeoState stateFromVars(const GeoState& base, const double* vars, double L, const CurveFrame& frame);

// Chooses the equation form of a dimension from its type and geometry kinds,
// its branch when not chosen yet, and starting values of its helper unknowns.
// `st` are the geometries' states in the dimension's own order. Answers false
// when the combination is not supported.
bool prepareDimension(d_node& dn, const GeoState* const* st, const CurveFrame* const* frames,
                      void* const* objs, double L);

// Residuals of a prepared dimension; `geo` in the dimension's own order, `help`
// its helper unknowns (scaled). Answers the number of rows (== dn.nrows).
// A tangency at a contact point (K_TAN_AT_POINT) reads the contact point as
// geo[dn.ng] and the parameter of the point on each parametric curve from
// contactHelp (by the curve's index in dn.g).
int evalDimension(const d_node& dn, const GeoD* const* geo, const D* help, double L, D* out,
                  const D* contactHelp = nullptr);

} // namespace dcm
