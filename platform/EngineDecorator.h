// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Engine.h"

#include <memory>
#include <utility>
#include <vector>

// An engine whose every call, on it and on every object it hands out, goes through a policy:
// the window's runs each call off its thread (ResponsiveEngine), a benchmark times them. One
// wrapper per interface, here only, so that a method added to an interface is forwarded by
// every decorator at once.
//
// Calls must offer
//   template <class F> auto operator()(EngineCall what, F&& fn) -> decltype(fn())
// which runs fn and gives back its result (or throws what it threw), and
//   template <class T> void release(std::shared_ptr<T>& object)
// which lets a wrapped object go (the last reference to an instance may close what it left
// open in the engine). The policy must outlive the engine and everything it handed out.

// What a call is, for a policy that treats some apart.
enum class EngineCall
{
    Other,
    Open,   // Workbooks.Open
    Render, // the rendering of a print ahead of the printer's turn
    Print,  // a print, from the render (if any) to the hand-over
    Close,  // a workbook's close
};

namespace EngineDecoration {

template <class Calls> class Range : public ExcelRange
{
  public:
    Range(std::shared_ptr<ExcelRange> range, Calls& calls) : m(std::move(range)), c(calls) {}
    ~Range() override { c.release(m); }
    Range(const Range&) = delete;
    Range& operator=(const Range&) = delete;

    void printOut(int copies, bool collate) override
    {
        c(EngineCall::Print, [&] { m->printOut(copies, collate); });
    }
    void renderPrintOut() override
    {
        c(EngineCall::Render, [&] { m->renderPrintOut(); });
    }

  private:
    std::shared_ptr<ExcelRange> m;
    Calls& c;
};

template <class Calls> class Worksheet : public ExcelWorksheet
{
  public:
    Worksheet(std::shared_ptr<ExcelWorksheet> sheet, Calls& calls) : m(std::move(sheet)), c(calls) {}
    ~Worksheet() override { c.release(m); }
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    void select() override
    {
        c(EngineCall::Other, [&] { m->select(); });
    }
    int usedRangeLastRow() override
    {
        return c(EngineCall::Other, [&] { return m->usedRangeLastRow(); });
    }
    int usedRangeLastColumn() override
    {
        return c(EngineCall::Other, [&] { return m->usedRangeLastColumn(); });
    }
    QString cellText(int row, int column) override
    {
        return c(EngineCall::Other, [&] { return m->cellText(row, column); });
    }
    int index() override
    {
        return c(EngineCall::Other, [&] { return m->index(); });
    }
    QString name() override
    {
        return c(EngineCall::Other, [&] { return m->name(); });
    }
    bool visible() override
    {
        return c(EngineCall::Other, [&] { return m->visible(); });
    }

  private:
    std::shared_ptr<ExcelWorksheet> m;
    Calls& c;
};

template <class Calls>
std::shared_ptr<ExcelWorksheet> wrap(std::shared_ptr<ExcelWorksheet> sheet, Calls& calls)
{
    return sheet ? std::make_shared<Worksheet<Calls>>(std::move(sheet), calls) : nullptr;
}

template <class Calls> class Workbook : public ExcelWorkbook
{
  public:
    Workbook(std::shared_ptr<ExcelWorkbook> book, Calls& calls) : m(std::move(book)), c(calls) {}
    ~Workbook() override { c.release(m); }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    std::vector<std::shared_ptr<ExcelWorksheet>> worksheets() override
    {
        auto sheets = c(EngineCall::Other, [&] { return m->worksheets(); });
        for (auto& sheet : sheets)
            sheet = wrap(std::move(sheet), c);
        return sheets;
    }
    void printOut(int copies, bool collate) override
    {
        c(EngineCall::Print, [&] { m->printOut(copies, collate); });
    }
    void renderPrintOut() override
    {
        c(EngineCall::Render, [&] { m->renderPrintOut(); });
    }
    void close() override
    {
        c(EngineCall::Close, [&] { m->close(); });
    }

  private:
    std::shared_ptr<ExcelWorkbook> m;
    Calls& c;
};

template <class Calls> std::shared_ptr<ExcelWorkbook> wrap(std::shared_ptr<ExcelWorkbook> book, Calls& calls)
{
    return book ? std::make_shared<Workbook<Calls>>(std::move(book), calls) : nullptr;
}

template <class Calls> class Application : public ExcelApplication
{
  public:
    Application(std::shared_ptr<ExcelApplication> app, Calls& calls) : m(std::move(app)), c(calls) {}
    ~Application() override { c.release(m); }
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    QString defaultProperty() override
    {
        return c(EngineCall::Other, [&] { return m->defaultProperty(); });
    }
    std::shared_ptr<ExcelWorkbook> workbooksOpen(const QString& path) override
    {
        return wrap(c(EngineCall::Open, [&] { return m->workbooksOpen(path); }), c);
    }
    int workbooksCount() override
    {
        return c(EngineCall::Other, [&] { return m->workbooksCount(); });
    }
    std::shared_ptr<ExcelWorkbook> workbooks(int n) override
    {
        return wrap(c(EngineCall::Other, [&] { return m->workbooks(n); }), c);
    }
    std::shared_ptr<ExcelWorkbook> activeWorkbook() override
    {
        return wrap(c(EngineCall::Other, [&] { return m->activeWorkbook(); }), c);
    }
    std::shared_ptr<ExcelWorksheet> activeSheet() override
    {
        return wrap(c(EngineCall::Other, [&] { return m->activeSheet(); }), c);
    }
    void printOutSelectedSheets(int copies, bool collate) override
    {
        c(EngineCall::Print, [&] { m->printOutSelectedSheets(copies, collate); });
    }
    void renderSelectedSheetsPrintOut() override
    {
        c(EngineCall::Render, [&] { m->renderSelectedSheetsPrintOut(); });
    }
    bool visible() override
    {
        return c(EngineCall::Other, [&] { return m->visible(); });
    }
    void setVisible(bool visible) override
    {
        c(EngineCall::Other, [&] { m->setVisible(visible); });
    }
    std::shared_ptr<ExcelRange> inputBoxRange(const QString& prompt, int type) override
    {
        auto range = c(EngineCall::Other, [&] { return m->inputBoxRange(prompt, type); });
        return range ? std::make_shared<Range<Calls>>(std::move(range), c) : nullptr;
    }
    QString activePrinter() override
    {
        return c(EngineCall::Other, [&] { return m->activePrinter(); });
    }
    void setActivePrinter(const QString& printer) override
    {
        c(EngineCall::Other, [&] { m->setActivePrinter(printer); });
    }
    void setDisplayAlerts(bool displayAlerts) override
    {
        c(EngineCall::Other, [&] { m->setDisplayAlerts(displayAlerts); });
    }
    void quit() override
    {
        c(EngineCall::Other, [&] { m->quit(); });
    }

  private:
    std::shared_ptr<ExcelApplication> m;
    Calls& c;
};

template <class Calls>
std::shared_ptr<ExcelApplication> wrap(std::shared_ptr<ExcelApplication> app, Calls& calls)
{
    return app ? std::make_shared<Application<Calls>>(std::move(app), calls) : nullptr;
}

} // namespace EngineDecoration

template <class Calls> class DecoratedEngine : public ExcelEngine
{
  public:
    DecoratedEngine(ExcelEngine& engine, Calls& calls) : m_engine(engine), m_calls(calls) {}

    std::shared_ptr<ExcelApplication> createApplication() override
    {
        return EngineDecoration::wrap(
            m_calls(EngineCall::Other, [&] { return m_engine.createApplication(); }), m_calls);
    }
    std::shared_ptr<ExcelApplication> getActiveApplication() override
    {
        return EngineDecoration::wrap(
            m_calls(EngineCall::Other, [&] { return m_engine.getActiveApplication(); }), m_calls);
    }
    void loadAhead(const QString& path, NextUse use) override
    {
        m_calls(EngineCall::Other, [&] { m_engine.loadAhead(path, use); });
    }
    void discardLoadAhead() override
    {
        m_calls(EngineCall::Other, [&] { m_engine.discardLoadAhead(); });
    }
    void setPasswordSource(PasswordSource* source) override
    {
        m_calls(EngineCall::Other, [&] { m_engine.setPasswordSource(source); });
    }
    void setPdfOutput(const PdfOutput& output) override
    {
        m_calls(EngineCall::Other, [&] { m_engine.setPdfOutput(output); });
    }

  protected:
    ExcelEngine& engine() { return m_engine; }
    Calls& calls() { return m_calls; }

  private:
    ExcelEngine& m_engine;
    Calls& m_calls;
};
