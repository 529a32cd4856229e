#pragma once

// Custom selection-filter bits the product family's features answer from
// customFilter(); each feature class answers its own bit.
enum FwCustomFilter : unsigned long {
    FW_SKETCHS = 0x1,
    FW_COSMETIC_FEAT = 0x2,
    FW_SOLID_FEAT = 0x4,
    // The profile kinds of sketches, each its own bit beside FW_SKETCHS.
    FW_CLOSED_PROF_SKETCH = 0x8,
    FW_2DPATH_SKETCH = 0x10,
    FW_AXIS_PROF_SKETCH = 0x20,
    FW_SPLITLINE_SKETCH = 0x40,
    FW_CUTLINE_SKETCH = 0x80,
    FW_BREAKLINE_SKETCH = 0x100,
};
