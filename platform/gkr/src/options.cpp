/*
 * Keeps each option as a fixed-depth stack of integers over a default, so a push overrides the
 * value until its pop, and callers who look up the same name share one stack.
 */
#include <gkr/options.h>

#include <cstring>

int option_header::count() const { return depth_ > 0 ? values_[depth_ - 1] : default_; }

bool option_header::push(int value)
{
    // A full stack refuses the value, and the caller must then skip the matching pop, which would
    // take off an earlier push.
    if (depth_ == kMaxDepth)
        return false;
    values_[depth_++] = value;
    return true;
}

void option_header::pop()
{
    if (depth_ > 0)
        --depth_;
}

option_header* find_option(const char* name)
{
    static option_header d3_checks("d3_checks", 0);
    static option_header annotations("annotations", 0);
    static option_header cover_check("cover_check", 1);
    // Local-operation settings: kept and answered, the engine has no switch for them.
    static option_header lop_repair_self_int("lop_repair_self_int", 0);
    static option_header lop_check_invert("lop_check_invert", 1);
    static option_header rbi_remove_inv_face("rbi_remove_inv_face", 0);
    static option_header* const known[] = {&d3_checks,           &annotations,      &cover_check,
                                           &lop_repair_self_int, &lop_check_invert, &rbi_remove_inv_face};
    if (name == nullptr)
        return nullptr;
    for (option_header* o : known)
        if (std::strcmp(o->name(), name) == 0)
            return o;
    return nullptr;
}
