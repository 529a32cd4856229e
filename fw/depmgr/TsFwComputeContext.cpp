/*
 * Carries the transform, parent list and failure permission of a compute, and finds the blank body
 * it works on. The body comes from the current document's pattern tool body stack or, failing
 * that, from the part; the box lookup builds on the same search.
 */
#include "TsFwComputeContext.h"

#include "app/TsFwDocInfo.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <gkr/box.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeService.h>

FW_DEFINE_RUNTIME(TsFwComputeContext, TsRxObject);

TsFwComputeContext::TsFwComputeContext(const TsGeMatrix3d& transform, const TsFwParentFeatureIdList& parents,
                                       bool permit)
    : mTransform(transform), mParents(parents), mPermitFailures(permit)
{
}

TsFwComputeContext::TsFwComputeContext(const TsFwComputeContext& other)
    : TsRxObject(), mTransform(other.mTransform), mParents(other.mParents), mPermitFailures(other.mPermitFailures)
{
}

TsFwComputeContext& TsFwComputeContext::operator=(const TsFwComputeContext& other)
{
    if (this != &other) {
        mTransform = other.mTransform;
        mParents = other.mParents;
        mPermitFailures = other.mPermitFailures;
    }
    return *this;
}

TsFwComputeContext::~TsFwComputeContext() = default;

// The caller gets a borrowed pointer and must not delete it. On failure `body` is null.
Fw::Status TsFwComputeContext::getRootBlankBody(const DbRef<TsFwPart>& part, BODY*& body)
{
    body = nullptr;
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    // Without document info the stack counts as absent, and the part is asked.
    const std::vector<BODY*>* stack = info ? info->staticData().patternToolBodyStack() : nullptr;
    if (stack && !stack->empty()) {
        // The root is the first entry, not the latest: with A and then B stacked, A is returned.
        body = stack->front();
    } else {
        // Between its groups (a feature computed once per instance) a computing
        // pattern has stacked nothing: the part's body is the blank.
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        if (p.isOpen()) {
            body = p->getBody();
        } else if (const auto* open = TsFwPart::cast(tsmePeekObject(part.id()));
                   open != nullptr && open->isWriteEnabled()) {
            // A roll-back computes while it holds the part open for write.
            body = open->getBody();
        }
    }
    return body ? Fw::eOk : Fw::eGenericError;
}

Fw::Status TsFwComputeContext::getRootBlankBodyBox(const DbRef<TsFwPart>& part, box& out)
{
    BODY* body = nullptr;
    // On failure `out` is left untouched.
    if (const Fw::Status st = getRootBlankBody(part, body); st != Fw::eOk)
        return st;
    out = get_body_box(body);
    return Fw::eOk;
}
