#pragma once
// The face keys' rules for the feature kinds the drawing support knows beyond the
// part model: a fillet's faces are fillets' (bit 2 of the view's kinds), an
// external thread's faces get centre lines with extrusions (bit 4). Installed once.
namespace FwDrawing {
void installCenterLineRules();
} // namespace FwDrawing
