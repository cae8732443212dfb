#include "export/Excel1.h"
#include "export/ObjectVariable.h"

#include "common/Trap.h"
#include "platform/Ansi.h"
#include "platform/Controls.h"
#include "platform/Engine.h"
#include "platform/Printers.h"
#include "platform/Registry.h"
#include "platform/RunTimeError.h"
#include "platform/Ui.h"

namespace Excel1 {

namespace {

const QString kPrintPdfLocation = QStringLiteral("in Quennet2021/08/31.Excel1.Print_PDF ");

// The six key-specific rights, not the full KEY_ALL_ACCESS (0xF003F).
constexpr std::uint32_t kKeyAccess = 0x3F;

QByteArray printerKey() { return QByteArrayLiteral("Software\\") + Ansi::encode(kPdfPrinterName); }

} // namespace

std::shared_ptr<ExcelApplication> OpenWorkbookInExcel(ExcelEngine& engine, WindowControl& window, const QString& path)
{
    std::shared_ptr<ExcelApplication> application = engine.createApplication();
    window.setMousePointer(MousePointer::Hourglass);
    require(application).workbooksOpen(path);
    window.setMousePointer(MousePointer::Hourglass);
    return application;
}

bool IsExcelRunning(ExcelEngine& engine)
{
    bool running = false;
    ignoringErrors([&] {
        const std::shared_ptr<ExcelApplication> application = engine.getActiveApplication();
        running = require(application).defaultProperty() == u"Microsoft Excel";
    });
    return running;
}

bool ExcelRunningWarning(ExcelEngine& engine, Ui& ui)
{
    if (!IsExcelRunning(engine))
        return false;
    const MsgBoxResult answer = ui.messageBox(QStringLiteral("Excel may be open. It is recommended that you close Excel first.\r"
                                                             "Use Ctrl+Alt+Del > Task Manager > EXCEL.EXE if necessary.\r\n\r\n"
                                                             "Would you like to proceed anyway?"),
                                              MsgBoxButtons::YesNo, MsgBoxIcon::None);
    return answer != MsgBoxResult::Yes;
}

void Print_PDF(Registry& registry, Printers& printers, ErrorReporter& reporter, ExcelApplication& application,
               const QString& outputPath, bool wholeWorkbook)
{
    Trap trap(reporter, kPrintPdfLocation);
    RegKey key = 0;
    QByteArray data;
    QString savedPrinter;
    QString pdfPrinter;

    // The registry calls' return codes are deliberately not examined: a failed hand-over shows
    // up as the printer asking for (or refusing) the path, and the print still goes ahead.
    trap.step(100, [&] { registry.createKeyEx(HKEY_CURRENT_USER_KEY, printerKey(), 0, kKeyAccess, &key); });
    trap.step(102, [&] { data = Ansi::encode(outputPath); });
    trap.step(104, [&] {
        registry.setValueEx(key, QByteArrayLiteral("OutputFile"), REG_SZ_TYPE, data, std::uint32_t(data.size()));
    });
    trap.step(106, [&] { data = QByteArrayLiteral("1"); });
    trap.step(108, [&] { registry.setValueEx(key, QByteArrayLiteral("BypassSaveAs"), REG_SZ_TYPE, data, 1); });
    trap.step(110, [&] { registry.closeKey(key); });
    trap.step(112, [&] { savedPrinter = application.activePrinter(); });
    trap.step(114, [&] { pdfPrinter = PrinterNameWithPort(printers, kPdfPrinterName); });
    trap.step(116, [&] { application.setActivePrinter(pdfPrinter); });
    if (trap.test(124, [&] { return wholeWorkbook; }))
        trap.step(126, [&] { require(application.activeWorkbook()).printOut(1, true); });
    else
        trap.step(128, [&] { application.printOutSelectedSheets(1, true); });
    trap.step(130, [&] { application.setActivePrinter(savedPrinter); });
}

void Print_PDF_Range(Registry& registry, Printers& printers, ExcelApplication& application, const QString& outputPath,
                     ExcelRange& block)
{
    RegKey key = 0;
    const QByteArray path = Ansi::encode(outputPath);
    registry.createKeyEx(HKEY_CURRENT_USER_KEY, printerKey(), 0, kKeyAccess, &key);
    registry.setValueEx(key, QByteArrayLiteral("OutputFile"), REG_SZ_TYPE, path, std::uint32_t(path.size()));
    registry.setValueEx(key, QByteArrayLiteral("BypassSaveAs"), REG_SZ_TYPE, QByteArrayLiteral("1"), 1);
    registry.closeKey(key);
    const QString savedPrinter = application.activePrinter();
    application.setActivePrinter(PrinterNameWithPort(printers, kPdfPrinterName));
    block.printOut(1, true);
    application.setActivePrinter(savedPrinter);
}

QString PrinterNameWithPort(Printers& printers, const QString& name)
{
    QString result;
    for (const PrinterInfo& printer : printers.installed()) {
        if (printer.deviceName.contains(name, Qt::CaseSensitive))
            result = printer.deviceName + QStringLiteral(" on ") + printer.port;
    }
    return result;
}

std::shared_ptr<ExcelRange> SelectCellBlock(ExcelApplication& application)
{
    std::shared_ptr<ExcelRange> block;
    try {
        block = application.inputBoxRange(QStringLiteral("Highlight a block of cells with mouse"), 8);
    } catch (const EngineInstanceLost&) {
        // Not a cancelled choice: the caller must learn that the instance is gone.
        throw;
    } catch (const RunTimeError&) {
        block = nullptr;
    }
    return block;
}

} // namespace Excel1
