/*
 * Turns an error number into text. The host's own numbers come from a fixed switch, other numbers
 * from the string table the modules fill, and a number neither knows becomes "error N". The
 * constructor stores the full text in itsWhat, so what() hands out a pointer that stays valid as
 * long as the exception.
 */
#include "XException.h"

#include <fmt/format.h>

#include "XStringTable.h"

namespace {
const char* HostText(SInt32 number) {
    switch (number) {
    case kErrUserCancelled: return "the user cancelled the operation";
    case kErrWrongClass: return "the stream holds another class than expected";
    case kErrVersionTooNew: return "the stream was written by a newer version than this one reads";
    case kErrStreamCorrupt: return "the stored data is damaged or truncated";
    case kErrFile: return "the file could not be read or written";
    case kErrBadArgument: return "an argument is not valid";
    case kErrInterrupted: return "the operation was interrupted";
    case kErrTooLarge: return "a number is too large for its stored form";
    case kErrViewFollow: return "the view could not be followed";
    case kErrWrongSampleClass: return "the sample is not of the expected class";
    case kErrNoSuchSample: return "there is no such sample";
    case kErrDatabase: return "the sample library could not be read or written";
    case kErrImageFile: return "the image file could not be read";
    default: return nullptr;
    }
}
}  // namespace

XException::XException(SInt32 number) : XException(number, kEmptyString) {}

// itsWhat is built from itsNumber and itsDetail, so it must stay declared after them: members are
// initialized in declaration order, not in the order written here.
XException::XException(SInt32 number, const XString& detail)
    : itsNumber(number), itsDetail(detail), itsWhat(GetText()) {}

XString XException::GetErrorText(SInt32 number) {
    // A host number wins over any string-table entry with the same number.
    if (const char* text = HostText(number)) return XString(text);
    if (auto text = XStringTable::Get().Find(static_cast<UInt32>(number))) return *text;
    return XString(fmt::format("error {}", number));
}

XString XException::GetText() const {
    XString text = GetErrorText(itsNumber);
    // Example: 1030 with detail "a.dat" gives "the file could not be read or written: a.dat".
    if (!itsDetail.empty()) text += ": " + itsDetail;
    return text;
}
