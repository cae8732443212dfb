// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/FakeEngine.h"

#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

namespace {

// Writes a flag as True or False in the log.
QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Keeps the text after the last backslash or slash. With neither, lastIndexOf gives -1 and the
// whole path is kept.
QString fileNameOf(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return path.mid(slash + 1);
}

RunTimeError instanceGone()
{
    return RunTimeError(462, QStringLiteral("The remote server machine does not exist or is unavailable"));
}

RunTimeError workbookGone()
{
    return RunTimeError(-2147221080, QStringLiteral("Automation error"));
}

RunTimeError nothingToPrint()
{
    return RunTimeError::engineError(QStringLiteral("We couldn't find anything to print."));
}

// The text lines one printed sheet contributes: the workbook's file name, the sheet name and its
// A1 text.
QStringList pageOf(const FakeWorksheet& sheet)
{
    return {fileNameOf(sheet.book.path), sheet.layout.name, sheet.layout.a1};
}

} // namespace

// ---------------------------------------------------------------------------------------------

FakeApplication::FakeApplication(FakeEngine& engine, int id_, QString name_)
    : id(id_), name(std::move(name_)), printer(engine.defaultPrinter), m_engine(engine)
{
}

// Every application, workbook and sheet call passes through here. It logs the call, applies any
// cued failure, and raises once the instance is lost or has quit.
void FakeApplication::call(const QString& operation, const QString& detail, const QString& workbook,
                           const QString& sheet)
{
    // Once the instance is lost, each later call is still logged but skips the cued failures and
    // raises the same loss again. After quit, the instance-gone error is raised instead.
    if (lostReason && !hasQuit) {
        m_engine.record(id, operation, detail, workbook, sheet, false);
        throw EngineInstanceLost(*lostReason);
    }
    try {
        m_engine.record(id, operation, detail, workbook, sheet);
    } catch (const EngineInstanceLost& lost) {
        lostReason = lost;
        throw;
    }
    // The call is logged even after quit, so tests can see the calls made on a dead instance.
    if (hasQuit)
        throw instanceGone();
}

// The most recently opened workbook counts as the active one. With none open, this raises
// object-not-set.
std::shared_ptr<FakeWorkbook> FakeApplication::requireActiveWorkbook()
{
    if (openWorkbooks.empty())
        throw RunTimeError::objectNotSet();
    return openWorkbooks.back();
}

QString FakeApplication::defaultProperty()
{
    call(FakeOp::ApplicationName);
    return name;
}

std::shared_ptr<ExcelWorkbook> FakeApplication::workbooksOpen(const QString& path)
{
    // Added before the call, so the list also holds opens that then fail.
    m_engine.opened.append(path);
    call(FakeOp::WorkbooksOpen, path, path);
    // A document loaded ahead for this exact path and file version is used directly, skipping the
    // lookup, the open error and the password prompt. takeAhead discards any other ahead document.
    if (std::optional<FakeWorkbookLayout> loaded = m_engine.takeAhead(path)) {
        auto book = std::make_shared<FakeWorkbook>(*this, path, *loaded);
        book->init();
        openWorkbooks.push_back(book);
        return book;
    }
    auto it = m_engine.workbooks.constFind(path);
    if (it == m_engine.workbooks.constEnd()) {
        throw RunTimeError::engineError(QStringLiteral("Sorry, we couldn't find ") + path +
                                        QStringLiteral(". Is it possible it was moved, renamed or deleted?"));
    }
    if (it->openError)
        throw *it->openError;
    // A protected book asks the password source first. askPassword raises unless the right
    // password comes.
    if (it->password)
        m_engine.askPassword(path, *it->password);
    auto book = std::make_shared<FakeWorkbook>(*this, path, *it);
    book->init();
    openWorkbooks.push_back(book);
    return book;
}

int FakeApplication::workbooksCount()
{
    call(FakeOp::WorkbooksCount);
    return int(openWorkbooks.size());
}

std::shared_ptr<ExcelWorkbook> FakeApplication::workbooks(int n)
{
    // Books are numbered from 1 in open order. 0, a negative number or anything past the count
    // raises subscript-out-of-range after the call is logged.
    call(FakeOp::WorkbooksItem, QString::number(n));
    if (n < 1 || n > int(openWorkbooks.size()))
        throw RunTimeError::subscriptOutOfRange();
    return openWorkbooks[size_t(n - 1)];
}

std::shared_ptr<ExcelWorkbook> FakeApplication::activeWorkbook()
{
    call(FakeOp::ActiveWorkbook);
    return requireActiveWorkbook();
}

std::shared_ptr<ExcelWorksheet> FakeApplication::activeSheet()
{
    // The path used for failure matching is read before requireActiveWorkbook can raise, and it is
    // empty when no book is open.
    call(FakeOp::ActiveSheet, {}, openWorkbooks.empty() ? QString() : openWorkbooks.back()->path);
    auto book = requireActiveWorkbook();
    return book->sheets[size_t(book->active - 1)];
}

// This only lets a test watch the rendering step; nothing is logged or printed here.
void FakeApplication::renderSelectedSheetsPrintOut()
{
    if (m_engine.onRender)
        m_engine.onRender(QStringLiteral("SelectedSheets"));
}

void FakeApplication::printOutSelectedSheets(int copies, bool collate)
{
    call(FakeOp::SelectedSheetsPrintOut, {}, openWorkbooks.empty() ? QString() : openWorkbooks.back()->path);
    auto book = requireActiveWorkbook();
    FakePrintJob job;
    job.workbook = book->path;
    job.what = FakePrintJob::What::SelectedSheets;
    job.copies = copies;
    job.collate = collate;
    QList<QStringList> pages;
    // Only selected sheets with content print, one page each. If none qualify, the
    // nothing-to-print error is raised and no job is submitted.
    for (int position : book->selected) {
        const FakeWorksheet& sheet = *book->sheets[size_t(position - 1)];
        if (!sheet.hasContent())
            continue;
        job.sheets.append(sheet.layout.name);
        pages.append(pageOf(sheet));
    }
    if (pages.isEmpty())
        throw nothingToPrint();
    m_engine.submit(*this, job, pages);
}

bool FakeApplication::visible()
{
    call(FakeOp::Visible);
    return isVisible;
}

void FakeApplication::setVisible(bool v)
{
    call(FakeOp::SetVisible, boolText(v));
    isVisible = v;
    visibleChanges.append(v);
}

std::shared_ptr<ExcelRange> FakeApplication::inputBoxRange(const QString& prompt, int type)
{
    call(FakeOp::InputBox, prompt, openWorkbooks.empty() ? QString() : openWorkbooks.back()->path);
    inputBoxPrompts.append(prompt);
    inputBoxTypes.append(type);
    // Records whether the application was shown when the box came up.
    visibleAtInputBox.append(isVisible);
    if (openWorkbooks.empty())
        return nullptr;
    auto book = openWorkbooks.back();
    FakeBlockAnswer answer;
    // Answers are taken in order from the active book's layout. Once they run out, a
    // default-constructed answer is used.
    if (book->blockAnswersUsed < book->layout.blockAnswers.size())
        answer = book->layout.blockAnswers[book->blockAnswersUsed++];
    if (answer.cancel)
        return nullptr;
    int position = book->active;
    // A named sheet must exist in the book. If two sheets share the name the last one wins, and an
    // unknown name raises.
    if (!answer.sheet.isEmpty()) {
        position = 0;
        for (const auto& sheet : book->sheets) {
            if (sheet->layout.name == answer.sheet)
                position = sheet->position;
        }
        if (position == 0)
            throw RunTimeError::engineError(QStringLiteral("No sheet named ") + answer.sheet);
    }
    // Picking a range makes its sheet the active and only selected sheet.
    book->active = position;
    book->selected = {position};
    return std::make_shared<FakeRange>(*book, position, answer.address);
}

QString FakeApplication::activePrinter()
{
    call(FakeOp::ActivePrinter);
    return printer;
}

void FakeApplication::setActivePrinter(const QString& text)
{
    call(FakeOp::SetActivePrinter, text);
    // Accepts the engine's default printer or any text from printerTexts. Anything else raises and
    // leaves the current printer unchanged.
    if (text != m_engine.defaultPrinter && !m_engine.printerTexts().contains(text))
        throw RunTimeError::engineError(
            QStringLiteral("Method 'ActivePrinter' of object '_Application' failed"));
    printer = text;
}

void FakeApplication::setDisplayAlerts(bool v)
{
    call(FakeOp::DisplayAlerts, boolText(v));
    displayAlerts = v;
}

// Marks every open book closed, so calls through their objects raise, and empties the list.
void FakeApplication::quit()
{
    call(FakeOp::Quit);
    hasQuit = true;
    for (auto& book : openWorkbooks)
        book->closed = true;
    openWorkbooks.clear();
}

// ---------------------------------------------------------------------------------------------

FakeWorkbook::FakeWorkbook(FakeApplication& app_, QString path_, const FakeWorkbookLayout& spec_)
    : app(app_), path(std::move(path_)), layout(spec_)
{
}

void FakeWorkbook::init()
{
    for (qsizetype i = 0; i < layout.sheets.size(); ++i)
        sheets.push_back(std::make_shared<FakeWorksheet>(*this, int(i) + 1, layout.sheets[i]));
    // Keeps the active sheet within 1 and the sheet count. For example, activeSheet 5 with 3
    // sheets gives 3, and a book with no sheets still gets 1.
    active = std::clamp(layout.activeSheet, 1, std::max(1, int(sheets.size())));
    selected = {active};
}

// Book calls are logged through the application with this book's path, so cued failures can target
// one workbook. A closed book raises after the call is logged.
void FakeWorkbook::call(const QString& operation, const QString& detail, const QString& sheet)
{
    app.call(operation, detail, path, sheet);
    if (closed)
        throw workbookGone();
}

std::vector<std::shared_ptr<ExcelWorksheet>> FakeWorkbook::worksheets()
{
    call(FakeOp::Worksheets);
    return {sheets.begin(), sheets.end()};
}

void FakeWorkbook::renderPrintOut()
{
    if (app.engine().onRender)
        app.engine().onRender(QStringLiteral("Workbook"));
}

void FakeWorkbook::printOut(int copies, bool collate)
{
    call(FakeOp::WorkbookPrintOut);
    FakePrintJob job;
    job.workbook = path;
    job.what = FakePrintJob::What::Workbook;
    job.copies = copies;
    job.collate = collate;
    QList<QStringList> pages;
    // Hidden sheets and sheets without content are left out of the job.
    for (const auto& sheet : sheets) {
        if (!sheet->layout.visible || !sheet->hasContent())
            continue;
        job.sheets.append(sheet->layout.name);
        pages.append(pageOf(*sheet));
    }
    if (pages.isEmpty())
        throw nothingToPrint();
    app.engine().submit(app, job, pages);
}

void FakeWorkbook::close()
{
    call(FakeOp::Close);
    closed = true;
    // Removes only this book from the application's list; other books stay open.
    std::erase_if(app.openWorkbooks, [this](const auto& b) { return b.get() == this; });
}

// ---------------------------------------------------------------------------------------------

FakeWorksheet::FakeWorksheet(FakeWorkbook& book_, int position_, FakeSheetSpec spec_)
    : book(book_), position(position_), layout(std::move(spec_))
{
}

void FakeWorksheet::select()
{
    book.call(FakeOp::Select, layout.name, layout.name);
    // A hidden sheet logs the select and then fails, leaving the active sheet and the selection as
    // they were.
    if (!layout.visible)
        throw RunTimeError::engineError(QStringLiteral("Select method of Worksheet class failed"));
    book.active = position;
    book.selected = {position};
}

int FakeWorksheet::usedRangeLastRow()
{
    book.call(FakeOp::UsedRangeRows, layout.name, layout.name);
    return layout.lastRow;
}

int FakeWorksheet::usedRangeLastColumn()
{
    book.call(FakeOp::UsedRangeColumns, layout.name, layout.name);
    return layout.lastColumn;
}

QString FakeWorksheet::cellText(int row, int column)
{
    book.call(FakeOp::Cells, layout.name + u'!' + QString::number(row) + u',' + QString::number(column),
              layout.name);
    // Only A1 holds text; every other cell reads as empty.
    return row == 1 && column == 1 ? layout.a1 : QString();
}

int FakeWorksheet::index()
{
    book.call(FakeOp::Index, layout.name, layout.name);
    // A layout index of 0 means none was given, so the 1-based position is used.
    return layout.index != 0 ? layout.index : position;
}

QString FakeWorksheet::name()
{
    book.call(FakeOp::Name, layout.name, layout.name);
    return layout.name;
}

bool FakeWorksheet::visible()
{
    book.call(FakeOp::SheetVisible, layout.name, layout.name);
    return layout.visible;
}

// ---------------------------------------------------------------------------------------------

FakeRange::FakeRange(FakeWorkbook& book_, int sheetPosition_, QString address_)
    : book(book_), sheetPosition(sheetPosition_), address(std::move(address_))
{
}

void FakeRange::renderPrintOut()
{
    if (book.app.engine().onRender)
        book.app.engine().onRender(QStringLiteral("Range"));
}

void FakeRange::printOut(int copies, bool collate)
{
    // sheetPosition is 1-based, as inputBoxRange sets it.
    const QString sheetName = book.sheets[size_t(sheetPosition - 1)]->layout.name;
    book.call(FakeOp::RangePrintOut, sheetName + u'!' + address, sheetName);
    FakePrintJob job;
    job.workbook = book.path;
    job.what = FakePrintJob::What::Range;
    job.sheets = {sheetName};
    job.range = address;
    job.copies = copies;
    job.collate = collate;
    // A range always prints as a single page, whatever its address.
    book.app.engine().submit(book.app, job, {{fileNameOf(book.path), sheetName, address}});
}

// ---------------------------------------------------------------------------------------------

FakeEngine::FakeEngine() = default;

std::shared_ptr<ExcelApplication> FakeEngine::createApplication()
{
    // The creation is logged under the id the new instance would get. A cued failure here raises
    // before the instance is made, so the id is not used up.
    record(m_nextId, FakeOp::CreateObject, {}, {}, {});
    auto app = std::make_shared<FakeApplication>(*this, m_nextId++, QStringLiteral("Microsoft Excel"));
    instances.push_back(app);
    return app;
}

std::shared_ptr<ExcelApplication> FakeEngine::getActiveApplication()
{
    record(0, FakeOp::GetObject, {}, {}, {});
    // Without a named running instance, this acts as if none were running. Later calls return the
    // same instance object.
    if (!runningInstanceName)
        throw RunTimeError(429, QStringLiteral("ActiveX component can't create object"));
    if (!runningInstance)
        runningInstance = std::make_shared<FakeApplication>(*this, 0, *runningInstanceName);
    return runningInstance;
}

// Reads workbooks and cued failures from JSON. Parsing fills local lists first, so malformed input
// returns false and changes nothing.
bool FakeEngine::loadJson(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    // A missing number or description falls back to a method-failed error and a generic text.
    auto runTimeError = [](const QJsonObject& o) {
        return RunTimeError(o.value(QStringLiteral("number")).toInt(ErrorNumber::EngineMethodFailed),
                            o.value(QStringLiteral("description")).toString(QStringLiteral("Method failed")));
    };

    QHash<QString, FakeWorkbookLayout> books;
    const QJsonObject described = root.value(QStringLiteral("workbooks")).toObject();
    for (auto it = described.begin(); it != described.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        FakeWorkbookLayout layout;
        for (const QJsonValue& v : o.value(QStringLiteral("sheets")).toArray()) {
            const QJsonObject so = v.toObject();
            // One sheet without a string name rejects the whole description.
            if (!so.value(QStringLiteral("name")).isString())
                return false;
            FakeSheetSpec sheet;
            sheet.name = so.value(QStringLiteral("name")).toString();
            // Omitted fields default to a visible sheet, a 1 by 1 used range, empty A1 text and
            // index 0, which means the position is used.
            sheet.visible = so.value(QStringLiteral("visible")).toBool(true);
            sheet.lastRow = so.value(QStringLiteral("lastRow")).toInt(1);
            sheet.lastColumn = so.value(QStringLiteral("lastColumn")).toInt(1);
            sheet.a1 = so.value(QStringLiteral("a1")).toString();
            sheet.index = so.value(QStringLiteral("index")).toInt(0);
            layout.sheets.append(sheet);
        }
        layout.activeSheet = o.value(QStringLiteral("activeSheet")).toInt(1);
        if (o.value(QStringLiteral("password")).isString())
            layout.password = o.value(QStringLiteral("password")).toString();
        if (o.contains(QStringLiteral("openError")))
            layout.openError = runTimeError(o.value(QStringLiteral("openError")).toObject());
        for (const QJsonValue& v : o.value(QStringLiteral("blockAnswers")).toArray()) {
            const QJsonObject ao = v.toObject();
            // A cancel entry ignores any sheet or address given with it.
            layout.blockAnswers.append(
                ao.value(QStringLiteral("cancel")).toBool(false)
                    ? FakeBlockAnswer::cancelled()
                    : FakeBlockAnswer::pick(ao.value(QStringLiteral("sheet")).toString(),
                                            ao.value(QStringLiteral("address")).toString()));
        }
        books.insert(it.key(), layout);
    }
    QList<FakeFailure> cued;
    for (const QJsonValue& v : root.value(QStringLiteral("failures")).toArray()) {
        const QJsonObject fo = v.toObject();
        if (!fo.value(QStringLiteral("operation")).isString())
            return false;
        // Each failure passes its first skip matching calls and then fires for times calls, or
        // forever when times is negative. The seen counter starts at 0.
        cued.append({fo.value(QStringLiteral("operation")).toString(), runTimeError(fo),
                     fo.value(QStringLiteral("workbook")).toString(),
                     fo.value(QStringLiteral("sheet")).toString(), fo.value(QStringLiteral("skip")).toInt(0),
                     fo.value(QStringLiteral("times")).toInt(-1), 0,
                     fo.value(QStringLiteral("losesInstance")).toBool(false)});
    }

    // A workbook path that is already known has its layout replaced. Failures are appended after
    // the ones already cued.
    workbooks.insert(books);
    failures += cued;
    if (root.value(QStringLiteral("runningInstance")).isString())
        runningInstanceName = root.value(QStringLiteral("runningInstance")).toString();
    return true;
}

int FakeEngine::quitCount() const
{
    // Counts only instances made by createApplication, because the running instance is never added
    // to instances.
    return int(std::count_if(instances.begin(), instances.end(), [](const auto& a) { return a->hasQuit; }));
}

// Returns the matching log lines without their instance prefix. An operation ending in '=' matches
// as a plain prefix, since its detail follows with no space. Any other operation must be followed
// by a space or the end of the line, so one operation name never matches a longer one that starts
// with it.
QStringList FakeEngine::calls(const QString& operation) const
{
    QStringList out;
    for (const QString& line : log) {
        const QString rest = line.mid(line.indexOf(u' ') + 1);
        if (rest == operation ||
            rest.startsWith(operation + (operation.endsWith(u'=') ? QString() : QStringLiteral(" "))))
            out.append(rest);
    }
    return out;
}

// Simulates loading a document before it is opened. Any previous ahead document is discarded
// first, even if this load then fails.
void FakeEngine::loadAhead(const QString& path, NextUse use)
{
    if (!loadsAhead)
        return;
    discardLoadAhead();
    loadedAhead.append(path);
    aheadUses.append(use);
    if (onLoadAhead)
        onLoadAhead(path);
    // A cued LoadAhead failure matches this path, or any path when it names no workbook. When due,
    // it just leaves nothing loaded instead of raising.
    for (FakeFailure& f : failures) {
        if (f.operation != FakeOp::LoadAhead || (!f.workbook.isEmpty() && f.workbook != path))
            continue;
        ++f.seen;
        if (f.seen > f.skip && (f.times < 0 || f.seen - f.skip <= f.times))
            return;
    }
    const auto it = workbooks.constFind(path);
    // Unknown paths and books that fail to open are not loaded ahead.
    if (it == workbooks.constEnd() || it->openError)
        return;
    if (it->password) {
        // Nobody is asked from work ahead: only the passwords known already are tried.
        bool fits = false;
        const QStringList known = passwordSource ? passwordSource->known() : QStringList();
        for (const QString& p : known) {
            passwordsTried.append(QStringLiteral("(ahead) ") + path + QStringLiteral(": ") + p);
            if (p == *it->password) {
                fits = true;
                break;
            }
        }
        if (!fits)
            return;
    }
    // Keeps the file's version at load time; takeAhead throws the document away if the version has
    // changed since then.
    ahead = AheadDocument{path, fileVersions.value(path), *it};
}

// Asks the source with rising attempt numbers until it gives the right password or gives up. Each
// wrong password is logged and asked again.
void FakeEngine::askPassword(const QString& path, const QString& password)
{
    const QString text = QStringLiteral("The file '%1' is password-protected. ").arg(fileNameOf(path));
    if (!passwordSource)
        throw RunTimeError::engineError(text + QStringLiteral("Remove the password, then try again."));
    for (int attempt = 1;; ++attempt) {
        const std::optional<QString> given = passwordSource->password(path, attempt);
        // The message depends on when the source gave up: before any password, after one wrong
        // password, or after several.
        if (!given) {
            // The real engine's words for each way of giving up.
            const QString why = attempt == 1   ? QStringLiteral("No password was given to open it.")
                                : attempt == 2 ? QStringLiteral("The password given does not open it.")
                                               : QStringLiteral("No password given opens it.");
            throw RunTimeError::engineError(text + why);
        }
        passwordsTried.append(path + QStringLiteral(": ") + *given);
        if (*given == password) {
            passwordSource->opened(path);
            return;
        }
    }
}

void FakeEngine::setPdfOutput(const PdfOutput& output)
{
    // Any fit other than page width or one page is logged as as-set-up.
    const char* fit = output.fit == PdfOutput::Fit::PageWidth ? "page-width"
                      : output.fit == PdfOutput::Fit::OnePage ? "one-page"
                                                              : "as-set-up";
    // Logged as instance 0, since no application is involved. A cued failure here raises before
    // the stored output changes.
    record(0, FakeOp::SetPdfOutput,
           QStringLiteral("archival=%1 fit=%2")
               .arg(output.archival ? QStringLiteral("true") : QStringLiteral("false"),
                    QString::fromLatin1(fit)),
           QString(), QString());
    pdfOutput = output;
}

void FakeEngine::discardLoadAhead()
{
    // Counts only real discards, not calls made when nothing was loaded ahead.
    if (ahead)
        ++discardedAhead;
    ahead.reset();
}

std::optional<FakeWorkbookLayout> FakeEngine::takeAhead(const QString& path)
{
    if (!ahead)
        return std::nullopt;
    std::optional<FakeWorkbookLayout> taken;
    // Needs the same path and the same file version as at load time. On any mismatch the document
    // is discarded and counted, and the open falls back to the normal lookup.
    if (ahead->path == path && ahead->version == fileVersions.value(path)) {
        taken = ahead->layout;
        takenAhead.append(path);
        ahead.reset();
    } else {
        discardLoadAhead();
    }
    return taken;
}

void FakeEngine::record(int instance, const QString& operation, const QString& detail,
                        const QString& workbook, const QString& sheet, bool applyFailures)
{
    // Lines read "#instance operation detail". An operation ending in '=' takes its detail with no
    // space.
    QString line = u'#' + QString::number(instance) + u' ' + operation;
    if (!detail.isEmpty())
        line += (operation.endsWith(u'=') ? QString() : QStringLiteral(" ")) + detail;
    log.append(line);
    // onCall runs for every logged call, including calls about to fail.
    if (onCall)
        onCall(line);
    if (!applyFailures)
        return;
    // Each matching failure, up to the first one that fires, counts the call. For example, skip 1
    // and times 2 pass call 1, raise on calls 2 and 3, and pass every later call.
    for (FakeFailure& f : failures) {
        if (f.operation != operation || (!f.workbook.isEmpty() && f.workbook != workbook) ||
            (!f.sheet.isEmpty() && f.sheet != sheet))
            continue;
        ++f.seen;
        if (f.seen > f.skip && (f.times < 0 || f.seen - f.skip <= f.times)) {
            // FakeApplication::call catches this and marks its instance lost.
            if (f.losesInstance)
                throw EngineInstanceLost(f.error);
            throw f.error;
        }
    }
}

QStringList FakeEngine::printerTexts()
{
    // Without a printer service, the configured knownPrinters list is used. With one, each text is
    // built as "device on port".
    if (!printers)
        return knownPrinters;
    QStringList out;
    for (const PrinterInfo& p : printers->installed())
        out.append(p.deviceName + QStringLiteral(" on ") + p.port);
    return out;
}

void FakeEngine::submit(FakeApplication& app, FakePrintJob job, const QList<QStringList>& pages)
{
    // The job takes the instance's printer and the PDF settings that are current when it is
    // submitted.
    job.instance = app.id;
    job.printer = app.printer;
    job.output = pdfOutput;
    // With a registry, the job also records the output file setting read from it.
    if (registry)
        job.outputFile = registry->queryString(QStringLiteral("Software\\Kestrane PDF Writer"),
                                               QStringLiteral("OutputFile"));
    jobs.append(job);
    // Without a printer service, the job is only recorded and nothing is printed.
    if (!printers)
        return;
    // Takes the device name before the last " on ". A text without it is used whole.
    const qsizetype on = job.printer.lastIndexOf(QStringLiteral(" on "));
    const QString device = on < 0 ? job.printer : job.printer.left(on);
    QString jobFile;
    {
        // The inner scope closes the temporary file before the PDF is written to its path. Turning
        // off auto-remove keeps the file after the object is gone.
        QTemporaryFile tmp(QDir::tempPath() + QStringLiteral("/fake-engine-job-XXXXXX.pdf"));
        tmp.setAutoRemove(false);
        if (!tmp.open())
            throw RunTimeError(75, QStringLiteral("Path/File access error"));
        jobFile = tmp.fileName();
    }
    WriteSimplePdf(jobFile, pages);
    // On a failed print the job file is removed as well, then the error is rethrown.
    try {
        printers->print(device, jobFile, fileNameOf(job.workbook));
    } catch (...) {
        QFile::remove(jobFile);
        throw;
    }
    QFile::remove(jobFile); // the printer may have moved it already
}

// ---------------------------------------------------------------------------------------------

namespace {

// Escapes text for a PDF literal string. Characters below 0x20 or above 0xFF become '?', and
// parentheses and backslashes get a leading backslash.
QByteArray pdfText(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const char b = u < 0x20 || u > 0xFF ? '?' : static_cast<char>(static_cast<unsigned char>(u));
        if (b == '(' || b == ')' || b == '\\')
            out.append('\\');
        out.append(b);
    }
    return out;
}

} // namespace

// Writes a minimal PDF with one page per entry and one text line per string. Objects 1 to 3 are
// the catalog, the page tree and the font, and each page adds a page object and its content
// stream.
void WriteSimplePdf(const QString& hostPath, const QList<QStringList>& pages)
{
    QList<QByteArray> objects; // object n is objects[n - 1]
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append(QByteArray()); // the page tree, filled in below
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    QByteArray kids;
    for (const QStringList& lines : pages) {
        QByteArray content = "BT /F1 14 Tf 18 TL 72 720 Td";
        for (const QString& line : lines)
            content += " (" + pdfText(line) + ") Tj T*";
        content += " ET";
        // The page's object number is one past the current count, with its stream right after it.
        // For example, the first page takes objects 4 and 5 and the second takes 6 and 7.
        const int pageObject = int(objects.size()) + 1;
        objects.append(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
            "/Contents " +
            QByteArray::number(pageObject + 1) + " 0 R >>");
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                       "\nendstream");
        kids += QByteArray::number(pageObject) + " 0 R ";
    }
    // The page tree is filled in last because it must list every page object.
    objects[1] =
        "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(pages.size()) + " >>";

    QByteArray pdf = "%PDF-1.4\n";
    // The byte offset of each object, needed for the cross-reference table.
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table has one more entry than there are objects, for the free object 0.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry is a byte offset zero-padded to ten digits.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    QFile f(hostPath);
    // A failed open or a short write raises the same path/file access error.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(pdf) != pdf.size())
        throw RunTimeError(75, QStringLiteral("Path/File access error"));
}
