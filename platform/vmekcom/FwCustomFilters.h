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
    // Extrusions and revolutions by termination.
    FW_EXTR_FEAT = 0x200,
    FW_EXTR_BLIND_FEAT = 0x400,
    FW_EXTR_THRU_FEAT = 0x800,
    FW_EXTR_TO_PLANE_FEAT = 0x1000,
    FW_EXTR_TO_FACE_FEAT = 0x2000,
    FW_EXTR_MID_PLANE_FEAT = 0x4000,
    FW_EXTR_MID_PLANE_CONSTR_FEAT = 0x8000,
    FW_REVO_FEAT = 0x10000,
    FW_REVO_ANGLE_FEAT = 0x20000,
    FW_REVO_FULL_FEAT = 0x40000,
    FW_REVO_TO_PLANE_FEAT = 0x80000,
    FW_REVO_TO_FACE_FEAT = 0x100000,
    FW_REVO_MID_PLANE_FEAT = 0x200000,
    FW_REVO_MID_PLANE_CONSTR_FEAT = 0x400000,
    // Patterns by the kind of their instance schedule.
    FW_RECT_PATTERN_FEAT = 0x800000,
    FW_POLAR_PATTERN_FEAT = 0x1000000,
    FW_AXIAL_PATTERN_FEAT = 0x2000000,
    // Holes by termination.
    FW_HOLE_BLIND_FEAT = 0x4000000,
    FW_HOLE_TO_PLANE_FEAT = 0x8000000,
    FW_HOLE_THRU_FEAT = 0x10000000,
    FW_HOLE_TO_FACE_FEAT = 0x20000000,
    FW_HOLE_MID_PLANE_FEAT = 0x40000000,
    FW_HOLE_MID_PLANE_CONSTR_FEAT = 0x80000000,
    // A group of copied features.
    FW_COMPOSITE_FEAT = 0x100000000,
    // Fillets and chamfers.
    FW_FILLET_FEAT = 0x200000000,
    // Sweeps: along the whole path, to a face or plane, from one termination to another.
    FW_SWEP_PATH_ONLY_FEAT = 0x400000000,
    FW_SWEP_TO_FACE_FEAT = 0x800000000,
    FW_SWEP_MID_PLANE_CONSTR_FEAT = 0x1000000000,
    // Combines of a part with another part's body.
    FW_BOOL_FEAT = 0x2000000000,
    // Shells.
    FW_SHELL_FEAT = 0x4000000000,
    // Face drafts.
    FW_FACE_TAPER_FEAT = 0x8000000000,
    // Splits: every split, and each kind alone.
    FW_SPLIT_FEAT = 0x10000000000,
    FW_SPLIT_FACES_FEAT = 0x20000000000,
    FW_SPLIT_BODY_FEAT = 0x40000000000,
    // Bends.
    FW_BEND_FEAT = 0x80000000000,
    // The surface cut.
    FW_SURF_CUT_FEAT = 0x100000000000,
    // Lofts.
    FW_LOFT_FEAT = 0x200000000000,
    // Cosmetic threads.
    FW_EXTERNAL_THREAD = 0x400000000000,
};
