#pragma once
// Protocol through which the engine asks a module whether an object reached
// through a path of ids (the object first, then the block references leading
// to it) may be edited in place, and has it start and end that edit. The base
// offers nothing (eNotSupported).
#include "TsMeStatus.h"

#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxObject.h>

namespace TsMe {
// Answers of the in-place edit and open-to-edit protocols.
constexpr Status eCommandNotAllowed = static_cast<Status>(2);
constexpr Status eFileNotFound = static_cast<Status>(76);
constexpr Status eLockNotAvailable = static_cast<Status>(321);
constexpr Status eSingleDocument = static_cast<Status>(335);
constexpr Status eAlreadyEditing = static_cast<Status>(1016);
constexpr Status eNotConsistent = static_cast<Status>(1036);
constexpr Status eModelNotStable = static_cast<Status>(1037);
constexpr Status eReadOnly = static_cast<Status>(1044);
} // namespace TsMe

class TsMeXInPlaceEdit : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsMeXInPlaceEdit);

    TsMeXInPlaceEdit();
    ~TsMeXInPlaceEdit() override;

    // Interactive checks may ask the user; the path may then be replaced.
    virtual TsMe::Status isEditable(TsDbObjectIdArray& path, bool interactive);
    virtual TsMe::Status startEdit(TsDbObjectIdArray& path, bool flag);
    virtual TsMe::Status endEdit(const TsDbObjectIdArray& path, bool save);
};
