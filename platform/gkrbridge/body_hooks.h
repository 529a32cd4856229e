#pragma once
// Installs the host body entities' kernel operations (part of the host hooks).
void gkrbridge_install_body_hooks();
