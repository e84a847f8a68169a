#pragma once
// A class version word: class number in the low 16 bits, version in the high 16.
#include "XTypes.h"

class XVersion {
public:
    constexpr XVersion() = default;
    constexpr XVersion(UInt16 classNumber, UInt16 version)
        : itsWord(static_cast<UInt32>(classNumber) | (static_cast<UInt32>(version) << 16)) {}
    static constexpr XVersion FromWord(UInt32 word) {
        XVersion v;
        v.itsWord = word;
        return v;
    }

    constexpr UInt32 GetWord() const { return itsWord; }
    constexpr UInt16 GetClass() const { return static_cast<UInt16>(itsWord & 0xFFFF); }
    constexpr UInt16 GetVersion() const { return static_cast<UInt16>(itsWord >> 16); }

    // Same class, or a class registered as derived from `other`'s class.
    bool IsA(XVersion other) const;

    constexpr bool operator==(const XVersion&) const = default;

private:
    UInt32 itsWord = 0;
};
