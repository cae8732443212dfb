// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The fixture workbooks the benches time, one per base name (the command-line peer names its
// outputs after the base name, so two alike would overwrite each other). Workbooks whose sheets
// are all empty are left out: the engine rightly prints nothing for them while the command line
// writes a blank page.
inline constexpr const char* kBenchWorkbooks[] = {
    "12561-1.xls",
    "56278.xlsx",
    "56644.xlsx",
    "57523.xlsx",
    "58896.xlsx",
    "any_sheets.xlsx",
    "AverageTaxRates.xlsx",
    "Book1.xlsx",
    "comment03.xlsx",
    "DateFormatTests.xlsx",
    "landscape01.xlsx",
    "page_breaks03.xlsx",
    "picture.xlsx",
    "pictures_in_cell_and_over_cell.xlsx",
    "pivots.xlsx",
    "ptgexp-truncated-operand.xls",
    "RepeatingRowsCols.xlsx",
    "simple-monthly-budget.xlsx",
    "SimpleWithPrintArea.xls",
    "strict_iso_paths.xlsx",
    "test.xltx",
    "testEXCEL_4.xls",
    "utf8_03_Café.xlsx",
    "workbookProtection-workbook_password-2013.xlsx",
    "xls_cross_sheet_chart.xls",
};
