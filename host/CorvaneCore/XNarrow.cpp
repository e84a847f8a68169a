/*
 * Builds the message for a value XNarrow refused, such as "row ID 70000 does not fit in an
 * unsigned 16-bit".
 */
#include "XNarrow.h"

#include <fmt/format.h>

#include "XException.h"

void XThrowTooLarge(const char* what, const std::string& value, int bits, bool isSigned) {
    throw XException(kErrTooLarge, XString(fmt::format("{} {} does not fit in {} {}-bit", what, value,
                                                       isSigned ? "a signed" : "an unsigned", bits)));
}
