#pragma once
// Conversion to a registered class for walks over many objects of few types.
// CLASS::cast takes the run-time class test and a dynamic_cast, several
// hundred instructions on a deep hierarchy; the answer and the pointer shift
// depend only on the object's dynamic type, so the walk takes them once per
// type and then compares type tags.
#include <tsdb/TsRxObject.h>

#include <cstddef>
#include <typeinfo>
#include <vector>

template <class CLASS>
class FwRxKind {
public:
    // What CLASS::cast(p) answers.
    CLASS* cast(const TsRxObject* p)
    {
        if (p == nullptr)
            return nullptr;
        const std::type_info* type = &typeid(*p);
        for (const Seen& s : seen_)
            if (s.type == type)
                return s.is ? reinterpret_cast<CLASS*>(const_cast<char*>(reinterpret_cast<const char*>(p)) + s.shift)
                            : nullptr;
        CLASS* c = CLASS::cast(p);
        // An object without a run-time class is tested each time.
        if (p->isA() != nullptr)
            seen_.push_back({type,
                             c != nullptr ? reinterpret_cast<const char*>(c) - reinterpret_cast<const char*>(p) : 0,
                             c != nullptr});
        return c;
    }

private:
    struct Seen {
        const std::type_info* type;
        std::ptrdiff_t shift;
        bool is;
    };
    std::vector<Seen> seen_;
};
