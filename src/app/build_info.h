#pragma once

#include <QString>

namespace BuildInfo {
// The date the program was built, as yyyy-mm-dd.
QString buildDate();
}  // namespace BuildInfo
