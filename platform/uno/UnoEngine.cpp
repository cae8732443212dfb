#include "platform/uno/UnoEngine.h"

#include "platform/HostPath.h"
#include "platform/Printers.h"
#include "platform/RunTimeError.h"
#include "platform/uno/EngineProcess.h"
#include "platform/uno/LoadInteraction.h"
#include "platform/uno/UnoSupport.h"
#include "platform/uno/UserOffice.h"

#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/drawing/XDrawPages.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/FrameSearchFlag.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XController2.hpp>
#include <com/sun/star/frame/XLoadable.hpp>
#include <com/sun/star/frame/XModel2.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XFrames.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XRangeSelection.hpp>
#include <com/sun/star/sheet/XRangeSelectionListener.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/view/XRenderable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <sys/stat.h>

using namespace css;
using UnoSupport::property;
using UnoSupport::toOU;
using UnoSupport::toQ;

namespace {

const QString kApplicationName = QStringLiteral("Microsoft Excel");
constexpr int kRemoteServerUnavailable = 462;
constexpr int kCannotCreateObject = 429;

RunTimeError disconnected()
{
    // What a client sees when it calls an object whose application has gone.
    return RunTimeError(kRemoteServerUnavailable, QStringLiteral("The remote server machine does not exist or is unavailable"));
}

// Where a description points the user: the workbook by its file name, and the sheet where one
// is involved. After a run over many workbooks the report is all the user has to go on.
QString placeOf(const QString& fileName, const QString& sheetName = {})
{
    return sheetName.isEmpty() ? QStringLiteral("'%1'").arg(fileName)
                               : QStringLiteral("the sheet '%1' of '%2'").arg(sheetName, fileName);
}

RunTimeError objectDefinedError(const QString& place = {})
{
    const QString text = QStringLiteral("Application-defined or object-defined error");
    return RunTimeError::engineError(place.isEmpty() ? text : QStringLiteral("%1 in %2").arg(text, place));
}

RunTimeError nothingToPrint(const QString& place, const QString& what)
{
    return RunTimeError::engineError(QStringLiteral("Nothing to print in %1: %2.").arg(place, what));
}

// The engine's own failures (its messages, a call that ran out of time, its death) know nothing
// of the workbook they happened to; the engine's descriptions that name it already pass as they
// are. Errors in the runtime's fixed wording keep it.
RunTimeError naming(const RunTimeError& error, const QString& fileName)
{
    if (error.number() != ErrorNumber::EngineMethodFailed || fileName.isEmpty() ||
        error.description().contains(QStringLiteral("'%1'").arg(fileName)))
        return error;
    return RunTimeError::engineError(QStringLiteral("%1 (workbook '%2')").arg(error.description(), fileName));
}

// The name of the sheet that a selection to print lies on; "" for the whole workbook.
QString sheetOfSelection(const uno::Reference<frame::XModel>& model, const uno::Any& selection)
{
    if (!selection.hasValue())
        return {};
    uno::Reference<container::XNamed> named(selection, uno::UNO_QUERY);
    if (!named.is()) {
        const uno::Reference<sheet::XCellRangeAddressable> range(selection, uno::UNO_QUERY);
        if (!range.is())
            return {};
        const uno::Reference<container::XIndexAccess> sheets(
            uno::Reference<sheet::XSpreadsheetDocument>(model, uno::UNO_QUERY_THROW)->getSheets(),
            uno::UNO_QUERY_THROW);
        named.set(sheets->getByIndex(range->getRangeAddress().Sheet), uno::UNO_QUERY);
    }
    return named.is() ? toQ(named->getName()) : QString();
}

// The import filter for each workbook format: an explicit filter keeps the engine from quietly
// reading a damaged or foreign file as text.
QString importFilterFor(const QString& suffix)
{
    static const QHash<QString, QString> filters = {
        {QStringLiteral("xls"), QStringLiteral("MS Excel 97")},
        {QStringLiteral("xlt"), QStringLiteral("MS Excel 97 Vorlage/Template")},
        {QStringLiteral("xlsx"), QStringLiteral("Calc MS Excel 2007 XML")},
        {QStringLiteral("xlsm"), QStringLiteral("Calc MS Excel 2007 XML")},
        {QStringLiteral("xltx"), QStringLiteral("Calc MS Excel 2007 XML")},
        {QStringLiteral("xltm"), QStringLiteral("Calc MS Excel 2007 XML")},
        {QStringLiteral("xlsb"), QStringLiteral("Calc MS Excel 2007 Binary")},
        {QStringLiteral("ods"), QStringLiteral("calc8")},
        {QStringLiteral("ots"), QStringLiteral("calc8_template")},
        {QStringLiteral("fods"), QStringLiteral("OpenDocument Spreadsheet Flat XML")},
        {QStringLiteral("csv"), QStringLiteral("Text - txt - csv (StarCalc)")},
    };
    return filters.value(suffix.toLower());
}

// Filters that read any file at all; a workbook that ends up in one of them was not read as a
// workbook.
bool isFallbackFilter(const QString& filter)
{
    return filter.contains(QStringLiteral("Text"), Qt::CaseInsensitive) || filter.contains(QStringLiteral("HTML"))
        || filter == QStringLiteral("SYLK") || filter == QStringLiteral("DIF") || filter == QStringLiteral("dBase");
}

// A sheet without values, text, formulas or drawn objects prints nothing. The engine must not
// be asked to print one on its own: it then renders whatever it rendered last.
bool isBlank(const uno::Reference<frame::XModel>& model, const uno::Reference<sheet::XSpreadsheet>& sheet)
{
    using namespace sheet::CellFlags;
    const uno::Reference<sheet::XCellRangesQuery> query(sheet, uno::UNO_QUERY_THROW);
    if (query->queryContentCells(VALUE | DATETIME | STRING | FORMULA)->getCount() > 0)
        return false;
    const sal_Int16 index = uno::Reference<sheet::XCellRangeAddressable>(sheet, uno::UNO_QUERY_THROW)->getRangeAddress().Sheet;
    const uno::Reference<drawing::XDrawPagesSupplier> drawings(model, uno::UNO_QUERY_THROW);
    const uno::Reference<container::XIndexAccess> shapes(drawings->getDrawPages()->getByIndex(index), uno::UNO_QUERY_THROW);
    return shapes->getCount() == 0;
}

// A document is loaded without a window; the first operation that needs its view (selecting a
// sheet, the active sheet, showing it, picking cells) gives it one, as the office's own loader
// would: a new top frame with the document's default view.
uno::Reference<frame::XController> viewOf(const uno::Reference<frame::XModel>& model,
                                          const uno::Reference<frame::XDesktop2>& desktop, bool show)
{
    uno::Reference<frame::XController> controller = model->getCurrentController();
    if (controller.is())
        return controller;
    const uno::Reference<frame::XFrame> frame = desktop->findFrame("_blank", frame::FrameSearchFlag::CREATE);
    const uno::Reference<frame::XModel2> model2(model, uno::UNO_QUERY_THROW);
    const uno::Reference<frame::XController2> created =
        model2->createViewController("Default", uno::Sequence<beans::PropertyValue>(), frame);
    const uno::Reference<frame::XController> view(created, uno::UNO_QUERY_THROW);
    view->attachModel(model);
    model->connectController(view);
    frame->setComponent(created->getComponentWindow(), view);
    view->attachFrame(frame);
    model->setCurrentController(view);
    frame->getContainerWindow()->setVisible(show);
    return view;
}

bool isVisible(const uno::Reference<sheet::XSpreadsheet>& sheet)
{
    bool shown = true;
    uno::Reference<beans::XPropertySet>(sheet, uno::UNO_QUERY_THROW)->getPropertyValue("IsVisible") >>= shown;
    return shown;
}

// The pages of the selected sheets within the whole workbook's rendering, as a page range
// ("1-2,5"), when the view has several sheets selected; a null text when it has one. Each
// sheet's pages are counted on their own (hidden and blank sheets have none in the whole).
// The positions of the sheets selected in the view when there are several (a group); several
// selected sheets come as one range on each of them.
std::set<sal_Int16> selectedSheets(const uno::Reference<frame::XController>& view)
{
    std::set<sal_Int16> selected;
    const uno::Reference<view::XSelectionSupplier> supplier(view, uno::UNO_QUERY_THROW);
    if (const uno::Reference<sheet::XSheetCellRanges> ranges(supplier->getSelection(), uno::UNO_QUERY);
        ranges.is()) {
        for (const auto& address : ranges->getRangeAddresses())
            selected.insert(address.Sheet);
    }
    return selected;
}

QString selectedSheetsPageRange(const uno::Reference<frame::XModel>& model,
                                const uno::Reference<frame::XController>& view)
{
    const std::set<sal_Int16> selected = selectedSheets(view);
    if (selected.size() < 2)
        return {};

    const uno::Reference<view::XRenderable> renderable(model, uno::UNO_QUERY_THROW);
    const uno::Sequence<beans::PropertyValue> noOptions;
    const uno::Reference<container::XIndexAccess> sheets(
        uno::Reference<sheet::XSpreadsheetDocument>(model, uno::UNO_QUERY_THROW)->getSheets(),
        uno::UNO_QUERY_THROW);
    QStringList parts;
    sal_Int32 page = 0;
    for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
        const uno::Reference<sheet::XSpreadsheet> sheet(sheets->getByIndex(i), uno::UNO_QUERY_THROW);
        if (!isVisible(sheet) || isBlank(model, sheet))
            continue;
        const sal_Int32 count = renderable->getRendererCount(uno::Any(sheet), noOptions);
        if (count > 0 && selected.count(static_cast<sal_Int16>(i)))
            parts.append(QStringLiteral("%1-%2").arg(page + 1).arg(page + count));
        page += count;
    }
    if (page == 0)
        return QStringLiteral("");
    // Pages counted sheet by sheet must add up to the whole, or the range would pick another
    // sheet's pages.
    if (page != renderable->getRendererCount(uno::Any(model), noOptions))
        throw RunTimeError::engineError(
            QStringLiteral("The pages of the selected sheets could not be told apart from the others."));
    return parts.isEmpty() ? QStringLiteral("") : parts.join(u',');
}

class RangeSelectionWaiter : public cppu::WeakImplHelper1<sheet::XRangeSelectionListener>
{
public:
    void SAL_CALL done(const sheet::RangeSelectionEvent& event) override { finish(toQ(event.RangeDescriptor), true); }
    void SAL_CALL aborted(const sheet::RangeSelectionEvent&) override { finish({}, false); }
    void SAL_CALL disposing(const lang::EventObject&) override { finish({}, false); }

    // Waits for the answer while checking that the engine lives; the program's window keeps
    // painting, but takes no input meanwhile.
    std::optional<QString> wait(const std::function<bool()>& alive)
    {
        std::unique_lock lock(m_mutex);
        while (!m_finished) {
            m_answered.wait_for(lock, std::chrono::milliseconds(50));
            if (m_finished)
                break;
            lock.unlock();
            if (QCoreApplication::instance())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
            const bool live = alive();
            lock.lock();
            if (!live)
                return std::nullopt;
        }
        if (!m_chosen)
            return QString();
        return m_answer;
    }

private:
    void finish(const QString& answer, bool chosen)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_finished)
                return;
            m_finished = true;
            m_chosen = chosen;
            m_answer = answer;
        }
        m_answered.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_answered;
    bool m_finished = false;
    bool m_chosen = false;
    QString m_answer;
};

// ---------------------------------------------------------------------------------------------
// Loading a workbook

// What one load of a file made: a workbook, or why it is none.
enum class LoadResult
{
    Workbook,
    Refused,
    NotAWorkbook
};

// The load every workbook gets: hidden unless shown, read-only, macros never run, links never
// updated, every question refused by the interaction handler.
std::vector<beans::PropertyValue> loadArguments(bool hidden,
                                                const rtl::Reference<LoadInteraction>& interaction,
                                                const QString& filter, const QString& suffix)
{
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
    if (suffix == QStringLiteral("csv")) // comma, double quote, UTF-8, from line 1
        args.push_back(property("FilterOptions", uno::Any(OUString("44,34,76,1"))));
    return args;
}

// Loads the file at url into the office. Failures of the bridge (a dead office) leave as UNO
// runtime exceptions; a file the office refuses or does not read as a workbook gives no model.
LoadResult loadModel(const uno::Reference<uno::XComponentContext>& context,
                     const uno::Reference<frame::XDesktop2>& desktop, const OUString& url,
                     const std::vector<beans::PropertyValue>& args, const QString& filter,
                     const QString& suffix, uno::Reference<frame::XModel>& loaded)
{
    uno::Reference<lang::XComponent> component;
    try {
        if (filter.isEmpty()) {
            // The format is left to the office's detection, which needs its own loader.
            uno::Reference<frame::XComponentLoader> loader(desktop, uno::UNO_QUERY_THROW);
            component = loader->loadComponentFromURL(url, "_blank", 0, UnoSupport::sequence(args));
        } else {
            // Without a window: printing needs none, and a view is made when one is needed.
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
        return LoadResult::Refused;
    }
    if (!component.is())
        return LoadResult::Refused;
    loaded.set(component, uno::UNO_QUERY);
    uno::Reference<lang::XServiceInfo> service(component, uno::UNO_QUERY);
    bool workbook =
        loaded.is() && service.is() && service->supportsService("com.sun.star.sheet.SpreadsheetDocument");
    if (workbook) {
        QString usedFilter;
        for (const auto& a : loaded->getArgs()) {
            OUString value;
            if (a.Name == "FilterName" && (a.Value >>= value))
                usedFilter = toQ(value);
        }
        workbook = suffix == QStringLiteral("csv") ? usedFilter == filter : !isFallbackFilter(usedFilter);
    }
    if (!workbook) {
        loaded.clear();
        uno::Reference<util::XCloseable> closeable(component, uno::UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
        return LoadResult::NotAWorkbook;
    }
    return LoadResult::Workbook;
}

// What identifies the file a document was loaded from: a file replaced, rewritten or touched
// since is another file.
struct FileStamp
{
    qint64 size = -1;
    qint64 modifiedNs = 0;
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stampOf(const QString& hostPath)
{
    struct stat st;
    if (::stat(QFile::encodeName(hostPath).constData(), &st) != 0)
        return std::nullopt;
    return FileStamp{qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     st.st_dev, st.st_ino};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared state

namespace {
struct DocState
{
    uno::Reference<frame::XModel> model;
    QString fileName;
    bool closed = false;
};
} // namespace

struct UnoEngine::State
{
    State(Printers& printers, UnoEngineOptions options)
        : printers(printers)
        , options(std::move(options))
        , process(EngineProcessSettings{this->options.officeProgramDir, this->options.profileRoot, this->options.headless})
    {
    }

    Printers& printers;
    UnoEngineOptions options;
    EngineProcess process;
    int documentsSinceStart = 0;
    int jobNumber = 0;
    // Every document opened through this engine, so that shutting down can close them all.
    std::vector<std::weak_ptr<DocState>> documents;

    // The one document loaded ahead: while it loads (on a thread of its own, as the program
    // waits) and until an open takes it or it is thrown away.
    struct Ahead
    {
        QString path; // as the open names it
        QString hostPath;
        FileStamp stamp; // of the file before it was loaded
        quint64 generation = 0;
        std::shared_future<uno::Reference<frame::XModel>> model; // empty when the load failed
    };
    std::optional<Ahead> ahead;
    // The office process on which a load ahead was last started: should it die, the instances
    // of that process can still end without a word (their prints were all done before).
    std::optional<quint64> loadAheadOn;
    int takenAhead = 0;

    // The load ahead's result. One that outlasts an open's deadline has hung the office, which
    // is stopped as a hung open would stop it.
    uno::Reference<frame::XModel> finishLoadAhead()
    {
        if (ahead->model.wait_for(options.openDeadline) == std::future_status::timeout) {
            process.kill();
            ahead->model.wait();
        }
        return ahead->model.get();
    }

    void discardLoadAhead()
    {
        if (!ahead)
            return;
        const uno::Reference<frame::XModel> model = finishLoadAhead();
        const quint64 generation = ahead->generation;
        ahead.reset();
        if (!model.is() || generation != process.generation() || !process.isRunning())
            return;
        try {
            process.guarded(options.callDeadline, [&] {
                uno::Reference<util::XCloseable> closeable(model, uno::UNO_QUERY);
                if (closeable.is())
                    closeable->close(true);
            });
        } catch (const RunTimeError&) {
            // An office that has gone took the document with it.
        }
    }

    // The document loaded ahead for an open of path on an instance of this office process,
    // when the file is still the one that was loaded; otherwise none, and the document is
    // thrown away.
    uno::Reference<frame::XModel> takeLoadedAhead(const QString& path, const QString& hostPath,
                                                  quint64 generation, bool hidden)
    {
        if (!ahead)
            return {};
        if (hidden && ahead->path == path && ahead->hostPath == hostPath && ahead->generation == generation) {
            const uno::Reference<frame::XModel> model = finishLoadAhead();
            if (model.is() && stampOf(hostPath) == std::optional<FileStamp>(ahead->stamp) &&
                process.generation() == generation && process.isRunning()) {
                ahead.reset();
                ++takenAhead;
                return model;
            }
        }
        discardLoadAhead();
        return {};
    }

    int openDocuments()
    {
        std::erase_if(documents, [](const auto& d) {
            const auto doc = d.lock();
            return !doc || doc->closed;
        });
        return static_cast<int>(documents.size());
    }
};

namespace {

using EngineState = UnoEngine::State;

struct AppState
{
    std::shared_ptr<EngineState> engine;
    quint64 generation = 0;
    bool quit = false;
    bool visible = false;
    mutable std::optional<RunTimeError> lostReason;
    std::optional<PrinterInfo> printer;
    std::vector<std::shared_ptr<DocState>> documents;

    // An instance that nobody holds any more leaves no documents behind in the engine.
    ~AppState()
    {
        for (const auto& doc : documents)
            closeDocument(*doc);
    }

    EngineProcess& process() const { return engine->process; }

    // Every call starts here: an instance that quit, or whose engine process has gone since,
    // answers nothing any more. Once lost, it stays lost without asking the engine again, so
    // a hung engine costs one deadline and a dead one no more waiting.
    void checkLive() const
    {
        if (quit)
            throw disconnected();
        if (lostReason)
            throw EngineInstanceLost(*lostReason);
        if (engineGone()) {
            const auto doc = activeDocument();
            lose(naming(engine->process.stoppedError(), doc ? doc->fileName : QString()));
        }
    }

    // The office died while it loaded a workbook ahead, after this instance's work was done.
    bool diedDuringLoadAhead() const { return engineGone() && engine->loadAheadOn == generation; }

    bool engineGone() const
    {
        return generation != engine->process.generation() || !engine->process.isRunning();
    }

    [[noreturn]] void lose(const RunTimeError& reason) const
    {
        lostReason = reason;
        throw EngineInstanceLost(reason);
    }

    // A guarded call that failed because the engine died, or was stopped at its deadline,
    // loses the instance; any other failure is the call's own.
    // Failures name the workbook the call was made for (fileName; none when empty).
    template <typename F>
    auto guarded(const QString& fileName, std::chrono::milliseconds limit, F&& fn) -> decltype(fn())
    {
        try {
            return engine->process.guarded(limit, std::forward<F>(fn));
        } catch (const EngineInstanceLost&) {
            throw;
        } catch (const RunTimeError& e) {
            const RunTimeError named = naming(e, fileName);
            if (engineGone())
                lose(named);
            throw named;
        }
    }

    template<typename F>
    auto call(F&& fn) -> decltype(fn())
    {
        checkLive();
        const auto doc = activeDocument();
        return guarded(doc ? doc->fileName : QString(), engine->options.callDeadline, std::forward<F>(fn));
    }

    std::shared_ptr<DocState> activeDocument() const
    {
        for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
            if (!(*it)->closed)
                return *it;
        }
        return nullptr;
    }

    void closeDocument(DocState& doc)
    {
        if (doc.closed)
            return;
        doc.closed = true;
        try {
            call([&] {
                uno::Reference<util::XCloseable> closeable(doc.model, uno::UNO_QUERY);
                if (closeable.is())
                    closeable->close(true);
                else if (doc.model.is())
                    doc.model->dispose();
            });
        } catch (const RunTimeError&) {
            // An engine that has gone took the document with it.
        }
        doc.model.clear();
    }

    // The document's view, made when first needed (inside a guarded call).
    uno::Reference<frame::XController> view(DocState& doc) const
    {
        return viewOf(doc.model, engine->process.desktop(), visible && !engine->process.headless());
    }

    void showWindows(bool show)
    {
        for (const auto& doc : documents) {
            if (doc->closed)
                continue;
            call([&] {
                if (!show && !doc->model->getCurrentController().is())
                    return;
                const auto controller = viewOf(doc->model, engine->process.desktop(), show);
                if (controller->getFrame().is())
                    controller->getFrame()->getContainerWindow()->setVisible(show);
            });
        }
    }

    PrinterInfo currentPrinter()
    {
        if (!printer) {
            const auto installed = engine->printers.installed();
            if (installed.isEmpty())
                throw RunTimeError::engineError(QStringLiteral("No printer is installed. Add a printer, then try again."));
            printer = installed.first();
        }
        return *printer;
    }

    // Renders what a print of selection would put on paper as a PDF job, and hands it to the
    // active printer. Nothing to print gives no job and an error, as a real print does.
    // A page range ("1-2,5") prints those pages of the whole workbook's rendering.
    void print(DocState& doc, const uno::Any& selection, const QString& nothingText,
               const QString& pageRange = {})
    {
        const QString place =
            placeOf(doc.fileName, call([&] { return sheetOfSelection(doc.model, selection); }));
        const PrinterInfo target = currentPrinter();
        const QString job = engine->process.jobFolder() + QStringLiteral("/job-%1.pdf").arg(++engine->jobNumber);
        guarded(doc.fileName, engine->options.printDeadline, [&] {
            uno::Reference<sheet::XSpreadsheet> sheet(selection, uno::UNO_QUERY);
            if (sheet.is() && isBlank(doc.model, sheet))
                throw nothingToPrint(place, nothingText);
            if (!selection.hasValue()) {
                const uno::Reference<container::XIndexAccess> all(
                    uno::Reference<sheet::XSpreadsheetDocument>(doc.model, uno::UNO_QUERY_THROW)->getSheets(), uno::UNO_QUERY_THROW);
                bool anything = false;
                for (sal_Int32 i = 0; i < all->getCount() && !anything; ++i) {
                    const uno::Reference<sheet::XSpreadsheet> each(all->getByIndex(i), uno::UNO_QUERY_THROW);
                    anything = isVisible(each) && !isBlank(doc.model, each);
                }
                if (!anything)
                    throw nothingToPrint(place, nothingText);
            }
            uno::Reference<view::XRenderable> renderable(doc.model, uno::UNO_QUERY_THROW);
            const uno::Sequence<beans::PropertyValue> noOptions;
            // The PDF export renders "everything" as a selection of the document itself.
            const uno::Any what = selection.hasValue() ? selection : uno::Any(doc.model);
            const sal_Int32 count = renderable->getRendererCount(what, noOptions);
            // The engine reports one (blank) page when there is nothing at all: only a real page
            // has a place on a sheet.
            bool pages = count > 1;
            if (count == 1) {
                const auto first = renderable->getRenderer(0, what, noOptions);
                for (const auto& p : first) {
                    if (p.Name == "CalcPagePos" || p.Name == "SourceRange")
                        pages = true;
                }
            }
            if (!pages)
                throw nothingToPrint(place, nothingText);
            std::vector<beans::PropertyValue> filterData;
            if (selection.hasValue())
                filterData.push_back(property("Selection", selection));
            if (!pageRange.isEmpty())
                filterData.push_back(property("PageRange", uno::Any(toOU(pageRange))));
            std::vector<beans::PropertyValue> args = {
                property("FilterName", uno::Any(OUString("calc_pdf_Export"))),
                property("FilterData", uno::Any(UnoSupport::sequence(filterData))),
                property("Overwrite", uno::Any(true)),
            };
            uno::Reference<frame::XStorable> storable(doc.model, uno::UNO_QUERY_THROW);
            storable->storeToURL(toOU(QUrl::fromLocalFile(job).toString(QUrl::FullyEncoded)), UnoSupport::sequence(args));
        });
        if (QFileInfo(job).size() <= 0) {
            QFile::remove(job);
            throw RunTimeError::engineError(
                QStringLiteral("The spreadsheet engine did not produce the print job of %1.").arg(place));
        }
        try {
            engine->printers.print(target.deviceName, job, doc.fileName);
        } catch (...) {
            QFile::remove(job);
            throw;
        }
        QFile::remove(job);
    }
};

class UnoRange : public ExcelRange
{
public:
    UnoRange(std::shared_ptr<AppState> app, std::shared_ptr<DocState> doc, uno::Reference<table::XCellRange> range)
        : m_app(std::move(app)), m_doc(std::move(doc)), m_range(std::move(range))
    {
    }

    void printOut(int copies, bool) override
    {
        if (copies < 1)
            throw objectDefinedError(placeOf(m_doc->fileName));
        if (m_doc->closed)
            throw disconnected();
        const bool empty = m_app->call([&] {
            const auto address = uno::Reference<sheet::XCellRangeAddressable>(m_range, uno::UNO_QUERY_THROW)->getRangeAddress();
            const qint64 cells = qint64(address.EndColumn - address.StartColumn + 1) * (address.EndRow - address.StartRow + 1);
            const auto emptyRanges = uno::Reference<sheet::XCellRangesQuery>(m_range, uno::UNO_QUERY_THROW)->queryEmptyCells();
            qint64 emptyCells = 0;
            for (const auto& a : emptyRanges->getRangeAddresses())
                emptyCells += qint64(a.EndColumn - a.StartColumn + 1) * (a.EndRow - a.StartRow + 1);
            return emptyCells >= cells;
        });
        if (empty) {
            const QString sheet =
                m_app->call([&] { return sheetOfSelection(m_doc->model, uno::Any(m_range)); });
            throw nothingToPrint(placeOf(m_doc->fileName, sheet),
                                 QStringLiteral("the selected cells are empty"));
        }
        m_app->print(*m_doc, uno::Any(m_range), QStringLiteral("the selected cells are empty"));
    }

private:
    std::shared_ptr<AppState> m_app;
    std::shared_ptr<DocState> m_doc;
    uno::Reference<table::XCellRange> m_range;
};

class UnoWorksheet : public ExcelWorksheet
{
public:
    UnoWorksheet(std::shared_ptr<AppState> app, std::shared_ptr<DocState> doc, uno::Reference<sheet::XSpreadsheet> sheet,
                 int index)
        : m_app(std::move(app)), m_doc(std::move(doc)), m_sheet(std::move(sheet)), m_index(index)
    {
    }

    void select() override
    {
        live();
        if (!visible())
            throw RunTimeError::engineError(
                QStringLiteral("Select method of Worksheet class failed: %1 is hidden.")
                    .arg(placeOf(m_doc->fileName, name())));
        m_app->call([&] {
            const auto controller = m_app->view(*m_doc);
            uno::Reference<sheet::XSpreadsheetView> view(controller, uno::UNO_QUERY_THROW);
            view->setActiveSheet(m_sheet);
            // Going to a sheet of a group keeps the group; the sheet alone is selected only
            // when it is reached from a sheet outside the group (or when the group is every
            // sheet).
            const std::set<sal_Int16> group = selectedSheets(controller);
            if (group.size() < 2)
                return;
            const uno::Reference<container::XIndexAccess> sheets(
                uno::Reference<sheet::XSpreadsheetDocument>(m_doc->model, uno::UNO_QUERY_THROW)->getSheets(),
                uno::UNO_QUERY_THROW);
            uno::Reference<sheet::XSpreadsheet> away;
            for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
                const uno::Reference<sheet::XSpreadsheet> other(sheets->getByIndex(i), uno::UNO_QUERY_THROW);
                if (i == m_index - 1 || !isVisible(other))
                    continue;
                if (!away.is() || !group.count(static_cast<sal_Int16>(i)))
                    away = other;
                if (!group.count(static_cast<sal_Int16>(i)))
                    break;
            }
            if (away.is()) {
                view->setActiveSheet(away);
                view->setActiveSheet(m_sheet);
            }
        });
    }

    int usedRangeLastRow() override { return usedArea().EndRow + 1; }
    int usedRangeLastColumn() override { return usedArea().EndColumn + 1; }

    QString cellText(int row, int column) override
    {
        live();
        if (row < 1 || column < 1)
            throw objectDefinedError(placeOf(m_doc->fileName, name()));
        return m_app->call([&] {
            try {
                const auto cell = m_sheet->getCellByPosition(column - 1, row - 1);
                return toQ(uno::Reference<text::XText>(cell, uno::UNO_QUERY_THROW)->getString());
            } catch (const lang::IndexOutOfBoundsException&) {
                const QString sheet =
                    toQ(uno::Reference<container::XNamed>(m_sheet, uno::UNO_QUERY_THROW)->getName());
                throw objectDefinedError(placeOf(m_doc->fileName, sheet));
            }
        });
    }

    int index() override
    {
        live();
        return m_index;
    }

    QString name() override
    {
        live();
        return m_app->call([&] { return toQ(uno::Reference<container::XNamed>(m_sheet, uno::UNO_QUERY_THROW)->getName()); });
    }

    bool visible() override
    {
        live();
        return m_app->call([&] { return isVisible(m_sheet); });
    }

private:
    void live() const
    {
        if (m_doc->closed)
            throw disconnected();
        m_app->checkLive();
    }

    table::CellRangeAddress usedArea()
    {
        live();
        return m_app->call([&] {
            const auto cursor = m_sheet->createCursor();
            uno::Reference<sheet::XUsedAreaCursor> used(cursor, uno::UNO_QUERY_THROW);
            used->gotoStartOfUsedArea(false);
            used->gotoEndOfUsedArea(true);
            return uno::Reference<sheet::XCellRangeAddressable>(cursor, uno::UNO_QUERY_THROW)->getRangeAddress();
        });
    }

    std::shared_ptr<AppState> m_app;
    std::shared_ptr<DocState> m_doc;
    uno::Reference<sheet::XSpreadsheet> m_sheet;
    int m_index;
};

std::vector<std::shared_ptr<ExcelWorksheet>> sheetsOf(const std::shared_ptr<AppState>& app, const std::shared_ptr<DocState>& doc)
{
    return app->call([&] {
        std::vector<std::shared_ptr<ExcelWorksheet>> sheets;
        uno::Reference<sheet::XSpreadsheetDocument> spreadsheet(doc->model, uno::UNO_QUERY_THROW);
        uno::Reference<container::XIndexAccess> all(spreadsheet->getSheets(), uno::UNO_QUERY_THROW);
        const sal_Int32 count = all->getCount();
        for (sal_Int32 i = 0; i < count; ++i) {
            uno::Reference<sheet::XSpreadsheet> sheet(all->getByIndex(i), uno::UNO_QUERY_THROW);
            sheets.push_back(std::make_shared<UnoWorksheet>(app, doc, sheet, i + 1));
        }
        return sheets;
    });
}

class UnoWorkbook : public ExcelWorkbook
{
public:
    UnoWorkbook(std::shared_ptr<AppState> app, std::shared_ptr<DocState> doc)
        : m_app(std::move(app)), m_doc(std::move(doc))
    {
    }

    // Chart sheets of an .xlsx come in as ordinary sheets holding a chart, so they are listed
    // here too; such a sheet's used range is A1 and its A1 is empty, so a sheet-by-sheet run
    // treats it as an empty sheet.
    std::vector<std::shared_ptr<ExcelWorksheet>> worksheets() override
    {
        live();
        return sheetsOf(m_app, m_doc);
    }

    void printOut(int copies, bool) override
    {
        live();
        if (copies < 1)
            throw objectDefinedError(placeOf(m_doc->fileName));
        m_app->print(*m_doc, uno::Any(), QStringLiteral("the workbook has no visible sheet with anything on it"));
    }

    void close() override
    {
        // The load ahead that killed the office costs only that load: this document went with
        // the office, so closing it has nothing left to do.
        if (!m_doc->closed && m_app->diedDuringLoadAhead()) {
            m_doc->closed = true;
            m_doc->model.clear();
            return;
        }
        live();
        m_app->closeDocument(*m_doc);
    }

private:
    void live() const
    {
        if (m_doc->closed)
            throw disconnected();
        m_app->checkLive();
    }

    std::shared_ptr<AppState> m_app;
    std::shared_ptr<DocState> m_doc;
};

class UnoApplication : public ExcelApplication
{
public:
    explicit UnoApplication(std::shared_ptr<AppState> state)
        : m_state(std::move(state))
    {
    }

    QString defaultProperty() override
    {
        m_state->checkLive();
        return kApplicationName;
    }

    std::shared_ptr<ExcelWorkbook> workbooksOpen(const QString& path) override;

    int workbooksCount() override
    {
        m_state->checkLive();
        return static_cast<int>(std::count_if(m_state->documents.begin(), m_state->documents.end(),
                                              [](const auto& d) { return !d->closed; }));
    }

    std::shared_ptr<ExcelWorkbook> workbooks(int n) override
    {
        m_state->checkLive();
        int position = 0;
        for (const auto& doc : m_state->documents) {
            if (!doc->closed && ++position == n)
                return std::make_shared<UnoWorkbook>(m_state, doc);
        }
        throw RunTimeError::subscriptOutOfRange();
    }

    std::shared_ptr<ExcelWorkbook> activeWorkbook() override
    {
        m_state->checkLive();
        const auto doc = m_state->activeDocument();
        if (!doc)
            throw RunTimeError::objectNotSet();
        return std::make_shared<UnoWorkbook>(m_state, doc);
    }

    std::shared_ptr<ExcelWorksheet> activeSheet() override
    {
        m_state->checkLive();
        const auto doc = m_state->activeDocument();
        if (!doc)
            throw RunTimeError::objectNotSet();
        return activeSheetOf(doc);
    }

    void printOutSelectedSheets(int copies, bool) override
    {
        m_state->checkLive();
        if (copies < 1)
            throw objectDefinedError();
        const auto doc = m_state->activeDocument();
        if (!doc)
            throw RunTimeError::objectNotSet();
        // A workbook may come with several sheets selected (a group); selecting a sheet makes it
        // the only one.
        const QString pages = m_state->call([&] { return selectedSheetsPageRange(*doc); });
        if (pages.isNull()) {
            const auto sheet = m_state->call([&] {
                uno::Reference<sheet::XSpreadsheetView> view(m_state->view(*doc), uno::UNO_QUERY_THROW);
                return view->getActiveSheet();
            });
            m_state->print(*doc, uno::Any(sheet), QStringLiteral("the selected sheet is empty"));
            return;
        }
        if (pages.isEmpty())
            throw nothingToPrint(placeOf(doc->fileName), QStringLiteral("the selected sheets are empty"));
        m_state->print(*doc, uno::Any(), QStringLiteral("the selected sheets are empty"), pages);
    }

    bool visible() override
    {
        m_state->checkLive();
        return m_state->visible;
    }

    void setVisible(bool visible) override
    {
        m_state->checkLive();
        m_state->showWindows(visible);
        m_state->visible = visible;
    }

    std::shared_ptr<ExcelRange> inputBoxRange(const QString& prompt, int type) override;

    QString activePrinter() override
    {
        m_state->checkLive();
        const PrinterInfo p = m_state->currentPrinter();
        return p.deviceName + QStringLiteral(" on ") + p.port;
    }

    void setActivePrinter(const QString& printer) override
    {
        m_state->checkLive();
        for (const PrinterInfo& p : m_state->engine->printers.installed()) {
            if (!printer.isEmpty() && (p.deviceName + QStringLiteral(" on ") + p.port == printer || p.deviceName == printer)) {
                m_state->printer = p;
                return;
            }
        }
        throw RunTimeError::engineError(QStringLiteral("Method 'ActivePrinter' of object '_Application' failed"));
    }

    void setDisplayAlerts(bool) override
    {
        // Nothing this engine does ever prompts (every request is refused by our interaction
        // handler), so there are no alerts to switch off; the call only has to find the
        // instance alive (or gone only with a load ahead, which costs nothing but that load).
        if (!m_state->quit && m_state->diedDuringLoadAhead())
            return;
        m_state->checkLive();
    }

    void quit() override
    {
        if (m_state->quit)
            throw disconnected();
        quitQuietly();
    }

private:
  QString selectedSheetsPageRange(DocState& doc)
  {
      return ::selectedSheetsPageRange(doc.model, m_state->view(doc));
  }

    void quitQuietly()
    {
        for (const auto& doc : m_state->documents)
            m_state->closeDocument(*doc);
        m_state->documents.clear();
        m_state->quit = true;
    }

    std::shared_ptr<ExcelWorksheet> activeSheetOf(const std::shared_ptr<DocState>& doc)
    {
        const auto name = m_state->call([&] {
            uno::Reference<sheet::XSpreadsheetView> view(m_state->view(*doc), uno::UNO_QUERY_THROW);
            return uno::Reference<container::XNamed>(view->getActiveSheet(), uno::UNO_QUERY_THROW)->getName();
        });
        for (const auto& sheet : sheetsOf(m_state, doc)) {
            if (sheet->name() == toQ(name))
                return sheet;
        }
        throw objectDefinedError(placeOf(doc->fileName));
    }

    std::shared_ptr<AppState> m_state;
};

std::shared_ptr<ExcelWorkbook> UnoApplication::workbooksOpen(const QString& path)
{
    m_state->checkLive();
    const auto host = HostPath::toHost(path);
    const QFileInfo info(host.value_or(QString()));
    if (!host || !info.exists())
        throw RunTimeError::engineError(
            QStringLiteral("'%1' could not be found. Check the spelling of the file name, and verify that the file location is correct.")
                .arg(path));
    const QString name = info.fileName();
    const auto damaged = [&name] {
        return RunTimeError::engineError(QStringLiteral("The file '%1' is damaged or is not a workbook.").arg(name));
    };
    if (info.isDir())
        throw damaged();
    if (!info.isReadable())
        throw RunTimeError::engineError(QStringLiteral("The file '%1' cannot be read: permission denied.").arg(name));
    if (info.size() == 0)
        throw RunTimeError::engineError(QStringLiteral("The file '%1' is empty (0 bytes), so it is not a workbook.").arg(name));

    const QString suffix = info.suffix().toLower();
    const QString filter = importFilterFor(suffix);
    rtl::Reference<LoadInteraction> interaction(new LoadInteraction);
    const std::vector<beans::PropertyValue> args =
        loadArguments(!m_state->visible || m_state->process().headless(), interaction, filter, suffix);
    const OUString url = toOU(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded));

    const auto refused = [&]() -> RunTimeError {
        switch (interaction->request()) {
        case LoadInteraction::Request::Password:
            return RunTimeError::engineError(
                QStringLiteral("The file '%1' is password-protected. Remove the password, then try again.").arg(name));
        case LoadInteraction::Request::InputOutput:
            return RunTimeError::engineError(
                QStringLiteral("The file '%1' could not be read (%2).").arg(name, interaction->detail()));
        default:
            return damaged();
        }
    };

    ++m_state->engine->documentsSinceStart;
    m_state->checkLive();
    uno::Reference<frame::XModel> model = m_state->engine->takeLoadedAhead(
        path, host.value(), m_state->generation, !m_state->visible || m_state->process().headless());
    if (!model.is()) {
        model = m_state->guarded(name, m_state->engine->options.openDeadline, [&] {
            uno::Reference<frame::XModel> loaded;
            switch (loadModel(m_state->process().context(), m_state->process().desktop(), url, args, filter,
                              suffix, loaded)) {
            case LoadResult::Refused:
                throw refused();
            case LoadResult::NotAWorkbook:
                throw damaged();
            case LoadResult::Workbook:
                break;
            }
            return loaded;
        });
    }

    auto doc = std::make_shared<DocState>();
    doc->model = model;
    doc->fileName = name;
    if (m_state->visible && !m_state->process().headless())
        m_state->call([&] { m_state->view(*doc); });
    m_state->documents.push_back(doc);
    m_state->engine->documents.push_back(doc);
    return std::make_shared<UnoWorkbook>(m_state, doc);
}

std::shared_ptr<ExcelRange> UnoApplication::inputBoxRange(const QString& prompt, int type)
{
    m_state->checkLive();
    if (type != 8)
        throw RunTimeError::invalidProcedureCall();
    const auto doc = m_state->activeDocument();
    if (!doc)
        throw RunTimeError::objectNotSet();
    if (m_state->process().headless())
        throw RunTimeError::engineError(
            QStringLiteral(
                "Picking cells in '%1' needs the spreadsheet engine's window, and no display is available.")
                .arg(doc->fileName));

    rtl::Reference<RangeSelectionWaiter> waiter(new RangeSelectionWaiter);
    uno::Reference<sheet::XRangeSelection> selection;
    m_state->call([&] {
        const auto controller = viewOf(doc->model, m_state->process().desktop(), true);
        const auto window = controller->getFrame()->getContainerWindow();
        window->setVisible(true);
        // In front of the program's own window, where the user is looking.
        if (uno::Reference<awt::XTopWindow> top(window, uno::UNO_QUERY); top.is())
            top->toFront();
        controller->getFrame()->activate();
        selection.set(controller, uno::UNO_QUERY_THROW);
        selection->addRangeSelectionListener(uno::Reference<sheet::XRangeSelectionListener>(waiter.get()));
        controller->addEventListener(uno::Reference<lang::XEventListener>(waiter.get()));
        std::vector<beans::PropertyValue> args = {
            property("Title", uno::Any(toOU(prompt))),
            property("CloseOnMouseRelease", uno::Any(false)),
        };
        selection->startRangeSelection(UnoSupport::sequence(args));
    });
    m_state->visible = true;

    // The user may take as long as they like; only the engine's death ends the wait early.
    const auto answer = waiter->wait([this] { return m_state->process().isRunning(); });
    if (!answer) {
        m_state->checkLive();
        return nullptr;
    }
    try {
        m_state->call([&] { selection->removeRangeSelectionListener(uno::Reference<sheet::XRangeSelectionListener>(waiter.get())); });
    } catch (const RunTimeError&) {
        // The document may have been closed by the user.
    }
    if (answer->isEmpty())
        return nullptr;

    const auto range = m_state->call([&]() -> uno::Reference<table::XCellRange> {
        uno::Reference<lang::XMultiServiceFactory> factory(doc->model, uno::UNO_QUERY_THROW);
        uno::Reference<beans::XPropertySet> conversion(
            factory->createInstance("com.sun.star.table.CellRangeAddressConversion"), uno::UNO_QUERY_THROW);
        table::CellRangeAddress address;
        try {
            conversion->setPropertyValue("UserInterfaceRepresentation", uno::Any(toOU(*answer)));
            conversion->getPropertyValue("Address") >>= address;
        } catch (const lang::IllegalArgumentException&) {
            return {};
        }
        uno::Reference<sheet::XSpreadsheetDocument> spreadsheet(doc->model, uno::UNO_QUERY_THROW);
        uno::Reference<container::XIndexAccess> sheets(spreadsheet->getSheets(), uno::UNO_QUERY_THROW);
        uno::Reference<sheet::XSpreadsheet> sheet(sheets->getByIndex(address.Sheet), uno::UNO_QUERY_THROW);
        return sheet->getCellRangeByPosition(address.StartColumn, address.StartRow, address.EndColumn, address.EndRow);
    });
    if (!range.is())
        return nullptr;
    return std::make_shared<UnoRange>(m_state, doc, range);
}

// The user's own running office: only its name may be read.
class UserOfficeApplication : public ExcelApplication
{
public:
    QString defaultProperty() override { return kApplicationName; }
    std::shared_ptr<ExcelWorkbook> workbooksOpen(const QString&) override { throw refused(); }
    int workbooksCount() override { throw refused(); }
    std::shared_ptr<ExcelWorkbook> workbooks(int) override { throw refused(); }
    std::shared_ptr<ExcelWorkbook> activeWorkbook() override { throw refused(); }
    std::shared_ptr<ExcelWorksheet> activeSheet() override { throw refused(); }
    void printOutSelectedSheets(int, bool) override { throw refused(); }
    bool visible() override { throw refused(); }
    void setVisible(bool) override { throw refused(); }
    std::shared_ptr<ExcelRange> inputBoxRange(const QString&, int) override { throw refused(); }
    QString activePrinter() override { throw refused(); }
    void setActivePrinter(const QString&) override { throw refused(); }
    void setDisplayAlerts(bool) override { throw refused(); }
    void quit() override { throw refused(); }

private:
    static RunTimeError refused()
    {
        return RunTimeError::engineError(QStringLiteral("The spreadsheet application that you run yourself is left alone."));
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------

UnoEngine::UnoEngine(Printers& printers, UnoEngineOptions options)
    : m_state(std::make_shared<State>(printers, std::move(options)))
{
}

UnoEngine::~UnoEngine()
{
    shutdown();
}

std::shared_ptr<ExcelApplication> UnoEngine::createApplication()
{
    EngineProcess& process = m_state->process;
    // An engine that hung or broke between two instances is replaced here, before it can cost
    // the next workbook its open: a stopped one costs this one deadline.
    if (process.isRunning()) {
        try {
            process.guarded(m_state->options.callDeadline,
                            [&] { return process.desktop()->getFrames()->getCount(); });
        } catch (const RunTimeError&) {
            process.kill();
        }
    }
    if (process.isRunning() && m_state->documentsSinceStart >= m_state->options.recycleAfterDocuments
        && m_state->openDocuments() == 0) {
        m_state->discardLoadAhead();
        process.stop(std::chrono::seconds(3));
    }
    if (!process.isRunning()) {
        m_state->discardLoadAhead(); // it went with the office
        process.ensureRunning();
        m_state->documentsSinceStart = 0;
        m_state->documents.clear();
    }
    auto app = std::make_shared<AppState>();
    app->engine = m_state;
    app->generation = process.generation();
    return std::make_shared<UnoApplication>(app);
}

std::shared_ptr<ExcelApplication> UnoEngine::getActiveApplication()
{
    if (!UserOffice::isRunning())
        throw RunTimeError(kCannotCreateObject, QStringLiteral("ActiveX component can't create object"));
    return std::make_shared<UserOfficeApplication>();
}

void UnoEngine::loadAhead(const QString& path)
{
    try {
        m_state->discardLoadAhead();
        EngineProcess& process = m_state->process;
        const std::optional<QString> host = HostPath::toHost(path);
        if (!host || !process.isRunning())
            return;
        const QFileInfo info(*host);
        // What the open refuses before loading is left to the open.
        if (!info.exists() || info.isDir() || !info.isReadable() || info.size() == 0)
            return;
        const std::optional<FileStamp> stamp = stampOf(*host);
        if (!stamp)
            return;
        const QString suffix = info.suffix().toLower();
        const QString filter = importFilterFor(suffix);
        const rtl::Reference<LoadInteraction> interaction(new LoadInteraction);
        const std::vector<beans::PropertyValue> args = loadArguments(true, interaction, filter, suffix);
        const OUString url = toOU(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded));
        const uno::Reference<uno::XComponentContext> context = process.context();
        const uno::Reference<frame::XDesktop2> desktop = process.desktop();
        State::Ahead ahead{path, *host, *stamp, process.generation(), {}};
        ahead.model = std::async(std::launch::async, [=]() -> uno::Reference<frame::XModel> {
                          try {
                              uno::Reference<frame::XModel> loaded;
                              if (loadModel(context, desktop, url, args, filter, suffix, loaded) ==
                                  LoadResult::Workbook)
                                  return loaded;
                          } catch (...) {
                              // Forgotten: the open loads afresh and reports what it finds.
                          }
                          return {};
                      }).share();
        m_state->loadAheadOn = process.generation();
        m_state->ahead = std::move(ahead);
    } catch (...) {
        // A load ahead that cannot even start is no one's concern.
    }
}

int UnoEngine::documentsTakenAhead() const
{
    return m_state->takenAhead;
}

void UnoEngine::discardLoadAhead()
{
    m_state->discardLoadAhead();
}

void UnoEngine::shutdown()
{
    m_state->discardLoadAhead();
    EngineProcess& process = m_state->process;
    if (process.isRunning()) {
        for (const auto& weak : m_state->documents) {
            const auto doc = weak.lock();
            if (!doc || doc->closed || !process.isRunning())
                continue;
            try {
                process.guarded(m_state->options.callDeadline, [&] {
                    uno::Reference<sheet::XRangeSelection> picking(doc->model->getCurrentController(), uno::UNO_QUERY);
                    if (picking.is())
                        picking->abortRangeSelection();
                    uno::Reference<util::XCloseable> closeable(doc->model, uno::UNO_QUERY);
                    if (closeable.is())
                        closeable->close(true);
                });
            } catch (const RunTimeError&) {
                // Ending the process below takes the rest.
            }
            doc->closed = true;
            doc->model.clear();
        }
    }
    m_state->documents.clear();
    // Instances still held elsewhere find their engine gone.
    process.stop(std::chrono::seconds(3));
}

qint64 UnoEngine::enginePid() const
{
    return m_state->process.pid() > 0 ? m_state->process.pid() : 0;
}

bool UnoEngine::engineHeadless() const
{
    return m_state->process.headless();
}

qint64 UnoEngine::engineResidentKiB() const
{
    return m_state->process.residentKiB();
}
