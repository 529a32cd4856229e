#pragma once
#pragma GCC visibility push(default)
// Kernel options: named integer settings that change how some operations work. A
// caller pushes a value for the span of its work and pops it afterwards, so nested
// callers restore each other's values.
//
// Known options (anything else is not found):
// - "d3_checks" (default 0): the entity check also looks for faces that cross each
//   other or their own body, and for edges shorter than their tolerance.
// - "annotations" (default 0): the sweeps record their caps as annotations
//   (SWEEP_ANNO_END_CAPS on the result body) until api_clear_annotations; the
//   blend sheet records which edge or vertex made each of its faces.
// - "cover_check" (default 1): covering wires checks the whole sheet made; a
//   caller that has already refused crossing wires pushes 0, and the sheet is
//   then checked whole only where it leaves the wires' planes.
// - "lop_repair_self_int" (default 0), "lop_check_invert" (default 1),
//   "rbi_remove_inv_face" (default 0): settings of local operations such as the
//   shell; recorded only, the geometry engine has no switch for them.
class option_header {
public:
    option_header(const char* name, int default_value) : name_(name), default_(default_value) {}

    const char* name() const { return name_; }
    // The value in force: the last one pushed, else the default.
    int count() const;
    // False (and nothing pushed) when the stack is full.
    bool push(int value);
    // Back to the value before the last push; nothing when none is pushed.
    void pop();
    // Values pushed and not yet popped.
    int depth() const { return depth_; }

private:
    static constexpr int kMaxDepth = 32;
    const char* name_;
    int default_;
    int values_[kMaxDepth] = {};
    int depth_ = 0;
};

// The option of that name, or null when the kernel has none.
option_header* find_option(const char* name);
#pragma GCC visibility pop
