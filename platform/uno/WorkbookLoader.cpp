// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/uno/WorkbookLoader.h"

#include "platform/HostPath.h"
#include "platform/RunTimeError.h"
#include "platform/WorkbookFormat.h"
#include "platform/uno/EngineProcess.h"
#include "platform/uno/LoadInteraction.h"
#include "platform/uno/PageFit.h"
#include "platform/uno/UnoSupport.h"
#include "platform/uno/WorkbookEncryption.h"

#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XLoadable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <rtl/ref.hxx>

#include <QFile>
#include <QUrl>

#include <optional>
#include <vector>

using namespace css;
using UnoSupport::property;
using UnoSupport::toOU;
using UnoSupport::toQ;

namespace {

const QString kCsvFilter = QStringLiteral("Text - txt - csv (StarCalc)");
// Without its options the engine would ask for them, which the interaction handler refuses.
const QString kHtmlFilter = QStringLiteral("HTML (StarCalc)");

// The file's own bytes, for telling its format.
WorkbookFormat::Kind kindOf(const QFileInfo& info)
{
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return WorkbookFormat::Kind::None;
    return WorkbookFormat::sniff(file.size(), [&file](qint64 offset, qint64 length) {
        if (offset < 0 || !file.seek(offset))
            return QByteArray();
        return file.read(length);
    });
}

// The import filter for a file, chosen by what its bytes hold: a workbook named for another
// format opens all the same, and an explicit filter keeps the engine from quietly reading a
// damaged or foreign file as text. The name only picks a template's filter, and lets plain
// text be read as comma-separated values. Empty when the file is no workbook.
QString importFilterFor(const QFileInfo& info)
{
    using WorkbookFormat::Kind;
    const QString suffix = info.suffix().toLower();
    switch (kindOf(info)) {
    case Kind::BinaryExcel:
        return suffix == u"xlt" ? QStringLiteral("MS Excel 97 Vorlage/Template")
                                : QStringLiteral("MS Excel 97");
    case Kind::EncryptedPackage:
    case Kind::OfficeOpenXml:
        return QStringLiteral("Calc MS Excel 2007 XML");
    case Kind::OfficeOpenXmlBinary:
        return QStringLiteral("Calc MS Excel 2007 Binary");
    case Kind::OpenDocument:
        return QStringLiteral("calc8");
    case Kind::OpenDocumentTemplate:
        return QStringLiteral("calc8_template");
    case Kind::FlatOpenDocument:
        return QStringLiteral("OpenDocument Spreadsheet Flat XML");
    case Kind::Html:
        return kHtmlFilter;
    case Kind::Xml2003:
        return QStringLiteral("MS Excel 2003 XML");
    case Kind::Text:
        return suffix == u"csv" ? kCsvFilter : QString();
    case Kind::None:
        break;
    }
    return {};
}

// Filters that read any file at all; a workbook that ends up in one of them was not read as a
// workbook.
bool isFallbackFilter(const QString& filter)
{
    return filter.contains(QStringLiteral("Text"), Qt::CaseInsensitive) ||
           filter.contains(QStringLiteral("HTML")) || filter == QStringLiteral("SYLK") ||
           filter == QStringLiteral("DIF") || filter == QStringLiteral("dBase");
}

RunTimeError damaged(const QString& name)
{
    return RunTimeError::engineError(
        QStringLiteral("The file '%1' is damaged or is not a workbook.").arg(name));
}

RunTimeError cannotDecrypt(const QString& name, WorkbookEncryption::Method method)
{
    return RunTimeError::engineError(
        QStringLiteral("The file '%1' is encrypted in a way that cannot be opened here (%2).")
            .arg(name, WorkbookEncryption::nameOf(method)));
}

// What a file that the engine did not read as a workbook is: an encrypted file that the
// engine did not decrypt is intact, and saying "damaged" would send its owner looking for a
// backup that is no better.
RunTimeError unreadable(const QFileInfo& info)
{
    const WorkbookEncryption::Method method = WorkbookEncryption::of(info.absoluteFilePath());
    if (method != WorkbookEncryption::Method::None)
        return cannotDecrypt(info.fileName(), method);
    return damaged(info.fileName());
}

// The password as the engine gets it, overwritten once the load has ended: the office's string
// type cannot be changed through its interface, but its buffer is ours until it is released.
class PasswordArgument
{
  public:
    explicit PasswordArgument(const QString& password) : m_text(toOU(password)) {}
    ~PasswordArgument()
    {
        rtl_uString* data = m_text.pData;
        for (sal_Int32 i = 0; i < data->length; ++i)
            const_cast<volatile sal_Unicode*>(data->buffer)[i] = 0;
    }
    PasswordArgument(const PasswordArgument&) = delete;
    PasswordArgument& operator=(const PasswordArgument&) = delete;

    const OUString& text() const { return m_text; }

  private:
    OUString m_text;
};

} // namespace

WorkbookLoader::WorkbookLoader(EngineProcess& process) : m_process(process) {}

QFileInfo WorkbookLoader::checkFile(const QString& path)
{
    const auto host = HostPath::toHost(path);
    const QFileInfo info(host.value_or(QString()));
    if (!host || !info.exists())
        throw RunTimeError::engineError(
            QStringLiteral("'%1' could not be found. Check the spelling of the file name, and verify that "
                           "the file location is correct.")
                .arg(path));
    const QString name = info.fileName();
    if (info.isDir())
        throw damaged(name);
    if (!info.isReadable())
        throw RunTimeError::engineError(
            QStringLiteral("The file '%1' cannot be read: permission denied.").arg(name));
    if (info.size() == 0)
        throw RunTimeError::engineError(
            QStringLiteral("The file '%1' is empty (0 bytes), so it is not a workbook.").arg(name));
    // What is no workbook by its first bytes never reaches the engine.
    if (importFilterFor(info).isEmpty())
        throw damaged(name);
    return info;
}

bool WorkbookLoader::isSpreadsheet(const uno::Reference<lang::XComponent>& component, const QString& filter)
{
    const uno::Reference<frame::XModel> loaded(component, uno::UNO_QUERY);
    const uno::Reference<lang::XServiceInfo> service(component, uno::UNO_QUERY);
    if (!loaded.is() || !service.is() || !service->supportsService("com.sun.star.sheet.SpreadsheetDocument"))
        return false;
    QString usedFilter;
    for (const auto& a : loaded->getArgs()) {
        OUString value;
        if (a.Name == "FilterName" && (a.Value >>= value))
            usedFilter = toQ(value);
    }
    return usedFilter == filter || !isFallbackFilter(usedFilter);
}

uno::Reference<frame::XModel> WorkbookLoader::load(const QFileInfo& info, bool hidden,
                                                   const QString& password, PdfOutput::Fit fit) const
{
    const QString name = info.fileName();
    const QString filter = importFilterFor(info);
    // No password can open what the engine cannot decrypt: nobody is asked for one.
    const WorkbookEncryption::Method encryption = WorkbookEncryption::of(info.absoluteFilePath());
    if (encryption != WorkbookEncryption::Method::None && !WorkbookEncryption::engineDecrypts(encryption))
        throw cannotDecrypt(name, encryption);
    rtl::Reference<LoadInteraction> interaction(new LoadInteraction);
    std::vector<beans::PropertyValue> args = {
        property("Hidden", uno::Any(hidden)),
        property("ReadOnly", uno::Any(true)),
        property("MacroExecutionMode", uno::Any(document::MacroExecMode::NEVER_EXECUTE)),
        property("UpdateDocMode", uno::Any(document::UpdateDocMode::NO_UPDATE)),
        property("InteractionHandler",
                 uno::Any(uno::Reference<task::XInteractionHandler>(interaction.get()))),
    };
    if (!filter.isEmpty())
        args.push_back(property("FilterName", uno::Any(toOU(filter))));
    if (filter == kCsvFilter) // comma, double quote, UTF-8, from line 1
        args.push_back(property("FilterOptions", uno::Any(OUString("44,34,76,1"))));
    if (filter == kHtmlFilter) // the system's language, special numbers as text, scientific notation
        args.push_back(property("FilterOptions", uno::Any(OUString("0 false true"))));
    // Only the password itself: the office is never asked to remember it, and our interaction
    // handler gives it no password container to store it in.
    std::optional<PasswordArgument> secret;
    if (!password.isEmpty()) {
        secret.emplace(password);
        args.push_back(property("Password", uno::Any(secret->text())));
    }
    const OUString url = toOU(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded));

    const auto refused = [&]() -> RunTimeError {
        switch (interaction->request()) {
        case LoadInteraction::Request::InputOutput:
            return RunTimeError::engineError(
                QStringLiteral("The file '%1' could not be read (%2).").arg(name, interaction->detail()));
        default:
            return unreadable(info);
        }
    };

    uno::Reference<lang::XComponent> component;
    try {
        if (filter.isEmpty()) {
            // The format is left to the office's detection, which needs its own loader.
            uno::Reference<frame::XComponentLoader> loader(m_process.desktop(), uno::UNO_QUERY_THROW);
            component = loader->loadComponentFromURL(url, "_blank", 0, UnoSupport::sequence(args));
        } else {
            // Without a window: printing needs none, and a view is made when one is needed.
            const auto context = m_process.context();
            component.set(context->getServiceManager()->createInstanceWithContext(
                              "com.sun.star.sheet.SpreadsheetDocument", context),
                          uno::UNO_QUERY_THROW);
            auto loadArgs = args;
            loadArgs.push_back(property("URL", uno::Any(url)));
            try {
                uno::Reference<frame::XLoadable>(component, uno::UNO_QUERY_THROW)
                    ->load(UnoSupport::sequence(loadArgs));
            } catch (const uno::RuntimeException&) {
                throw;
            } catch (const uno::Exception&) {
                uno::Reference<util::XCloseable>(component, uno::UNO_QUERY_THROW)->close(true);
                throw;
            }
        }
    } catch (const uno::RuntimeException&) {
        throw;
    } catch (const uno::Exception&) {
        if (interaction->request() == LoadInteraction::Request::Password)
            return {};
        throw refused();
    }
    if (!component.is()) {
        if (interaction->request() == LoadInteraction::Request::Password)
            return {};
        throw refused();
    }
    const auto closeLoaded = [&] {
        uno::Reference<util::XCloseable> closeable(component, uno::UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
    };
    if (!isSpreadsheet(component, filter)) {
        closeLoaded();
        throw unreadable(info);
    }
    const uno::Reference<frame::XModel> model(component, uno::UNO_QUERY);
    try {
        PageFit::apply(model, fit, name);
    } catch (const RunTimeError&) {
        closeLoaded();
        throw;
    }
    return model;
}
