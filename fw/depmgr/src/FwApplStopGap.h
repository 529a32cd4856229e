#pragma once
// Stop-gap until the application object offers the attachment of application
// reactors and their notifications: the reactors attached for a drawing, kept
// here. Goes when the application object's reactor list can be attached to.
#include <vector>

class TsDbDatabase;
class TsImAppReactor;

namespace FwApplStopGap {
// Application reactors attached for a database, in attachment order.
std::vector<TsImAppReactor*>& appReactors(TsDbDatabase* db);
} // namespace FwApplStopGap
