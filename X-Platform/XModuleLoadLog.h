#pragma once
// The names of the library's static objects in the order they came into
// being when the library was loaded, so the order can be checked.
#include <string>
#include <vector>

class XModuleLoadLog {
public:
    static void Record(const std::string& name);
    static std::vector<std::string> Get();

    // Records its name when constructed: placed right after the static object it stands for.
    struct Mark {
        explicit Mark(const char* name) { Record(name); }
    };
};
