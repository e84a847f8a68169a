#pragma once
// A user-visible failure, carrying an error number whose text the host knows
// (its own numbers) or finds in the string resources of a module.
#include <exception>
#include <string>

#include "XString.h"

class XException : public std::exception {
public:
    explicit XException(SInt32 number);
    // A failure with a detail added to the number's text (a path, a value).
    XException(SInt32 number, const XString& detail);

    SInt32 GetErrorNumber() const { return itsNumber; }
    const XString& GetDetail() const { return itsDetail; }
    // The number's text, followed by ": detail" when a detail was given.
    XString GetText() const;
    const char* what() const noexcept override { return itsWhat.c_str(); }

    // The text of a number without detail ("error N" when unknown).
    static XString GetErrorText(SInt32 number);

private:
    SInt32 itsNumber;
    XString itsDetail;
    std::string itsWhat;
};

// Host error numbers.
inline constexpr SInt32 kErrUserCancelled = 1001;
inline constexpr SInt32 kErrWrongClass = 1005;
inline constexpr SInt32 kErrVersionTooNew = 1015;
inline constexpr SInt32 kErrStreamCorrupt = 1020;
inline constexpr SInt32 kErrFile = 1030;
inline constexpr SInt32 kErrBadArgument = 1040;
inline constexpr SInt32 kErrInterrupted = 1050;
inline constexpr SInt32 kErrTooLarge = 1060;
inline constexpr SInt32 kErrViewFollow = 2204;
inline constexpr SInt32 kErrWrongSampleClass = 2210;
inline constexpr SInt32 kErrNoSuchSample = 2211;
inline constexpr SInt32 kErrDatabase = 2220;
inline constexpr SInt32 kErrImageFile = 3001;
