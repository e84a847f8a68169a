#pragma once
// Helpers shared by the data-model tests.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "CorvaneInternalError.h"
#include "XException.h"
#include "XMeasurementClassRegistration.h"

namespace model_test {

// The stored classes are registered once (registering again is harmless).
inline void RegisterClasses() {
    static const bool ourDone = (RegisterMeasurementClasses(), true);
    (void)ourDone;
}

// The error number an action throws, 0 when it throws none.
// Collects the internal errors reported while it lives.
class InternalErrors {
public:
    struct Report {
        std::string expression, file;
        int line;
        bool operator==(const Report&) const = default;
    };
    InternalErrors()
        : itsWatch([this](const XInternalErrorReport& r) { itsReports.push_back({r.expression, r.file, r.line}); }) {}
    const std::vector<Report>& Get() const { return itsReports; }
    void Clear() { itsReports.clear(); }

private:
    std::vector<Report> itsReports;
    XInternalErrorWatch itsWatch;
};

inline void PrintTo(const InternalErrors::Report& r, std::ostream* os) {
    *os << '"' << r.expression << "\" (" << r.file << ", " << r.line << ')';
}

}  // namespace model_test
