// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Engine.h"
#include "platform/EngineDecorator.h"
#include "platform/PrinterTurn.h"
#include "platform/Printers.h"

#include "platform/qt/ResponsiveWait.h"

#include <memory>

// Every engine call through the wait, and the release of an object whose last reference may
// close what it left open in the engine.
struct ResponsiveCalls
{
    template <class F> auto operator()(EngineCall, F&& fn) -> decltype(fn()) { return wait.call(fn); }
    template <class T> void release(std::shared_ptr<T>& object)
    {
        if (object.use_count() == 1)
            wait.run([&] { object.reset(); });
    }

    ResponsiveWait& wait;
};

// Made before the decorated engine that refers to them.
struct ResponsiveCallsHolder
{
    ResponsiveCalls m_responsiveCalls;
};

// The spreadsheet engine as the window calls it: every call (and the release of every object it
// handed out, which may close documents) waits through ResponsiveWait, so the window keeps
// answering while the engine works, and nothing the run reads changes meanwhile. Throwing the
// document loaded ahead away waits for the work still under way on it.
class ResponsiveEngine : private ResponsiveCallsHolder, public DecoratedEngine<ResponsiveCalls>
{
  public:
    ResponsiveEngine(ExcelEngine& engine, ResponsiveWait& wait);

    // The engine asks the source from its own thread; the source is asked on the program's
    // thread, since it may show a box.
    void setPasswordSource(PasswordSource* source) override;

  private:
    class ProgramThreadPasswords : public PasswordSource
    {
      public:
        explicit ProgramThreadPasswords(ResponsiveWait& wait) : m_wait(wait) {}
        std::optional<QString> password(const QString& path, int attempt) override;
        void opened(const QString& path) override;
        QStringList known() override;

        PasswordSource* source = nullptr;

      private:
        ResponsiveWait& m_wait;
    };

    ProgramThreadPasswords m_passwords;
};

// The printers as the window calls them: the hand-over of a job and the wait for the printer's
// turn go through ResponsiveWait.
class ResponsivePrinters : public Printers
{
  public:
    ResponsivePrinters(Printers& printers, ResponsiveWait& wait);

    QList<PrinterInfo> installed() override;
    void print(const QString& deviceName, const QString& jobFile, const QString& documentName) override;
    PrinterTurn& turn() override { return m_turn; }

  private:
    class Turn : public PrinterTurn
    {
      public:
        Turn(Printers& printers, ResponsiveWait& wait) : m_printers(printers), m_wait(wait) {}
        bool take() override;
        void give() override;
        std::chrono::milliseconds wait() const override;

      private:
        Printers& m_printers;
        ResponsiveWait& m_wait;
    };

    Printers& m_printers;
    ResponsiveWait& m_wait;
    Turn m_turn;
};
