// Build monitors of the module: each hands the engine library the revision
// text and GUID of a group of the module's sources.
#include <tsme/BuildMonitor.h>

namespace {

using Norvane::Klvx::BuildMonitor;
using Norvane::Klvx::make_guid;

const BuildMonitor kCoreMonitor("$Revision: 6 $",
                                make_guid(0x6b1f3c20, 0x4e7a, 0x11d3, 0x9a, 0x41, 0x00, 0x10, 0x4b, 0x2c, 0x71, 0x06), true);
const BuildMonitor kPartMonitor("$Revision: 3 $",
                                make_guid(0x6b1f3c21, 0x4e7a, 0x11d3, 0x9a, 0x41, 0x00, 0x10, 0x4b, 0x2c, 0x71, 0x03), true);
// These three always come together.
const BuildMonitor kFeatureMonitor5("$Revision: 5 $",
                                    make_guid(0x6b1f3c22, 0x4e7a, 0x11d3, 0x9a, 0x41, 0x00, 0x10, 0x4b, 0x2c, 0x71, 0x05), true);
const BuildMonitor kFeatureMonitor12("$Revision: 12 $",
                                     make_guid(0x6b1f3c23, 0x4e7a, 0x11d3, 0x9a, 0x41, 0x00, 0x10, 0x4b, 0x2c, 0x71, 0x0c), true);
const BuildMonitor kFeatureMonitor14("$Revision: 14 $",
                                     make_guid(0x6b1f3c24, 0x4e7a, 0x11d3, 0x9a, 0x41, 0x00, 0x10, 0x4b, 0x2c, 0x71, 0x0e), true);
const BuildMonitor kSketchMonitor("$Revision: 2 $",
                                  make_guid(0x6b1f3c25, 0x4e7a, 0x11d3, 0x9a, 0x41, 0x00, 0x10, 0x4b, 0x2c, 0x71, 0x02), true);

} // namespace
