#pragma once

class TsEdUIContext;

// Process-wide state of the command-input toolkit.
class QITService {
public:
    // UI context handed with every command a module adds to the host's command
    // stack. The toolkit has no context menus here, so it is null.
    static TsEdUIContext* mUiContext;
};
