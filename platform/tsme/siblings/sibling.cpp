// A sibling module of the product family. The real modules are outside this
// system; this stand-in loads, names its number and reports itself available.
#ifndef TSME_SIBLING_ID
#error TSME_SIBLING_ID must be defined
#endif

extern "C" __attribute__((visibility("default"))) int tsmeSiblingId() { return TSME_SIBLING_ID; }
extern "C" __attribute__((visibility("default"))) int tsmeSiblingAvailable() { return 1; }
