/*
 * Keeps two lists in step, so that an index found among the old references picks the new one; for
 * a repeated old reference the first pair wins.
 */
#include "SketchResolverDb.h"

DbRef<TsMeObject> SketchResolverDb::lookup(const DbRef<TsMeObject>& oldRef) const
{
    for (int i = 0; i < mOld.length(); ++i)
        if (mOld[i] == oldRef)
            return i < mNew.length() ? DbRef<TsMeObject>(mNew[i].id()) : DbRef<TsMeObject>();
    return DbRef<TsMeObject>();
}

void SketchResolverDb::addPair(const DbRef<TsMeObject>& newRef, const DbRef<TsMeObject>& oldRef)
{
    mNew.append(newRef.id());
    mOld.append(oldRef.id());
}
