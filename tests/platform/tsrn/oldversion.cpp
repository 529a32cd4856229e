// A module built for another host interface version.
extern "C" int tsrxGetApiVersion() { return 15; }
extern "C" int tsrxEntryPoint(unsigned, void*) { return 0; }
