#pragma once
// The options of a sweep along a path (an edge or wire, not a straight vector): the
// options of every sweep and those only a path sweep reads. Recorded here; the
// sweep along a path honours them.
#include <gkr/law.h>
#include <gkr/sweep.h>
#pragma GCC visibility push(default)

class path_sweep_options : public sweep_options {
public:
    path_sweep_options() = default;
    path_sweep_options(const path_sweep_options& o);
    path_sweep_options& operator=(const path_sweep_options& o);
    ~path_sweep_options() override;

    // The direction the profile keeps across the path at each parameter (a vector
    // law); the options take their own reference, null clears it.
    void set_rail_law(const law* rail);
    const law* get_rail_law() const { return rail_; }
    // Whether the swept body is cut off square at the path's end.
    void set_cut_end_off(logical cut) { cut_end_off_ = cut; }
    logical get_cut_end_off() const { return cut_end_off_; }
    // How the profile turns at a corner of the path (0 none, 1 mitred, 2 rounded).
    void set_miter(int kind) { miter_ = kind; }
    int get_miter() const { return miter_; }
    // A rigid sweep translates the profile without turning it with the path.
    void set_rigid(logical rigid) { rigid_ = rigid; }
    logical get_rigid() const { return rigid_; }

private:
    const law* rail_ = nullptr;
    logical cut_end_off_ = 1;
    int miter_ = 1;
    logical rigid_ = 0;
};

// Sweeps a profile along a path into a new body; profile is as the straight sweep
// takes it (a planar face, a sheet body, or with solid off a body of wires) and is
// left as it was. path is an EDGE, a WIRE or a body of wires. options may be a
// path_sweep_options; null: the normal method, no draft. A failure makes nothing.
outcome api_sweep_with_options(ENTITY* profile, ENTITY* path, const sweep_options* options, BODY*& new_body);

#pragma GCC visibility pop
