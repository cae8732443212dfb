// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/PdfRender.h"

#include "platform/uno/UnoSupport.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/view/XRenderable.hpp>

#include <QByteArray>
#include <QFile>
#include <QUrl>

#include <vector>

using namespace css;
using UnoSupport::property;
using UnoSupport::toOU;

sal_Int32 PdfRender::pageCount(const uno::Reference<frame::XModel>& model, const uno::Any& what)
{
    // The model must offer rendering; UNO_QUERY_THROW raises when it does not, and the count is
    // asked with no render options.
    const uno::Reference<view::XRenderable> renderable(model, uno::UNO_QUERY_THROW);
    return renderable->getRendererCount(what, uno::Sequence<beans::PropertyValue>());
}

void PdfRender::render(const uno::Reference<frame::XModel>& model, const uno::Any& selection,
                       const QString& pageRange, const QString& job, bool archival)
{
    std::vector<beans::PropertyValue> filterData;
    // Archival adds the PDF version option; without it the export keeps its own default version.
    if (archival)
        filterData.push_back(property("SelectPdfVersion", uno::Any(sal_Int32(2))));
    // An empty Any means everything, so no Selection entry is passed at all.
    if (selection.hasValue())
        filterData.push_back(property("Selection", selection));
    // An empty range passes no PageRange, and every page is rendered.
    if (!pageRange.isEmpty())
        filterData.push_back(property("PageRange", uno::Any(toOU(pageRange))));
    // Overwrite lets a job file that is already there be replaced.
    std::vector<beans::PropertyValue> args = {
        property("FilterName", uno::Any(OUString("calc_pdf_Export"))),
        property("FilterData", uno::Any(UnoSupport::sequence(filterData))),
        property("Overwrite", uno::Any(true)),
    };
    uno::Reference<frame::XStorable> storable(model, uno::UNO_QUERY_THROW);
    // storeToURL takes a URL, so the local job path is turned into a fully encoded file URL first.
    storable->storeToURL(toOU(QUrl::fromLocalFile(job).toString(QUrl::FullyEncoded)),
                         UnoSupport::sequence(args));
}

void PdfRender::renderWholeWorkbook(const uno::Reference<frame::XModel>& model, const QString& job,
                                    bool archival)
{
    // The same steps as a print of the whole workbook: the count lays the pages out, and the
    // rendering uses that layout.
    pageCount(model, uno::Any(model));
    // No selection and no page range: everything, as the count above laid it out.
    render(model, uno::Any(), QString(), job, archival);
}

bool PdfRender::isArchival(const QString& path)
{
    QFile file(path);
    // A file that cannot be read counts as not archival.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The engine writes the identification as plain XMP (never compressed, so that any reader
    // finds it): <pdfaid:part>2</pdfaid:part> and <pdfaid:conformance>B</pdfaid:conformance>, or
    // the same as attributes of the description.
    const QByteArray pdf = file.readAll();
    // Takes the value after the first occurrence of name that is followed by '>' or by '=' and a
    // quote. For example, "pdfaid:part>2<" and "pdfaid:part='2'" both give "2". Other occurrences,
    // and ones with no letters or digits after them (such as a closing tag), are passed over.
    const auto valueOf = [&](const QByteArray& name) {
        QByteArray value;
        for (qsizetype at = pdf.indexOf(name); at >= 0 && value.isEmpty(); at = pdf.indexOf(name, at + 1)) {
            qsizetype i = at + name.size();
            // The bounds are checked before each byte is read, so a name at the very end of the
            // file gives nothing.
            if (i < pdf.size() && pdf[i] == '>')
                ++i;
            else if (i + 1 < pdf.size() && pdf[i] == '=' && (pdf[i + 1] == '"' || pdf[i + 1] == '\''))
                i += 2;
            else
                continue;
            // Leading spaces are skipped, so "> 2" still gives "2".
            while (i < pdf.size() && QChar::isSpace(uchar(pdf[i])))
                ++i;
            while (i < pdf.size() && QChar::isLetterOrNumber(uchar(pdf[i])))
                value += pdf[i++];
        }
        return value;
    };
    // Both values must match; conformance is compared in upper case, so "b" counts as "B".
    return valueOf("pdfaid:part") == "2" && valueOf("pdfaid:conformance").toUpper() == "B";
}
