/*
 * Stores both values once; the class offers no setters for them.
 */
#include "TsFwUpdateFailureInfo.h"

TsFwUpdateFailureInfo::TsFwUpdateFailureInfo(const DbRef__TsFwDepNode& node, Fw::Status status)
    : mNode(node), mStatus(status)
{
}
