#pragma once
// The entry of a run-time extension module. A module exports
//
//     extern "C" int tsrxEntryPoint(unsigned msg, void* appId);
//
// under that undecorated name; the host finds it with dlsym after dlopen and calls it
// with the messages below and the host's opaque application id. It returns 0.
namespace TsRx {

enum AppMsgCode : unsigned {
    kLoadModule = 1,        // the module was loaded: set itself up
    kUnloadModule = 2,      // the module is about to be unloaded: release everything
    kDrawingLoaded = 3,     // a drawing was opened or created (sent for each drawing)
    kDrawingUnloaded = 4,   // a drawing is about to be closed
    kScriptFunction = 5,    // one of the module's script functions is called: the
                            // function code is tsedGetFunCode(), arguments tsedGetArgs()
};

} // namespace TsRx

typedef int (*TsRxEntryPointFn)(unsigned msg, void* appId);

#define TSRX_ENTRY_POINT_NAME "tsrxEntryPoint"

// A module may also export
//
//     extern "C" int tsrxGetApiVersion();
//
// answering the host interface version it was built for (TSRX_API_VERSION of this
// header). The host refuses a module that answers another version; a module without
// the export is loaded as it is.
#define TSRX_API_VERSION 16
#define TSRX_API_VERSION_NAME "tsrxGetApiVersion"
typedef int (*TsRxApiVersionFn)();
