// Loft laws: the coedge law, parameter evaluation and the display arrows of a section.
#include "feature/sweeploft/FwLoftLaws.h"
#include "feature/sweeploft/TsFwGenericLoft.h"
#include "params/TsFwParam.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>

#include <cmath>
#include <memory>
#include <vector>

namespace FwLoft {
namespace {
constexpr double kDegrees = 0.017453292519943295;

bool finite(double v) { return std::isfinite(v); }

// Takes over the maker's references of the parts.
template <class L, class... A>
law* adopt(A*... parts)
{
    // Dropping the parts right after construction relies on the new law holding references of its
    // own. The caller is left with one reference, to the result, and must not remove the parts
    // again.
    law* l = new L(parts...);
    (parts->remove(), ...);
    return l;
}

} // namespace

law* makePointLaw(int side)
{
    law* x = new identity_law;
    // Cosine and sine share this one law. The reference taken here and the one from its creation
    // are given back by the two removes below, once both users hold x themselves.
    x->add();
    law* circle = adopt<vector_law>(static_cast<law*>(new cos_law(x)), static_cast<law*>(new sin_law(x)),
                                    static_cast<law*>(new constant_law(0)));
    x->remove();
    x->remove();
    if (side == 0)
        circle = adopt<negate_law>(circle);
    law* out = new domain_law(circle, interval(0, 2 * M_PI));
    circle->remove();
    return out;
}

law* makeCoedgeLaw(COEDGE* coedge, const unit_vector& n, const unit_vector& d, double angle, double distance,
                   int side)
{
    // A zero distance passes and gives a law of zero length; a negative one is refused.
    if (coedge == nullptr || !finite(angle) || !finite(distance) || distance < 0)
        return nullptr;
    EDGE* edge = coedge->edge();
    if (edge == nullptr || edge->geometry() == nullptr)
        return makePointLaw(side);
    const curve& eq = edge->geometry()->equation();
    // Works on a copy so that the body transform below moves this curve and not the edge's own
    // geometry.
    std::unique_ptr<curve> copy(eq.make_copy());
    if (!copy)
        return nullptr;
    // Entity geometry is in body coordinates.
    if (BODY* body = get_owning_body(edge); body != nullptr && body->transform() != nullptr)
        *copy *= *body->transform();
    // An unbounded or empty range leaves no domain to put the law on.
    const interval range = edge->param_range();
    if (!range.finite() || !(range.length() > 0))
        return nullptr;
    // P'(t), run the coedge's way: a reversed coedge turns the tangent round (the
    // parameter runs on as the edge's: the arrows stand at the same points).
    law* tangent = new curve_law(*copy, 1);
    if (coedge->sense() == REVERSED)
        tangent = adopt<negate_law>(tangent);
    // Normalising takes out the speed of the curve's parameter, so the arrow's length depends on
    // angle and distance alone.
    law* across = adopt<normalize_law>(adopt<cross_law>(static_cast<law*>(new vector_law(vector(n.x(), n.y(), n.z()))),
                                                        tangent));
    const double a = angle * kDegrees;
    law* inPlane = adopt<times_law>(static_cast<law*>(new constant_law(std::cos(a))), across);
    law* along = new vector_law(vector(d.x() * std::sin(a), d.y() * std::sin(a), d.z() * std::sin(a)));
    law* sum = adopt<plus_law>(inPlane, along);
    // With angle 30 and distance 10 the full length is 0.85 * 10 = 8.5, made of about 7.36 across
    // the tangent and 4.25 along d. Angle 0 leaves only the in-plane part.
    law* scaled = adopt<times_law>(sum, static_cast<law*>(new constant_law(kLawMagnitude * distance)));
    law* simple = law_simplify(scaled);
    scaled->remove();
    law* out = new domain_law(simple, range);
    simple->remove();
    // A law that is not finite where it is used (a tangent along the normal) is no law.
    for (double t : {range.start_pt(), range.mid_pt(), range.end_pt()}) {
        const vector v = out->evaluateR_V(t);
        if (!finite(v.x()) || !finite(v.y()) || !finite(v.z())) {
            out->remove();
            return nullptr;
        }
    }
    return out;
}

} // namespace FwLoft

// A null parameter or one that does not open leaves the value untouched; otherwise the status is
// the one getResult gives.
Fw::Status TsFwGenericLoft::evaluateParameter(const DbRef<TsFwParam>& param, double& value)
{
    if (param.isNull())
        return Fw::eGenericError;
    DbRef<TsFwParam> p(param.id(), TsDb::kForRead);
    if (!p.isOpen())
        return Fw::eGenericError;
    return p->getResult(value);
}

// Appends to both vectors without clearing them. A work point adds one point and eight directions,
// a profile or loop one point and one direction per coedge. All coedge laws are made before the
// first result is added, so a failing coedge leaves the output as it was.
Fw::Status TsFwGenericLoft::computeVectorFieldForXSection(const TsFwLoftXsection& xsect,
                                                          const TsFwLoftXsection* other, int side, double scale,
                                                          double angle, int /*usePartners*/, int /*reserved*/,
                                                          std::vector<TsGeVector3d>& vectors,
                                                          std::vector<TsGePoint3d>& points)
{
    if (!std::isfinite(scale) || !std::isfinite(angle))
        return Fw::Status(5000);
    if (xsect.isWorkPoint()) {
        position at;
        if (!xsect.getPoint(at))
            return Fw::Status(5000);
        // A point has no curve: its law is the circle of directions about it.
        law* l = FwLoft::makePointLaw(side);
        interval dom;
        l->domain(dom);
        points.emplace_back(at.x(), at.y(), at.z());
        for (int i = 1; i <= 8; ++i) {
            // Samples the circle every 45 degrees, from 45 to 360. With scale 2 and a non-zero
            // side, the second vector is (0, 2, 0).
            const vector v = l->evaluateR_V(dom.start_pt() + i * dom.length() / 8);
            vectors.emplace_back(scale * v.x(), scale * v.y(), scale * v.z());
        }
        l->remove();
        return Fw::eOk;
    }
    // A profile's wire, or a copy of an edge loop's edges (picked, or found by
    // their ids in the current body).
    if (!xsect.isProfile() && !xsect.isLoop())
        return Fw::Status(5000);
    position root, normal;
    if (!xsect.getPlane(root, normal))
        return Fw::Status(5000);
    const unit_vector n = normalise(vector(normal.x(), normal.y(), normal.z()));
    // Without another section d stays the plane normal and the distance stays 0, so the laws of
    // coedges with a curve have zero length.
    unit_vector d = n;
    double distance = 0;
    if (other != nullptr) {
        position towards;
        double between = 0;
        if (xsect.findXsectionDirection(*other, towards, between) != Fw::eOk ||
            xsect.findMinimumDistanceToOtherXsection(*other, distance) != Fw::eOk)
            return Fw::Status(5000);
        // Only d is turned towards the other section; n keeps its sign, so the in-plane part of
        // the law does not flip. With n = (0, 0, 1) and the other section below, d becomes (0, 0,
        // -1).
        if (towards.x() * n.x() + towards.y() * n.y() + towards.z() * n.z() < 0)
            d = normalise(vector(-n.x(), -n.y(), -n.z()));
    }
    BODY* wire = nullptr;
    // The wire is a temporary body of this call. After it is made, failures break out of the loop
    // rather than return, so the laws and the wire are still released at the end.
    if (Fw::Status st = xsect.makeWire(wire); st != Fw::eOk)
        return st;
    std::vector<law*> laws;
    std::vector<COEDGE*> coedges;
    ENTITY_LIST list;
    api_get_coedges(wire, list);
    Fw::Status st = Fw::eOk;
    for (ENTITY* e = list.first(); e != nullptr; e = list.next()) {
        auto* c = static_cast<COEDGE*>(e);
        law* l = FwLoft::makeCoedgeLaw(c, n, d, angle, distance, side);
        if (l == nullptr) {
            st = Fw::Status(5000);
            break;
        }
        laws.push_back(l);
        coedges.push_back(c);
    }
    if (st == Fw::eOk)
        for (std::size_t i = 0; i < laws.size(); ++i) {
            interval dom;
            laws[i]->domain(dom);
            // One arrow stands for the whole coedge: the law's value at the middle of its domain,
            // drawn from the coedge's mid position.
            const vector v = laws[i]->evaluateR_V(dom.mid_pt());
            vectors.emplace_back(scale * v.x(), scale * v.y(), scale * v.z());
            const position m = coedge_mid_pos(coedges[i]);
            points.emplace_back(m.x(), m.y(), m.z());
        }
    for (law* l : laws)
        l->remove();
    api_del_entity(wire);
    return st;
}
