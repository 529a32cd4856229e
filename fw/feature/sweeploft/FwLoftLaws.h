#pragma once
// The direction laws a loft leaves or reaches a section by: one per coedge of the
// section, at the section's loft angle and scaled by the distance to the other end.
#include <gkr/law.h>
#include <gkr/vector.h>

class COEDGE;

namespace FwLoft {

// Magnitude factor of a law: the arrow's length over the distance between the sections.
constexpr double kLawMagnitude = 0.85;

// The law of one coedge: (cos a N(t) + sin a d) 0.85 distance over the edge's range,
// N the in-plane normal n x P'(t) of the curve run the coedge's way. A coedge
// without a curve (a work point) gets the unit circle (cos t, sin t, 0) over one
// turn, negated when `side` is zero. Null on a kernel failure or a value that is
// not finite; the caller removes the law.
law* makeCoedgeLaw(COEDGE* coedge, const unit_vector& n, const unit_vector& d, double angle, double distance,
                   int side);
// The law of a section without a curve (a work point): the unit circle
// (cos t, sin t, 0) over [0, 2 pi], negated when `side` is zero.
law* makePointLaw(int side);

} // namespace FwLoft
