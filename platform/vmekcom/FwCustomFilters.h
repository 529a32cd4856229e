#pragma once

// Custom selection-filter bits the product family's features answer from
// customFilter(); each feature class answers its own bit.
enum FwCustomFilter : unsigned long {
    FW_SKETCHS = 0x1,
    FW_COSMETIC_FEAT = 0x2,
};
