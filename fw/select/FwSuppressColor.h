#pragma once
// The colour suppressed features are shown in: the host colour index kept in
// the engine's configuration (section "FeatureSuppression", value
// "DefaultSuppressColor"), 6 when the configuration has none or one outside
// the colour indices.
class TsCmColor;
class TsDbDatabase;

namespace FwSelect {
// Answers 0 and sets colour; the database is not used.
int getSuppressColor(int& colour, TsDbDatabase* db);
// Configures the colour (1 to 255; others ignored, as is the colour already set) and
// gives it to the drawing's suppressed-features layer when there is one (null: the
// working drawing); with regen, the drawing is regenerated after the layer changed.
void setSuppressColor(int colour, bool regen, TsDbDatabase* db = nullptr);
// The colour the drawing manager prescribes for cosmetic thread lines (object
// properties of kind 4), a by-layer colour resolved through the layer it names. False
// (colour untouched) without a current drawing or properties of that kind.
bool threadColorFromKdPropData(TsCmColor& colour);
} // namespace FwSelect
