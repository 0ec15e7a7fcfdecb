// Device text for Qt: the device keeps Windows-1252, Qt keeps Unicode.
#pragma once

#include <QString>
#include <string>

#include "platform/text.h"

namespace plat {

inline QString ToQString(const std::string& cp1252) {
    return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

}  // namespace plat
