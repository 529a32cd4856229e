/*
 * Stores the description of a dimension as given, unchecked, and takes over the references by
 * moving them.
 */
#include "TsKdClientDimDef.h"

TsKdClientDimDef::TsKdClientDimDef(const TsDbObjectId& dimension, int type, int angleType,
                                   std::array<std::unique_ptr<TsRfGeom>, 4> references, int flag1, int flag2)
    : mDimension(dimension), mType(type), mAngleType(angleType), mRefs(std::move(references)), mFlag1(flag1),
      mFlag2(flag2)
{}
