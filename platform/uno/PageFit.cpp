// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/PageFit.h"

#include "platform/RunTimeError.h"
#include "platform/uno/UnoSupport.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>

#include <set>

using namespace css;
using UnoSupport::toQ;

namespace {

// A property that is missing or is not a 16-bit integer leaves -1, which never equals the values
// scale expects, so such a style counts as refusing.
sal_Int16 number(const uno::Reference<beans::XPropertySet>& style, const char* name)
{
    sal_Int16 value = -1;
    style->getPropertyValue(OUString::createFromAscii(name)) >>= value;
    return value;
}

void set(const uno::Reference<beans::XPropertySet>& style, const char* name, sal_Int16 value)
{
    style->setPropertyValue(OUString::createFromAscii(name), uno::Any(value));
}

// One page style scaled as fit asks; whether the style now says so.
bool scale(const uno::Reference<beans::XPropertySet>& style, PdfOutput::Fit fit)
{
    // The engine scales by the first of these that a style holds: pages wide and high, then a
    // number of pages in all, then a percentage. Setting one clears the others.
    if (fit == PdfOutput::Fit::PageWidth) {
        set(style, "ScaleToPagesX", 1);
        set(style, "ScaleToPagesY", 0); // as many pages down as the print needs
        // The values are read back because a style may keep what it was given without saying so;
        // only a read-back match counts as taken.
        return number(style, "ScaleToPagesX") == 1 && number(style, "ScaleToPagesY") == 0;
    }
    set(style, "ScaleToPagesX", 0);
    set(style, "ScaleToPagesY", 0);
    set(style, "ScaleToPages", 1);
    // All three are checked: a pages-wide value left set would take precedence over the one-page
    // total.
    return number(style, "ScaleToPages") == 1 && number(style, "ScaleToPagesX") == 0 &&
           number(style, "ScaleToPagesY") == 0;
}

} // namespace

void PageFit::apply(const uno::Reference<frame::XModel>& model, PdfOutput::Fit fit, const QString& fileName)
{
    // AsSetUp asks for the sheets' own page setup, so no style is touched.
    if (fit == PdfOutput::Fit::AsSetUp)
        return;
    const uno::Reference<container::XIndexAccess> sheets(
        uno::Reference<sheet::XSpreadsheetDocument>(model, uno::UNO_QUERY_THROW)->getSheets(),
        uno::UNO_QUERY_THROW);
    const uno::Reference<container::XNameAccess> pageStyles(
        uno::Reference<style::XStyleFamiliesSupplier>(model, uno::UNO_QUERY_THROW)
            ->getStyleFamilies()
            ->getByName("PageStyles"),
        uno::UNO_QUERY_THROW);
    // Sheets often share one page style; each style name is scaled and checked only once, and
    // later sheets with the same style are skipped.
    std::set<OUString> scaled;
    for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
        const uno::Reference<beans::XPropertySet> sheet(sheets->getByIndex(i), uno::UNO_QUERY_THROW);
        OUString name;
        sheet->getPropertyValue("PageStyle") >>= name;
        if (!scaled.insert(name).second)
            continue;
        bool taken = false;
        try {
            taken = scale(
                uno::Reference<beans::XPropertySet>(pageStyles->getByName(name), uno::UNO_QUERY_THROW), fit);
        } catch (const uno::RuntimeException&) {
            throw;
        } catch (const uno::Exception&) {
            // refused below
        }
        // A style that will not take the scaling stops the print, naming the workbook and the
        // style.
        if (!taken)
            throw RunTimeError::engineError(
                QStringLiteral("The print of '%1' cannot be scaled %2: its page style '%3' does not take it.")
                    .arg(fileName,
                         fit == PdfOutput::Fit::PageWidth ? QStringLiteral("to the page width")
                                                          : QStringLiteral("to one page"),
                         toQ(name)));
    }
}
