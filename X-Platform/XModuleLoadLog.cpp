#include "XModuleLoadLog.h"

namespace {
// Made on first use, so statics of any file may record in any order.
std::vector<std::string>& Log() {
    static std::vector<std::string> ourLog;
    return ourLog;
}
}  // namespace

void XModuleLoadLog::Record(const std::string& name) { Log().push_back(name); }
std::vector<std::string> XModuleLoadLog::Get() { return Log(); }
