#pragma once
// Application reactor of a document that counts the parts in model space of
// each drawing for the engine's state manager. Parts inside blocks do not
// count. When an erase takes a drawing in single-part mode from several parts
// (state 3) back to one (state 1), the part that is left becomes active.
#include <tsme/TsImAppReactor.h>

class TsFwDocAppReactor : public TsImAppReactor {
public:
    TsImService* service() const override;

    void onNewPart(const Id& part, ImReactorContext ctx) override;
    void onErasePart(const Id& part, ImReactorContext ctx) override;

    // Sets the drawing's count from the parts it holds now (a drawing opened,
    // or an undo that brought parts back or took them away); the active part
    // is left as it is.
    static void recountParts(TsDbDatabase* db);
};
