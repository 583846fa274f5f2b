#pragma once
// The five colour schemes of the "Change color" button.
#include <QtGlobal>

namespace qv {

// Colour of cart n (1..24) in scheme 1..3; scheme 0 and 4 are the designed and the
// configured colour, which the caller supplies.
qint32 schemeColour(int scheme, int n, qint32 designed, qint32 configured);

} // namespace qv
