/*
 * Keeps one set of host calls for the process in a function-local static, built with the fallbacks
 * on first use, so callers need no set-up first.
 */
#include "MessageFileHost.h"

#include <cstdio>

namespace {

int notFound(const char*, char* result, int size)
{
    if (result && size > 0)
        result[0] = '\0';
    return -5001;
}

void toStdout(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void toStderr(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
}

MessageFileHost& current()
{
    static MessageFileHost host{notFound, toStdout, toStderr};
    return host;
}

}  // namespace

void setMessageFileHost(const MessageFileHost& host)
{
    MessageFileHost& h = current();
    // Null members are replaced here, so callers can use the pointers unchecked.
    h.findFile = host.findFile ? host.findFile : notFound;
    h.print = host.print ? host.print : toStdout;
    h.alert = host.alert ? host.alert : toStderr;
}

const MessageFileHost& messageFileHost() { return current(); }
