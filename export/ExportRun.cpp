// SPDX-License-Identifier: GPL-3.0-or-later

#include "export/ExportRun.h"

#include "common/PathHelpers.h"
#include "common/Trap.h"
#include "common/Waiting.h"
#include "export/Excel1.h"
#include "export/ObjectVariable.h"
#include "export/WorkbookPasswords.h"
#include "platform/Engine.h"
#include "platform/RunTimeError.h"
#include "platform/Secret.h"
#include "platform/Ui.h"

#include <utility>

namespace {

QString pdfPath(const QString& folder, const QString& name)
{
    return folder + u'\\' + name + QStringLiteral(".pdf");
}

// Restores the re-entry flag on every way out, including an exception that is no run-time error.
struct InProgressGuard
{
    bool& flag;
    ~InProgressGuard() { flag = false; }
};

// The engine asks the run's passwords while the run lasts, and nothing once it has ended.
class PasswordSourceScope
{
  public:
    PasswordSourceScope(ExcelEngine& engine, PasswordSource& source) : m_engine(engine)
    {
        m_engine.setPasswordSource(&source);
    }
    ~PasswordSourceScope() { m_engine.setPasswordSource(nullptr); }
    PasswordSourceScope(const PasswordSourceScope&) = delete;
    PasswordSourceScope& operator=(const PasswordSourceScope&) = delete;

  private:
    ExcelEngine& m_engine;
};

} // namespace

ExportRun::ExportRun(const Form1Controls& controls, const Services& services, ErrorReporter& reporter)
    : m_controls(controls), m_services(services), m_reporter(reporter, m_sourcePath)
{
}

ExportRun::~ExportRun()
{
    Secret::wipe(m_givenPasswords);
}

void ExportRun::givePasswords(QStringList passwords)
{
    Secret::wipe(m_givenPasswords);
    m_givenPasswords = std::move(passwords);
}

void ExportRun::RunReporter::report(const RunTimeError& error, const QString& location, int lineTag)
{
    if (!dynamic_cast<const EngineInstanceLost*>(&error)) {
        m_reporter.report(error, location, lineTag);
        return;
    }
    // Named as the engine names the workbook in its own descriptions.
    const QString workbook = QStringLiteral("'%1'").arg(FileNameOfPath(m_sourcePath));
    QString description = error.description();
    if (!description.contains(workbook))
        description += QStringLiteral(" (workbook %1)").arg(workbook);
    m_reporter.report(RunTimeError(error.number(), description), location, lineTag);
    throw WorkbookLost{};
}

void ExportRun::PushButton2_Click()
{
    Trap trap(m_reporter, kLocation);
    // 100: a click during a run (the run yields to the window) does nothing.
    if (m_exportInProgress)
        return;
    m_exportInProgress = true; // 102
    InProgressGuard guard{m_exportInProgress};
    run(trap);
    Secret::wipe(m_givenPasswords); // a run that ended before its first workbook
    // 358: the guard clears the flag.
}

void ExportRun::ExportWorkbookAt(int position)
{
    Trap trap(m_reporter, kLocation);
    if (!m_batchPasswords)
        m_batchPasswords =
            std::make_unique<WorkbookPasswords>(m_services.ui, std::exchange(m_givenPasswords, {}));
    PasswordSourceScope asked(m_services.engine, *m_batchPasswords);
    m_count = position; // nothing is loaded ahead: the next workbook may go to another engine
    exportWorkbook(trap, position);
}

void ExportRun::run(Trap& trap)
{
    Form1Controls& c = m_controls;
    Ui& ui = m_services.ui;

    if (trap.test(104, [&] { return c.listView1.count() == 0; })) {
        showMessage(trap, 356, kNoFilesAdded);
        return;
    }
    // The folder box is not looked at when the workbooks' own folders are used.
    if (!trap.test(106, [&] {
            return c.option(Option::BesideWorkbook).value() ||
                   IsFolder(m_services.fileSystem, c.text1.text());
        })) {
        showMessage(trap, 354, kFolderDoesNotExist);
        return;
    }
    if (trap.test(108, [&] { return Excel1::ExcelRunningWarning(m_services.engine, ui); }))
        return;

    // Passwords live for this run only: the last workbook's are wiped with it.
    WorkbookPasswords passwords(ui, std::exchange(m_givenPasswords, {}));
    PasswordSourceScope asked(m_services.engine, passwords);

    trap.step(110, [&] { m_rangeCancelled = false; });
    // The bound is read once: a list shortened during the run fails the item read at the
    // positions past its new end.
    int count = 0;
    m_count = 0;
    if (trap.step(112, [&] { count = c.listView1.count(); })) {
        m_count = count;
        for (int counter = 1; counter <= count && !m_stopRequested; ++counter)
            exportWorkbook(trap, counter); // 336: next workbook
    } else {
        // The loop's head failed: its body runs once, then its Next fails and the loop is left.
        exportWorkbook(trap, 1);
        trap.step(336, [] { throw RunTimeError::forLoopNotInitialized(); });
    }

    m_services.engine.discardLoadAhead();
    trap.step(340, [&] { c.window.setMousePointer(MousePointer::Default); });
    trap.step(338, [&] { c.progressBar1.setValue(0); });
    trap.step(342, [&] { c.progressBar1.setText(kProgressBarText); });
    if (m_stopRequested)
        return;
    // A block choice cancelled on the last workbook leaves its message as the last word.
    if (trap.test(346, [&] { return m_rangeCancelled; }))
        return;
    showMessage(trap, 352, kDone);
}

void ExportRun::exportWorkbook(Trap& trap, int counter)
{
    try {
        exportWorkbookSteps(trap, counter);
    } catch (const WorkbookLost&) {
        // Nothing more is asked of the lost instance; the next workbook gets a new one, on a
        // restarted engine.
        m_workbook.reset();
        m_application.reset();
    }
}

void ExportRun::exportWorkbookSteps(Trap& trap, int counter)
{
    Form1Controls& c = m_controls;
    Ui& ui = m_services.ui;

    trap.step(114, [&] { c.window.setMousePointer(MousePointer::Hourglass); });
    trap.step(116, [&] {
        const int items = c.listView1.count(); // read afresh, unlike the loop's bound
        if (items == 0)
            throw RunTimeError::divisionByZero();
        c.progressBar1.setValue(double(counter) / double(items) * 100.0);
    });
    // An entry that is gone (the list was shortened meanwhile) names no workbook: going on
    // would export the previous workbook again, under names the user may have removed.
    if (!trap.step(118, [&] { m_sourcePath = c.listView1.itemText(counter); }))
        return;
    trap.step(120, [&] { c.progressBar1.setText(kProcessing + FileNameOfPath(m_sourcePath)); });
    trap.step(122, [&] { ui.processEvents(); });
    // A workbook that cannot be opened is reported once and left: with no workbook of its own,
    // every later step would act on the previous workbook's instance and output path.
    if (!trap.step(124, [&] {
            m_application = Excel1::OpenWorkbookInExcel(m_services.engine, c.window, m_sourcePath);
            require(m_application);
        }))
        return;
    trap.step(126, [&] {
        ExcelApplication& app = require(m_application);
        m_workbook = app.workbooks(app.workbooksCount());
    });

    // Separate tests, each read live: every one is reached whatever the one before found.
    if (trap.test(128, [&] { return c.option(Option::EachSheet).value(); }))
        exportEachSheet(trap);

    if (trap.test(184, [&] { return c.option(Option::ActiveSheet).value(); })) {
        if (buildOutputPath(trap, 186, Mode::ActiveSheet, nullptr)) {
            trap.step(220, [&] { m_outputPath = CollapseBackslashes(m_outputPath); });
            if (outputNameFree(trap, 222)) {
                trap.step(222, [&] { RemoveFile(m_services.fileSystem, ui, m_outputPath); });
                trap.step(224, [&] {
                    Excel1::Print_PDF(m_services.registry, m_services.printers, m_reporter,
                                      require(m_application), m_outputPath, false);
                });
            }
        }
    }

    if (trap.test(226, [&] { return c.option(Option::CellBlock).value(); })) {
        trap.step(228, [&] { require(m_application).setVisible(true); });
        std::shared_ptr<ExcelRange> block;
        trap.step(230, [&] { block = Excel1::SelectCellBlock(require(m_application)); });
        if (trap.test(232, [&] { return block != nullptr; })) {
            trap.step(234, [&] { m_rangeCancelled = false; });
            trap.step(236, [&] { require(m_application).setVisible(false); });
            // The sheet-name parts come from the sheet the user made the choice on.
            if (buildOutputPath(trap, 238, Mode::Block, nullptr)) {
                trap.step(272, [&] { m_outputPath = CollapseBackslashes(m_outputPath); });
                if (outputNameFree(trap, 274)) {
                    trap.step(274, [&] { RemoveFile(m_services.fileSystem, ui, m_outputPath); });
                    trap.step(276, [&] {
                        Excel1::Print_PDF_Range(m_services.registry, m_services.printers,
                                                require(m_application), m_outputPath, require(block));
                    });
                }
            }
        } else {
            // The engine's window stays shown until its instance quits.
            trap.step(278, [&] { m_rangeCancelled = true; });
            showMessage(trap, 280, kNoRangeSelected);
        }
    }

    if (trap.test(282, [&] { return c.option(Option::AllSheets).value(); })) {
        if (buildOutputPath(trap, 284, Mode::AllSheets, nullptr)) {
            trap.step(318, [&] { m_outputPath = CollapseBackslashes(m_outputPath); });
            if (outputNameFree(trap, 320)) {
                trap.step(320, [&] { RemoveFile(m_services.fileSystem, ui, m_outputPath); });
                trap.step(322, [&] {
                    Excel1::Print_PDF(m_services.registry, m_services.printers, m_reporter,
                                      require(m_application), m_outputPath, true);
                });
            }
        }
    }

    trap.step(324, [&] { c.window.setMousePointer(MousePointer::Hourglass); });
    if (m_waitAfterWorkbook) {
        loadNextAhead(counter);
        trap.step(326, [&] { WaitSeconds(ui, kWaitAfterWorkbook); });
    }
    trap.step(328, [&] { require(m_application).setDisplayAlerts(false); });
    trap.step(330, [&] { require(m_workbook).close(); });
    trap.step(332, [&] { require(m_application).quit(); });
    trap.step(334, [&] { c.window.setMousePointer(MousePointer::Hourglass); });
}

void ExportRun::loadNextAhead(int counter)
{
    if (counter >= m_count)
        return;
    // The entry is read now and again at its own open: the engine hands the document over only
    // for the path that open names, so an entry edited during the wait is loaded afresh.
    // The option is read now too: the print rendered ahead is used only when the workbook is
    // still printed whole when its turn comes.
    QString next;
    ExcelEngine::NextUse use = ExcelEngine::NextUse::Open;
    try {
        if (counter + 1 > m_controls.listView1.count())
            return;
        next = m_controls.listView1.itemText(counter + 1);
        if (m_controls.option(Option::AllSheets).value())
            use = ExcelEngine::NextUse::PrintWholeWorkbook;
    } catch (const RunTimeError&) {
        return;
    }
    if (!next.isEmpty())
        m_services.engine.loadAhead(next, use);
}

void ExportRun::exportEachSheet(Trap& trap)
{
    Ui& ui = m_services.ui;

    auto sheetBody = [&](const std::shared_ptr<ExcelWorksheet>& sheet) {
        // A hidden sheet cannot be selected and prints nothing: it is passed over without a
        // word, and a file at its output path is not touched.
        bool hidden = false;
        trap.step(132, [&] {
            hidden = !require(sheet).visible();
            if (!hidden)
                sheet->select();
        });
        if (hidden)
            return;
        trap.step(134, [&] { m_lastRow = require(sheet).usedRangeLastRow(); });
        trap.step(136, [&] { m_lastColumn = require(sheet).usedRangeLastColumn(); });
        if (!buildOutputPath(trap, 138, Mode::EachSheet, sheet))
            return;
        trap.step(172, [&] { m_outputPath = CollapseBackslashes(m_outputPath); });
        // An empty sheet makes no PDF, and so deletes none: the older file at its path may be
        // another sheet's or workbook's, and nothing would take its place.
        int printTag = 0;
        if (trap.test(176, [&] { return m_lastColumn > 1 || m_lastRow > 1; }))
            printTag = 178;
        else if (trap.test(180, [&] { return !require(sheet).cellText(1, 1).isEmpty(); }))
            printTag = 182;
        if (printTag == 0 || !outputNameFree(trap, 174))
            return;
        trap.step(174, [&] { RemoveFile(m_services.fileSystem, ui, m_outputPath); });
        trap.step(printTag, [&] {
            Excel1::Print_PDF(m_services.registry, m_services.printers, m_reporter, require(m_application),
                              m_outputPath, false);
        });
    };

    std::vector<std::shared_ptr<ExcelWorksheet>> sheets;
    if (!trap.step(130, [&] { sheets = require(m_workbook).worksheets(); })) {
        // The loop's head failed: its body runs once with no worksheet, then its Next fails
        // and the run goes on with the end of the workbook.
        sheetBody(nullptr);
        trap.step(182, [] { throw RunTimeError::forLoopNotInitialized(); });
        return;
    }
    for (const auto& sheet : sheets)
        sheetBody(sheet);
}

bool ExportRun::buildOutputPath(Trap& trap, int t, Mode mode, const std::shared_ptr<ExcelWorksheet>& sheet)
{
    const Form1Controls& c = m_controls;
    // A path is only good for this print when every step that made it went through; otherwise
    // the previous print's path would be deleted and printed over.
    bool built = false;
    bool failed = false;
    auto part = [&](int tag, auto&& body) {
        if (!trap.step(tag, body))
            failed = true;
    };
    auto setPath = [&](int tag, auto&& folder, auto&& name) {
        if (trap.step(tag, [&] { m_outputPath = pdfPath(folder(), name()); }))
            built = true;
        else
            failed = true;
    };
    auto textFolder = [&] { return c.text1.text(); };
    auto workbookFolder = [&] { return FolderOfPath(m_sourcePath); };
    auto sheetName = [&] {
        if (mode == Mode::EachSheet)
            return require(sheet).name();
        ExcelApplication& app = require(m_application);
        return require(app.activeSheet()).name();
    };
    auto baseName = [&] { m_baseName = StripExtension(FileNameOfPath(m_sourcePath)); };
    auto byFileName = [&] {
        if (mode == Mode::EachSheet)
            return m_baseName + u'_' + QString::number(require(sheet).index());
        return m_baseName;
    };
    auto byFileAndSheetName = [&] { return m_baseName + QStringLiteral(" - ") + sheetName(); };

    if (trap.test(t, [&] { return c.option(Option::WorkbookName).value(); })) {
        part(t + 2, baseName);
        if (trap.test(t + 4, [&] { return c.option(Option::ChosenFolder).value(); }))
            setPath(t + 6, textFolder, byFileName);
        if (trap.test(t + 8, [&] { return c.option(Option::BesideWorkbook).value(); }))
            setPath(t + 10, workbookFolder, byFileName);
    }
    if (trap.test(t + 12, [&] { return c.option(Option::SheetName).value(); })) {
        if (trap.test(t + 14, [&] { return c.option(Option::ChosenFolder).value(); }))
            setPath(t + 16, textFolder, sheetName);
        if (trap.test(t + 18, [&] { return c.option(Option::BesideWorkbook).value(); }))
            setPath(t + 20, workbookFolder, sheetName);
    }
    if (trap.test(t + 22, [&] { return c.option(Option::WorkbookAndSheetName).value(); })) {
        part(t + 24, baseName);
        if (trap.test(t + 26, [&] { return c.option(Option::ChosenFolder).value(); }))
            setPath(t + 28, textFolder, byFileAndSheetName);
        if (trap.test(t + 30, [&] { return c.option(Option::BesideWorkbook).value(); }))
            setPath(t + 32, workbookFolder, byFileAndSheetName);
    }
    return built && !failed;
}

bool ExportRun::outputNameFree(Trap& trap, int tag)
{
    if (m_outputNames == nullptr)
        return true;
    return trap.step(tag, [&] { m_outputNames->claim(m_outputPath, m_sourcePath, tag); });
}

void ExportRun::showMessage(Trap& trap, int tag, const QString& text)
{
    trap.step(tag, [&] { m_services.ui.messageBox(text, MsgBoxButtons::Ok, MsgBoxIcon::None); });
}
