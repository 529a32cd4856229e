#pragma once
// The host calls the message-file start-up step needs: finding a file on the
// support paths, printing on the command line and showing an alert. The module
// wires them to the host when it loads; until then the defaults below are used
// (find: not found; print: standard output; alert: standard error).

struct MessageFileHost {
    // Finds name on the host's support paths; writes the full path into result
    // (size bytes) and answers 5100, or any other code when not found.
    int (*findFile)(const char* name, char* result, int size) = nullptr;
    // Prints a text on the host's command line.
    void (*print)(const char* text) = nullptr;
    // Shows an alert box with the text.
    void (*alert)(const char* text) = nullptr;
};

// Replaces the host calls; a null member restores that call's default.
void setMessageFileHost(const MessageFileHost& host);
const MessageFileHost& messageFileHost();
