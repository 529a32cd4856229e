/*
 * Defines the class members and destructor of a data-free engine object.
 */
#include "app/FwTestObject.h"

FW_DEFINE_DATABASE(FwTestObject, TsMeObject, "FWTESTOBJECT")

FwTestObject::~FwTestObject() = default;
