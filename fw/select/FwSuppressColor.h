#pragma once
// The colour suppressed features are shown in: the host colour index kept in
// the engine's configuration (section "FeatureSuppression", value
// "DefaultSuppressColor"), 6 when the configuration has none or one outside
// the colour indices.
class TsDbDatabase;

namespace FwSelect {
// Answers 0 and sets colour; the database is not used.
int getSuppressColor(int& colour, TsDbDatabase* db);
} // namespace FwSelect
