/*
 * Returns the build date from a macro fixed at compile time.
 */
#include "app/build_info.h"

#include "build_info_date.h"

namespace BuildInfo {
QString buildDate()
{
    return QStringLiteral(LUNCHROOM_BUILD_DATE);
}
}  // namespace BuildInfo
