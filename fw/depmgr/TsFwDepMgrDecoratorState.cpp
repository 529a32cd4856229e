/*
 * Base for states stacked on another manager state. Queries and node events go down the chain or
 * stop at this layer, depending on the wrapping mode given at construction. Decorator lookups and
 * removals compare this layer's own type first, then may recurse through the same member function
 * on the wrapped state. The wrapped state is set separately by nextState(), so the chain must be
 * linked before calls have anything to reach.
 */
#include "TsFwDepMgrDecoratorState.h"

TsFwDepMgrDecoratorState::TsFwDepMgrDecoratorState(const DbRef__TsFwDepMgr& mgr, Wrapping wrapping)
    : TsFwDepMgrState(mgr), mWrapping(wrapping)
{
}

TsFwDepMgrDecoratorState::~TsFwDepMgrDecoratorState() = default;

Fw::Status TsFwDepMgrDecoratorState::nextState(TsFwDepMgrState* wrapped)
{
    mWrapped = wrapped;
    return Fw::eOk;
}

int TsFwDepMgrDecoratorState::isDecorator(ModelState& kind) const
{
    // The layer's own kind, even where modelState() would report that of the wrapped state.
    kind = static_cast<ModelState>(type());
    return 1;
}

TsFwDepMgrState::ModelState TsFwDepMgrDecoratorState::modelState() const
{
    // A layer that wraps everything is invisible here: the answer comes from below, or is Stable
    // when nothing is wrapped. Other modes show their own type.
    if (mWrapping == Wrapping::Everything)
        return mWrapped != nullptr ? mWrapped->modelState() : FwModelState::Stable;
    return static_cast<ModelState>(type());
}

bool TsFwDepMgrDecoratorState::notifying() const
{
    return mWrapping == Wrapping::Everything && mWrapped != nullptr && mWrapped->notifying();
}

// passes() must imply a non-null mWrapped, since the forwarding calls dereference it without a
// further check.
int TsFwDepMgrDecoratorState::isStable() const { return passes() ? mWrapped->isStable() : 0; }
int TsFwDepMgrDecoratorState::isPersistentEditedState() const { return passes() ? mWrapped->isPersistentEditedState() : 0; }

int TsFwDepMgrDecoratorState::hasDecorator(ModelState kind, int (TsFwDepMgrState::*query)() const) const
{
    // Tested before the type, so an opaque layer does not report even its own kind, nor anything
    // beneath it.
    if (mWrapping == Wrapping::Opaque)
        return 0;
    if (type() == kind)
        return 1;
    // query must be the base member matching kind, so that a wrapped decorator repeats this search
    // for the same kind.
    return mWrapped != nullptr ? (mWrapped->*query)() : 0;
}

int TsFwDepMgrDecoratorState::hasToolBodyEditedDecorator() const
{
    return hasDecorator(FwModelState::ToolBodyEdited, &TsFwDepMgrState::hasToolBodyEditedDecorator);
}
int TsFwDepMgrDecoratorState::hasPartInstanceInvalidDecorator() const
{
    return hasDecorator(FwModelState::PartInstInvalid, &TsFwDepMgrState::hasPartInstanceInvalidDecorator);
}
int TsFwDepMgrDecoratorState::hasAssemblyModelerNotInModelModeDecorator() const
{
    return hasDecorator(FwModelState::AssmNotInModelMode, &TsFwDepMgrState::hasAssemblyModelerNotInModelModeDecorator);
}
int TsFwDepMgrDecoratorState::hasXrefPartsOutOfDateDecorator() const
{
    return hasDecorator(FwModelState::XrefPartsOutOfDate, &TsFwDepMgrState::hasXrefPartsOutOfDateDecorator);
}

Fw::Status TsFwDepMgrDecoratorState::addDepNode(const DbRef__TsFwDepNode& node, int flag)
{
    // The qualified base call runs the default handling directly; an unqualified one would
    // re-enter this override.
    return passes() ? mWrapped->addDepNode(node, flag) : TsFwDepMgrState::addDepNode(node, flag);
}
Fw::Status TsFwDepMgrDecoratorState::dirtyDepNode(const DbRef__TsFwDepNode& node)
{
    return passes() ? mWrapped->dirtyDepNode(node) : TsFwDepMgrState::dirtyDepNode(node);
}
Fw::Status TsFwDepMgrDecoratorState::eraseDepNode(const DbRef__TsFwDepNode& node)
{
    return passes() ? mWrapped->eraseDepNode(node) : TsFwDepMgrState::eraseDepNode(node);
}
Fw::Status TsFwDepMgrDecoratorState::cleanDepNode(const DbRef__TsFwDepNode& node)
{
    return passes() ? mWrapped->cleanDepNode(node) : TsFwDepMgrState::cleanDepNode(node);
}

Fw::Status TsFwDepMgrDecoratorState::remove(ModelState kind, Fw::Status (TsFwDepMgrState::*request)())
{
    // Unlike hasDecorator(), the type is compared before the wrapping, so an opaque layer can
    // still be removed by its own kind.
    if (type() == kind)
        return unlinkSelf();
    // With PartInstInvalid wrapping everything over ToolBodyEdited, removeToolBodyEdited() fails
    // the type test on the outer layer, is repeated on the inner one and unlinks that.
    if (mWrapping == Wrapping::Everything && mWrapped != nullptr)
        return (mWrapped->*request)();
    // Reached when the kind differs and the layer either does not wrap everything or has nothing
    // below; the chain stays unchanged.
    return Fw::eNotAllowedInState;
}

Fw::Status TsFwDepMgrDecoratorState::removePartInstInvalid()
{
    return remove(FwModelState::PartInstInvalid, &TsFwDepMgrState::removePartInstInvalid);
}
Fw::Status TsFwDepMgrDecoratorState::removeAssmNotInModelMode()
{
    return remove(FwModelState::AssmNotInModelMode, &TsFwDepMgrState::removeAssmNotInModelMode);
}
Fw::Status TsFwDepMgrDecoratorState::removeToolBodyEdited()
{
    return remove(FwModelState::ToolBodyEdited, &TsFwDepMgrState::removeToolBodyEdited);
}
Fw::Status TsFwDepMgrDecoratorState::removeDetermineComputeFailures()
{
    return remove(FwModelState::DetermineComputeFailures, &TsFwDepMgrState::removeDetermineComputeFailures);
}
Fw::Status TsFwDepMgrDecoratorState::removeDetermineUnsuppressFailures()
{
    return remove(FwModelState::DetermineUnsuppressFailures, &TsFwDepMgrState::removeDetermineUnsuppressFailures);
}
Fw::Status TsFwDepMgrDecoratorState::removeXrefPartsOutOfDate()
{
    return remove(FwModelState::XrefPartsOutOfDate, &TsFwDepMgrState::removeXrefPartsOutOfDate);
}
