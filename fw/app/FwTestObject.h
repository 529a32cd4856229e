#pragma once
// An engine object with no data of its own, registered so that drawings that
// hold such objects can be read.
#include "app/FwRxClass.h"

#include <tsme/TsMeObject.h>

class FwTestObject : public TsMeObject {
public:
    FW_DECLARE_DATABASE_MEMBERS(FwTestObject);

    FwTestObject() = default;
    ~FwTestObject() override;
};
