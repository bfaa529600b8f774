#pragma once
// Loding: the loading screen through which every arena switch and every way back to the menu passes.
#include <string>

class Loding {
public:
    static std::string SC;   // target scene name; written by the caller before it loads "Loding"
};
