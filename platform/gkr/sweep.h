#pragma once
// Sweeping faces of sheet and solid bodies in place, with options, and the end-cap
// annotations a sweep leaves when the option "annotations" is on.
#include <gkr/annotation.h>
#include <gkr/outcome.h>
#include <gkr/topology.h>
#pragma GCC visibility push(default)

class sweep_options {
public:
    // Polymorphic so that a sweep along a path can tell its own options apart.
    virtual ~sweep_options() = default;
    // Taper of the lateral faces in radians, positive inward (|angle| < pi/2).
    void set_draft_angle(double radians) { draft_ = radians; }
    double get_draft_angle() const { return draft_; }
    // How drafted corners are closed and how far a failed taper is repaired. The
    // stand-in closes corners one way and repairs nothing; both are recorded only.
    void set_gap_type(int t) { gap_ = t; }
    int get_gap_type() const { return gap_; }
    void set_draft_repair_level(int l) { repair_ = l; }
    int get_draft_repair_level() const { return repair_; }
    // A solid sweep of faces (on by default). Off, a body of wires sweeps into an
    // open sheet without draft (a face asked so fails with GKR_NOT_SUPPORTED).
    // Two-sided sheets are not offered: asking for them fails with GKR_NOT_SUPPORTED.
    void set_solid(logical s) { solid_ = s; }
    logical get_solid() const { return solid_; }
    void set_two_sided(logical s) { two_sided_ = s; }
    logical get_two_sided() const { return two_sided_; }

private:
    double draft_ = 0;
    int gap_ = 2;
    int repair_ = 0;
    logical solid_ = 1;
    logical two_sided_ = 0;
};

// Sweeps a planar face (holes allowed) along path, in place:
// - a face of a sheet body: the sheet becomes the swept solid;
// - a face of a solid body: the face is swept away from it and the swept solid is
//   united with the body (the way a solid is extended the other way);
// - a sheet body: each of its regions is swept; of a two-sided sheet (each region
//   covered by two faces facing either way) only the faces facing along path.
// - with solid off, a body of wires: the body becomes the open sheet of one face per
//   edge that the wires sweep;
// new_body is the changed body. With the option "annotations" on, each swept region
// leaves a SWEEP_ANNO_END_CAPS on its end cap (its start face null when the start cap
// went into a solid). Options null: no draft. A failure changes nothing.
outcome api_sweep_with_options(ENTITY* profile, const vector& path, const sweep_options* options, BODY*& new_body);

#pragma GCC visibility pop
