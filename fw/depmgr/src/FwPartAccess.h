#pragma once
// Reading a part from the update engine: the part may already be open (the
// caller holds it for write), or it is opened for read for the call.
#include "part/TsFwPart.h"

#include <tsme/TsMeDGraph.h>

namespace FwPartAccess {
template <class Fn>
bool read(const TsDbObjectId& id, Fn&& fn)
{
    const TsFwPart* peeked = TsFwPart::cast(tsmePeekObject(id));
    if (peeked == nullptr)
        return false;
    if (peeked->isReadEnabled()) {
        fn(*peeked);
        return true;
    }
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk)
        return false;
    fn(*TsFwPart::cast(obj));
    obj->close();
    return true;
}
} // namespace FwPartAccess
