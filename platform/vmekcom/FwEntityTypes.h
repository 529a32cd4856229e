#pragma once

// Entity-type bits of the product family's selection sets.
enum FwEntityType : int {
    FW_FORMWELL_PART = 0x1,
    FW_WORK_POINT = 0x2,
    FW_DATUM_POINT = 0x4,
    FW_WORK_PLANE = 0x8,
    FW_WORK_AXIS = 0x10,
    FW_RADIUS_DISPLAY = 0x20,
    FW_3DPATH_FEAT = 0x40,
    FW_SKETCH_LINE = 0x80,
    FW_SKETCH_ARC = 0x100,
    FW_SKETCH_CIRCLE = 0x200,
    FW_SKETCH_SPLINE = 0x400,
    FW_SKETCH_ELLIPSE = 0x800,
    FW_FEATURE_DISPLAY = 0x1000,
    FW_DATUM_FEAT = 0x2000,
};

// Bits of the custom entity filters of those selection sets.
enum FwEntityFilter : unsigned {
    FW_FEATURES = 0x100000,
    FW_ALL_PARTS = 0x200000,
    FW_BASE_FEAT = 0x400000,
};
