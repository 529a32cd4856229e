/*
 * Keeps entities in insertion order, with a hash table from pointer to index beside the array.
 * Removal leaves a null in the array and a keyed slot with index -1, so other indices stay valid
 * and probe chains stay unbroken. operator[] can therefore return null inside the range, while
 * first() and next() skip the gaps. Those two share one cursor per list, so nested walks of the
 * same list disturb each other.
 */
#include <gkr/entity_list.h>

#include <cstdint>

namespace {
std::size_t slot_of(const ENTITY* e, std::size_t mask) {
    // Drops the low address bits that alignment tends to leave equal, then takes the upper half of
    // the product, where the bits are better mixed. The mask needs a power-of-two table, which
    // grow() keeps by going 32, 64, 128.
    auto h = reinterpret_cast<std::uintptr_t>(e) >> 4;
    return static_cast<std::size_t>(h * 0x9E3779B97F4A7C15ull >> 32) & mask;
}
}  // namespace

const ENTITY_LIST::Slot* ENTITY_LIST::find_slot(const ENTITY* e) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slot_of(e, mask);; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.key == e || !s.key) return &s;
    }
}
ENTITY_LIST::Slot* ENTITY_LIST::find_slot(const ENTITY* e) {
    return const_cast<Slot*>(static_cast<const ENTITY_LIST*>(this)->find_slot(e));
}
void ENTITY_LIST::grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.resize(old.empty() ? 32 : old.size() * 2);
    for (const Slot& s : old)
        if (s.key) *find_slot(s.key) = s;
}

int ENTITY_LIST::add(ENTITY* e) {
    if (!e) return -1;
    // Keys (live or removed) stay at most half the slots, so probing always ends.
    if (2 * (items_.size() + 1) > slots_.size()) grow();
    Slot* s = find_slot(e);
    // A removed key has index -1 and falls through, so adding it again gives it a new index at the
    // end.
    if (s->key && s->index >= 0) return s->index;
    s->key = e;
    s->index = (int)items_.size();
    items_.push_back(e);
    ++live_;
    return s->index;
}
void ENTITY_LIST::add(const ENTITY_LIST& other) {
    for (ENTITY* e : other.items_)
        if (e) add(e);
}
int ENTITY_LIST::lookup(const ENTITY* e) const {
    const Slot* s = find_slot(e);
    return s && s->key ? s->index : -1;
}
int ENTITY_LIST::remove(const ENTITY* e) {
    Slot* s = find_slot(e);
    if (!s || !s->key || s->index < 0) return -1;
    int i = s->index;
    items_[i] = nullptr;
    s->index = -1;
    --live_;
    return i;
}
void ENTITY_LIST::clear() {
    items_.clear();
    slots_.clear();
    live_ = 0;
    cursor_ = 0;
}
ENTITY* ENTITY_LIST::operator[](int i) const { return i >= 0 && i < (int)items_.size() ? items_[i] : nullptr; }
ENTITY* ENTITY_LIST::first() {
    cursor_ = 0;
    return next();
}
ENTITY* ENTITY_LIST::next() {
    while (cursor_ < (int)items_.size()) {
        ENTITY* e = items_[cursor_++];
        if (e) return e;
    }
    return nullptr;
}
