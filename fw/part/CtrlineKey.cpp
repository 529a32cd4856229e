/*
 * Decides which faces of a view get an automatic centre line. A face key judges by the angle the
 * face spans, a feature key by the feature that made it. The feature keys share one list of skip
 * rules and one fillet test, which other code registers before the keys are asked.
 */
#include "part/CtrlineKey.h"

#include "feature/TsFwFeature.h"

#include <gkr/geometry.h>
#include <gkr/topology.h>

#include <cstdint>
#include <algorithm>
#include <numbers>
#include <vector>

namespace {

std::vector<CtrlineFeatureKey::SkipRule>& skipRules()
{
    // Created on first use, so rules can be registered during load whatever the order of
    // initialisation.
    static std::vector<CtrlineFeatureKey::SkipRule> rules;
    return rules;
}

CtrlineFeatureKey::FilletTest gFilletTest = nullptr;

// The angular parameter of a point of the face's surface: the kernel's
// cones and cylinders (and tori) turn with u.
double angleAt(const surface& s, const position& p) { return s.param(p).u; }

} // namespace

interval CtrlineKey::faceAngularRange(FACE* face)
{
    double low = 9999.0, high = -9999.0;
    const SURFACE* geometry = face != nullptr ? face->geometry() : nullptr;
    const bool hasLoop = face != nullptr && face->loop() != nullptr;
    if (geometry != nullptr)
        for (LOOP* loop = face->loop(); loop != nullptr; loop = loop->next()) {
            COEDGE* first = loop->start();
            for (COEDGE* c = first; c != nullptr;) {
                // Only the end points of edges are measured, not the points between them.
                if (EDGE* e = c->edge())
                    for (const position& p : {e->start_pos(), e->end_pos()}) {
                        const double a = angleAt(geometry->equation(), p);
                        low = std::min(low, a);
                        high = std::max(high, a);
                    }
                // Coedges normally form a ring, so the walk ends back at the first; an open chain
                // ends at null.
                c = c->next();
                if (c == first)
                    break;
            }
        }
    if (!hasLoop || !(low < high))
        high += 2.0 * std::numbers::pi;
    return interval(low, high);
}

bool CtrlineKey::isCylinder(FACE* face)
{
    const SURFACE* s = face != nullptr ? face->geometry() : nullptr;
    if (s == nullptr || s->equation().type() != cone_type)
        return false;
    // The cast is valid only because the type was tested above; cones share that type, and
    // cylinder() tells them apart.
    const auto& c = static_cast<const cone&>(s->equation());
    return c.cylinder() && c.circular();
}

bool CtrlineFaceKey::skipFace(int, FACE* face) const { return faceAngularRange(face).length() < kMinimumSpan; }

TsDbObjectId CtrlineFeatureKey::keyId() const { return mId.leafFeature().id(); }

void CtrlineFeatureKey::addSkipRule(SkipRule rule)
{
    if (rule != nullptr)
        skipRules().push_back(rule);
}

void CtrlineFeatureKey::setFilletTest(FilletTest test) { gFilletTest = test; }

bool CtrlineFeatureKey::skipFace(int flags, FACE* face) const
{
    DbRef<TsFwFeature> feature(keyId(), TsDb::kForRead);
    if (!feature.isOpen())
        return true;
    // This test comes before the rules, so no rule can keep such a feature.
    if ((feature->editability() & 0x100) != 0)
        return true;
    // Rules run in the order of registration, and the first answer of 0 or more decides.
    for (SkipRule rule : skipRules())
        if (const int r = rule(feature.operator->(), flags, face); r >= 0)
            return r == 0;
    // Without a deciding rule only fillets can be kept: flags 5 skip the face here, flags 7 go on
    // to the fillet test.
    if ((flags & kFillets) == 0)
        return true;
    return !(gFilletTest != nullptr && gFilletTest(feature.operator->()));
}

bool CtrlineFeatureKey::isFillet() const
{
    DbRef<TsFwFeature> feature(keyId(), TsDb::kForRead);
    // False as well when the feature does not open or no test is registered.
    return feature.isOpen() && gFilletTest != nullptr && gFilletTest(feature.operator->());
}
