#include "platform/qt/ResponsiveEngine.h"

#include "platform/qt/ResponsiveWait.h"

namespace {

// Gives an object back on the wait's thread: the last reference to an instance closes what it
// left open in the engine.
template <typename T> void release(ResponsiveWait& wait, std::shared_ptr<T>& object)
{
    if (object.use_count() == 1)
        wait.run([&] { object.reset(); });
}

class Range : public ExcelRange
{
  public:
    Range(std::shared_ptr<ExcelRange> range, ResponsiveWait& wait) : m(std::move(range)), w(wait) {}
    ~Range() override { release(w, m); }
    void printOut(int copies, bool collate) override
    {
        w.run([&] { m->printOut(copies, collate); });
    }
    void renderPrintOut() override
    {
        w.run([&] { m->renderPrintOut(); });
    }

    std::shared_ptr<ExcelRange> m;
    ResponsiveWait& w;
};

class Worksheet : public ExcelWorksheet
{
  public:
    Worksheet(std::shared_ptr<ExcelWorksheet> sheet, ResponsiveWait& wait) : m(std::move(sheet)), w(wait) {}
    ~Worksheet() override { release(w, m); }
    void select() override
    {
        w.run([&] { m->select(); });
    }
    int usedRangeLastRow() override
    {
        return w.call([&] { return m->usedRangeLastRow(); });
    }
    int usedRangeLastColumn() override
    {
        return w.call([&] { return m->usedRangeLastColumn(); });
    }
    QString cellText(int row, int column) override
    {
        return w.call([&] { return m->cellText(row, column); });
    }
    int index() override
    {
        return w.call([&] { return m->index(); });
    }
    QString name() override
    {
        return w.call([&] { return m->name(); });
    }
    bool visible() override
    {
        return w.call([&] { return m->visible(); });
    }

    std::shared_ptr<ExcelWorksheet> m;
    ResponsiveWait& w;
};

std::shared_ptr<ExcelWorksheet> wrap(std::shared_ptr<ExcelWorksheet> sheet, ResponsiveWait& wait)
{
    return sheet ? std::make_shared<Worksheet>(std::move(sheet), wait) : nullptr;
}

class Workbook : public ExcelWorkbook
{
  public:
    Workbook(std::shared_ptr<ExcelWorkbook> book, ResponsiveWait& wait) : m(std::move(book)), w(wait) {}
    ~Workbook() override { release(w, m); }
    std::vector<std::shared_ptr<ExcelWorksheet>> worksheets() override
    {
        auto sheets = w.call([&] { return m->worksheets(); });
        for (auto& sheet : sheets)
            sheet = wrap(std::move(sheet), w);
        return sheets;
    }
    void printOut(int copies, bool collate) override
    {
        w.run([&] { m->printOut(copies, collate); });
    }
    void renderPrintOut() override
    {
        w.run([&] { m->renderPrintOut(); });
    }
    void close() override
    {
        w.run([&] { m->close(); });
    }

    std::shared_ptr<ExcelWorkbook> m;
    ResponsiveWait& w;
};

std::shared_ptr<ExcelWorkbook> wrap(std::shared_ptr<ExcelWorkbook> book, ResponsiveWait& wait)
{
    return book ? std::make_shared<Workbook>(std::move(book), wait) : nullptr;
}

class Application : public ExcelApplication
{
  public:
    Application(std::shared_ptr<ExcelApplication> app, ResponsiveWait& wait) : m(std::move(app)), w(wait) {}
    ~Application() override { release(w, m); }
    QString defaultProperty() override
    {
        return w.call([&] { return m->defaultProperty(); });
    }
    std::shared_ptr<ExcelWorkbook> workbooksOpen(const QString& path) override
    {
        return wrap(w.call([&] { return m->workbooksOpen(path); }), w);
    }
    int workbooksCount() override
    {
        return w.call([&] { return m->workbooksCount(); });
    }
    std::shared_ptr<ExcelWorkbook> workbooks(int n) override
    {
        return wrap(w.call([&] { return m->workbooks(n); }), w);
    }
    std::shared_ptr<ExcelWorkbook> activeWorkbook() override
    {
        return wrap(w.call([&] { return m->activeWorkbook(); }), w);
    }
    std::shared_ptr<ExcelWorksheet> activeSheet() override
    {
        return wrap(w.call([&] { return m->activeSheet(); }), w);
    }
    void printOutSelectedSheets(int copies, bool collate) override
    {
        w.run([&] { m->printOutSelectedSheets(copies, collate); });
    }
    void renderSelectedSheetsPrintOut() override
    {
        w.run([&] { m->renderSelectedSheetsPrintOut(); });
    }
    bool visible() override
    {
        return w.call([&] { return m->visible(); });
    }
    void setVisible(bool visible) override
    {
        w.run([&] { m->setVisible(visible); });
    }
    std::shared_ptr<ExcelRange> inputBoxRange(const QString& prompt, int type) override
    {
        auto range = w.call([&] { return m->inputBoxRange(prompt, type); });
        return range ? std::make_shared<Range>(std::move(range), w) : nullptr;
    }
    QString activePrinter() override
    {
        return w.call([&] { return m->activePrinter(); });
    }
    void setActivePrinter(const QString& printer) override
    {
        w.run([&] { m->setActivePrinter(printer); });
    }
    void setDisplayAlerts(bool displayAlerts) override
    {
        w.run([&] { m->setDisplayAlerts(displayAlerts); });
    }
    void quit() override
    {
        w.run([&] { m->quit(); });
    }

    std::shared_ptr<ExcelApplication> m;
    ResponsiveWait& w;
};

std::shared_ptr<ExcelApplication> wrap(std::shared_ptr<ExcelApplication> app, ResponsiveWait& wait)
{
    return app ? std::make_shared<Application>(std::move(app), wait) : nullptr;
}

} // namespace

ResponsiveEngine::ResponsiveEngine(ExcelEngine& engine, ResponsiveWait& wait) : m_engine(engine), m_wait(wait)
{
}

std::shared_ptr<ExcelApplication> ResponsiveEngine::createApplication()
{
    return wrap(m_wait.call([&] { return m_engine.createApplication(); }), m_wait);
}

std::shared_ptr<ExcelApplication> ResponsiveEngine::getActiveApplication()
{
    return wrap(m_wait.call([&] { return m_engine.getActiveApplication(); }), m_wait);
}

void ResponsiveEngine::loadAhead(const QString& path, NextUse use)
{
    // Throwing the previous document away waits for the work still under way on it.
    m_wait.run([&] { m_engine.loadAhead(path, use); });
}

void ResponsiveEngine::discardLoadAhead()
{
    m_wait.run([&] { m_engine.discardLoadAhead(); });
}

void ResponsiveEngine::setPasswordSource(PasswordSource* source)
{
    // Forgetting the source waits for work ahead that may still hold its passwords.
    if (source)
        m_passwords.source = source;
    m_wait.run([&] { m_engine.setPasswordSource(source ? &m_passwords : nullptr); });
    m_passwords.source = source;
}

std::optional<QString> ResponsiveEngine::ProgramThreadPasswords::password(const QString& path, int attempt)
{
    std::optional<QString> answer;
    m_wait.onProgramThread([&] {
        if (source)
            answer = source->password(path, attempt);
    });
    return answer;
}

void ResponsiveEngine::ProgramThreadPasswords::opened(const QString& path)
{
    m_wait.onProgramThread([&] {
        if (source)
            source->opened(path);
    });
}

QStringList ResponsiveEngine::ProgramThreadPasswords::known()
{
    QStringList out;
    m_wait.onProgramThread([&] {
        if (source)
            out = source->known();
    });
    return out;
}

ResponsivePrinters::ResponsivePrinters(Printers& printers, ResponsiveWait& wait)
    : m_printers(printers), m_wait(wait), m_turn(printers, wait)
{
}

QList<PrinterInfo> ResponsivePrinters::installed()
{
    return m_printers.installed();
}

void ResponsivePrinters::print(const QString& deviceName, const QString& jobFile, const QString& documentName)
{
    m_wait.run([&] { m_printers.print(deviceName, jobFile, documentName); });
}

bool ResponsivePrinters::Turn::take()
{
    return m_wait.call([&] { return m_printers.turn().take(); });
}

void ResponsivePrinters::Turn::give()
{
    m_printers.turn().give();
}

std::chrono::milliseconds ResponsivePrinters::Turn::wait() const
{
    return m_printers.turn().wait();
}
