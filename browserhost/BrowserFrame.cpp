/*
 * Hands an address to the set taker; false when none.
 */
#include "browserhost/BrowserFrame.h"

namespace browserhost {

bool BrowserFrame::openAddress(const QString& address)
{
    return taker_ && taker_(address.toStdU16String());
}

} // namespace browserhost
