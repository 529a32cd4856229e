// A small run-time extension module for the host's tests. It defines script functions
// on every drawing load, a command group, queues an expression, and logs every message
// it gets, in order, into a string the tests read through testModuleLog().
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnScript.h>
#include <tsrn/TsRxEntry.h>
#include <tsrn/TsUtil.h>

#include <string>

namespace {
std::string gLog;

// The greeting does not end its line, as many messages of modules do not: the host's
// next prompt starts a line of its own.
void greet()
{
    char name[133];
    if (tsedGetString(1, "Name: ", name) == TSRT_NORM)
        tsutPrintf("Hello, %s", name);
}

// Code 1: sum of integer arguments; code 2: the string "pong"; other codes fail.
int scriptFunction()
{
    const int code = tsedGetFunCode();
    gLog += "5:" + std::to_string(code) + " ";
    if (code == 1) {
        resbuf* args = tsedGetArgs();
        int sum = 0;
        for (resbuf* a = args; a; a = a->rbnext)
            if (a->restype == TSRT_SHORT)
                sum += a->resval.rint;
        tsutRelRb(args);
        return tsedRetInt(sum);
    }
    if (code == 2)
        return tsedRetStr("pong");
    return TSRT_ERROR;
}
} // namespace

extern "C" const char* testModuleLog() { return gLog.c_str(); }

extern "C" int tsrxGetApiVersion() { return TSRX_API_VERSION; }

extern "C" int tsrxEntryPoint(unsigned msg, void* appId)
{
    switch (msg) {
    case TsRx::kLoadModule:
        gLog += "1 ";
        tsedRegCmds()->addCommand("TESTMOD", "TMGREET", "TMGREET", 0, greet);
        break;
    case TsRx::kUnloadModule:
        gLog += "2 ";
        tsedRegCmds()->removeGroup("TESTMOD");
        break;
    case TsRx::kDrawingLoaded:
        gLog += "3 ";
        tsedDefun("tm_sum", 1);
        tsedDefun("tm_ping", 2);
        tsedDefun("tm_bad", 3);
        tds_queueexpr("(tm_ping)");
        break;
    case TsRx::kDrawingUnloaded:
        gLog += "4 ";
        tsedUndef("tm_sum", 1);
        tsedUndef("tm_ping", 2);
        tsedUndef("tm_bad", 3);
        break;
    case TsRx::kScriptFunction:
        return scriptFunction() == TSRT_ERROR ? TSRT_ERROR : 0;
    default:
        gLog += "?" + std::to_string(msg) + " ";
        break;
    }
    return 0;
}
