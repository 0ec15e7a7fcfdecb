// The PC tools' Qt widgets and the device's text: the device keeps Windows-1252, Qt keeps Unicode.
#pragma once

#include <QString>
#include <string>

#include "platform/text.h"

inline QString ToQ(const std::string& cp1252) {
    return QString::fromStdString(plat::Cp1252ToUtf8(cp1252));
}

// Characters Windows-1252 lacks become '?'.
inline std::string FromQ(const QString& text) {
    return plat::Utf8ToCp1252(text.toStdString());
}
