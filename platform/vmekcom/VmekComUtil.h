#pragma once

class VmekComUtil {
public:
    // Help file of the product's commands and script functions.
    static const char* helpFile();
};
