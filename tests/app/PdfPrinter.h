// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "printer/PrinterList.h"

// The PDF printer as its installation lists it, in the test's private environment.
inline void installPdfPrinter()
{
    PrinterList().add({QStringLiteral("Kestrane PDF Writer"), QStringLiteral("CPW2:")});
}
