#pragma once
#include <cstddef>
#include <vector>
#pragma GCC visibility push(default)

class ENTITY;

// Ordered list without duplicates; add returns the index of the entity.
// Removed entries leave a hole (iteration skips it) so that indices stay stable.
class ENTITY_LIST {
public:
    int add(ENTITY* e);        // index of e (the existing one when already present); -1 for null
    int lookup(const ENTITY* e) const;  // index or -1
    int remove(const ENTITY* e);        // index it had or -1
    void clear();
    int count() const { return (int)items_.size(); }  // including removed holes
    int iteration_count() const { return live_; }
    ENTITY* operator[](int i) const;  // null for a hole or out of range
    ENTITY* first();
    ENTITY* next();
    void init() { cursor_ = 0; }
    void add(const ENTITY_LIST& other);

private:
    // Open addressing over one block: a list of a body's entities costs a few
    // allocations, not one per entity. A removed entity keeps its slot with
    // index -1, so probing stays valid and adding it again reuses the slot.
    struct Slot {
        const ENTITY* key = nullptr;
        int index = -1;
    };
    Slot* find_slot(const ENTITY* e);
    const Slot* find_slot(const ENTITY* e) const;
    void grow();
    std::vector<ENTITY*> items_;
    std::vector<Slot> slots_;  // empty, or a power of two at most half full
    int live_ = 0;
    int cursor_ = 0;
};
#pragma GCC visibility pop
