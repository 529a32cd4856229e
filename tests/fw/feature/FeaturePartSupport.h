#pragma once
// Features gathered in a part of the test database, with a kernel body for the
// part when the test gives one.
#include "FeatureTestSupport.h"

#include <initializer_list>

class FeaturePartTest : public FeatureDbTest {
protected:
    // A part in model space whose feature list holds the features in this order;
    // the part takes the body when one is given.
    TsDbObjectId makePart(std::initializer_list<DbRef__TsFwFeature> members, BODY* body = nullptr);
};
