#pragma once

// Process-wide state of the command-input toolkit.
class QITService {
public:
    // UI context handed with every command a module adds to the host's command
    // stack; the toolkit's own, opaque to the modules.
    static void* mUiContext;
};
