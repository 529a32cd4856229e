// A shared library without the module entry.
extern "C" int notTheEntry() { return 0; }
