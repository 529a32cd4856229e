#include <gkr/entity_list.h>

int ENTITY_LIST::add(ENTITY* e) {
    if (!e) return -1;
    auto it = index_.find(e);
    if (it != index_.end()) return it->second;
    int i = (int)items_.size();
    items_.push_back(e);
    index_.emplace(e, i);
    ++live_;
    return i;
}
void ENTITY_LIST::add(const ENTITY_LIST& other) {
    for (ENTITY* e : other.items_)
        if (e) add(e);
}
int ENTITY_LIST::lookup(const ENTITY* e) const {
    auto it = index_.find(e);
    return it == index_.end() ? -1 : it->second;
}
int ENTITY_LIST::remove(const ENTITY* e) {
    auto it = index_.find(e);
    if (it == index_.end()) return -1;
    int i = it->second;
    items_[i] = nullptr;
    index_.erase(it);
    --live_;
    return i;
}
void ENTITY_LIST::clear() {
    items_.clear();
    index_.clear();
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
