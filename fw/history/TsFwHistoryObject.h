#pragma once
// What a part's history stream saves inside the kernel's save stream of the
// part's body: the stream and its states. Objects refer to each other by their
// number in the saved block.
#include <gkr/entity.h>

#include <vector>

class TsFwHistoryObject {
public:
    enum Type { kStream = 1, kState = 2 };

    virtual ~TsFwHistoryObject() = default;
    // Writes the object's record; `objects` numbers the objects being saved. 1 = written.
    virtual int save(ENTITY_LIST& list, const std::vector<TsFwHistoryObject*>& objects) const = 0;
    // Turns the saved object numbers into pointers through the restored objects.
    virtual int fix_pointers(ENTITY* array[], const std::vector<TsFwHistoryObject*>& objects) = 0;
    virtual int type() const = 0;

protected:
    // The number of an object in the block, -1 for null or one not saved.
    static int numberOf(const TsFwHistoryObject* o, const std::vector<TsFwHistoryObject*>& objects);
    // The object of a saved number, null for -1 or a number outside the block.
    static TsFwHistoryObject* objectOf(int number, const std::vector<TsFwHistoryObject*>& objects);
};
