// SPDX-License-Identifier: GPL-3.0-or-later

#include "export/Excel1.h"
#include "export/ObjectVariable.h"

#include "common/Trap.h"
#include "platform/Ansi.h"
#include "platform/Controls.h"
#include "platform/Engine.h"
#include "platform/PrinterTurn.h"
#include "platform/Printers.h"
#include "platform/Registry.h"
#include "platform/RunTimeError.h"
#include "platform/Ui.h"

#include <optional>

namespace Excel1 {

namespace {

const QString kPrintPdfLocation = QStringLiteral("in Quennet2021/08/31.Excel1.Print_PDF ");

// The six key-specific rights, not the full KEY_ALL_ACCESS (0xF003F).
constexpr std::uint32_t kKeyAccess = 0x3F;

QByteArray printerKey()
{
    return QByteArrayLiteral("Software\\") + Ansi::encode(kPdfPrinterName);
}

RunTimeError notHandedOver(const QString& outputPath, const QString& reason)
{
    return RunTimeError(
        ErrorNumber::PathFileAccessError,
        QStringLiteral("Path/File access error: \"%1\" was not printed, because %2 could not be told "
                       "where to save it: %3")
            .arg(outputPath, kPdfPrinterName, reason));
}

// The printer's key as the hand-over needs it: a create or write that fails raises, because the
// printer would otherwise save the job under whatever path the key held before, replacing
// another PDF with this one's pages.
class HandOverRegistry
{
  public:
    HandOverRegistry(Registry& registry, const QString& outputPath)
        : m_registry(registry), m_outputPath(outputPath)
    {
    }

    void createKeyEx(RegKey root, const QByteArray& subKey, std::uint32_t options, std::uint32_t access,
                     RegKey* result)
    {
        check(m_registry.createKeyEx(root, subKey, options, access, result), QStringLiteral("opening"));
    }
    void setValueEx(RegKey key, const QByteArray& valueName, std::uint32_t type, const QByteArray& data,
                    std::uint32_t dataLength)
    {
        check(m_registry.setValueEx(key, valueName, type, data, dataLength),
              QStringLiteral("writing \"%1\" in").arg(Ansi::decode(valueName)));
    }
    // A key that cannot be closed has had its values written all the same.
    void closeKey(RegKey key) { m_registry.closeKey(key); }

  private:
    static constexpr long kDiskFull = 112; // ERROR_DISK_FULL

    void check(long result, const QString& what) const
    {
        if (result == 0)
            return;
        QString why;
        switch (result) {
        case 5:
            why = QStringLiteral("access is denied");
            break;
        case 33:
            why = QStringLiteral("another program has the registry locked");
            break;
        case kDiskFull:
            why = QStringLiteral("there is not enough space on the disk");
            break;
        case 1016:
            why = QStringLiteral("the registry cannot be read or written");
            break;
        default:
            break;
        }
        const QString reason =
            QStringLiteral("%1 the key HKEY_CURRENT_USER\\%2 failed with system error %3%4.")
                .arg(what, Ansi::decode(printerKey()))
                .arg(result)
                .arg(why.isEmpty() ? QString() : QStringLiteral(" (") + why + u')');
        // A full disk is the runtime's own error, which says what to do about it.
        if (result == kDiskFull)
            throw RunTimeError(
                ErrorNumber::DiskFull,
                QStringLiteral("Disk full: \"%1\" was not printed, because %2 could not be told "
                               "where to save it: %3")
                    .arg(m_outputPath, kPdfPrinterName, reason));
        throw notHandedOver(m_outputPath, reason);
    }

    Registry& m_registry;
    const QString& m_outputPath;
};

// Holds this process's turn at the printer for one job, from the first registry write until
// the printer has written the job's file (the job is rendered before the turn is taken, so
// that other exports of the user render theirs meanwhile): no other program of the user writes the printer's
// values or has a job served in between, so the job cannot land at another program's path or take another
// job's.
class JobTurn
{
  public:
    explicit JobTurn(PrinterTurn& turn) : m_turn(turn) {}

    void take(const QString& outputPath)
    {
        m_hold.emplace(m_turn);
        if (!m_hold->held())
            throw notHandedOver(
                outputPath,
                QStringLiteral("another export of yours kept the printer busy for %1 seconds.")
                    .arg(std::chrono::duration_cast<std::chrono::seconds>(m_turn.wait()).count()));
    }

  private:
    PrinterTurn& m_turn;
    std::optional<PrinterTurn::Hold> m_hold;
};

} // namespace

std::shared_ptr<ExcelApplication> OpenWorkbookInExcel(ExcelEngine& engine, WindowControl& window,
                                                      const QString& path)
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
    const MsgBoxResult answer =
        ui.messageBox(QStringLiteral("Excel may be open. It is recommended that you close Excel first.\r"
                                     "Use Ctrl+Alt+Del > Task Manager > EXCEL.EXE if necessary.\r\n\r\n"
                                     "Would you like to proceed anyway?"),
                      MsgBoxButtons::YesNo, MsgBoxIcon::None);
    return answer != MsgBoxResult::Yes;
}

void Print_PDF(Registry& userRegistry, Printers& printers, ErrorReporter& reporter,
               ExcelApplication& application, const QString& outputPath, bool wholeWorkbook)
{
    Trap trap(reporter, kPrintPdfLocation);
    // Rendered first, outside the turn; a rendering that fails is not reported here, since the
    // print then fails the same way in its own step.
    ignoringErrors([&] {
        if (wholeWorkbook)
            require(application.activeWorkbook()).renderPrintOut();
        else
            application.renderSelectedSheetsPrintOut();
    });
    HandOverRegistry registry(userRegistry, outputPath);
    JobTurn turn(printers.turn());
    RegKey key = 0;
    bool keyOpen = false;
    QByteArray data;
    QString savedPrinter;
    QString pdfPrinter;

    // A hand-over step that fails ends the job after its one report: printing it anyway would
    // put its pages at the path of an earlier job.
    bool handedOver = trap.step(100, [&] {
        turn.take(outputPath);
        registry.createKeyEx(HKEY_CURRENT_USER_KEY, printerKey(), 0, kKeyAccess, &key);
        keyOpen = true;
    });
    handedOver = handedOver && trap.step(102, [&] { data = Ansi::encode(outputPath); });
    handedOver = handedOver && trap.step(104, [&] {
        registry.setValueEx(key, QByteArrayLiteral("OutputFile"), REG_SZ_TYPE, data,
                            std::uint32_t(data.size()));
    });
    handedOver = handedOver && trap.step(106, [&] { data = QByteArrayLiteral("1"); });
    handedOver = handedOver && trap.step(108, [&] {
        registry.setValueEx(key, QByteArrayLiteral("BypassSaveAs"), REG_SZ_TYPE, data, 1);
    });
    if (keyOpen)
        trap.step(110, [&] { registry.closeKey(key); });
    if (!handedOver)
        return;
    trap.step(112, [&] { savedPrinter = application.activePrinter(); });
    trap.step(114, [&] { pdfPrinter = PrinterNameWithPort(printers, kPdfPrinterName); });
    trap.step(116, [&] { application.setActivePrinter(pdfPrinter); });
    if (trap.test(124, [&] { return wholeWorkbook; }))
        trap.step(126, [&] { require(application.activeWorkbook()).printOut(1, true); });
    else
        trap.step(128, [&] { application.printOutSelectedSheets(1, true); });
    trap.step(130, [&] { application.setActivePrinter(savedPrinter); });
}

void Print_PDF_Range(Registry& userRegistry, Printers& printers, ExcelApplication& application,
                     const QString& outputPath, ExcelRange& block)
{
    ignoringErrors([&] { block.renderPrintOut(); });
    HandOverRegistry registry(userRegistry, outputPath);
    JobTurn turn(printers.turn());
    turn.take(outputPath);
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
