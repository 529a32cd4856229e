#pragma once
#include <tsdb/TsRxClass.h>

class TsDbObject;
class TsDbDatabase;

// Transient object reactor: notified of what happens to the objects it is attached to.
// Persistent reactors are database objects; they receive the same calls through their
// TsDbObject notification members.
class TsDbObjectReactor : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsDbObjectReactor);

    virtual void cancelled(const TsDbObject*) {}
    virtual void copied(const TsDbObject*, const TsDbObject* newObj) { (void)newObj; }
    virtual void erased(const TsDbObject*, bool erasing = true) { (void)erasing; }
    virtual void goodbye(const TsDbObject*) {}
    virtual void openedForModify(const TsDbObject*) {}
    virtual void modified(const TsDbObject*) {}
    virtual void subObjModified(const TsDbObject*, const TsDbObject* subObj) { (void)subObj; }
    virtual void modifyUndone(const TsDbObject*) {}
    virtual void modifiedXData(const TsDbObject*) {}
    virtual void unappended(const TsDbObject*) {}
    virtual void reappended(const TsDbObject*) {}
    virtual void objectClosed(const TsDbObject*) {}
};
