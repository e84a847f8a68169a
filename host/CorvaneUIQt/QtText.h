#pragma once
// Conversions between the host's 8-bit text and Qt's strings.
#include <QString>

#include "XString.h"

inline QString ToQString(const XString& text) { return QString::fromStdString(text.ToUTF8()); }
inline XString FromQString(const QString& text) { return XString::FromUTF8(text.toStdString()); }
// Drops the "&" mnemonic marks.
inline QString WithoutMnemonic(const XString& text) {
    QString result = ToQString(text);
    result.remove(QLatin1Char('&'));
    return result;
}
