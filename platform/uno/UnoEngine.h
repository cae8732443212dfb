// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Engine.h"
#include "platform/uno/UnoEngineOptions.h"

#include <QtGlobal>
#include <memory>

class Printers;
struct EngineState;

// The spreadsheet application stood in for by LibreOffice Calc: one warm office process shared
// by the logical instances that createApplication hands out. Prints are rendered as PDF jobs
// and handed to the active printer through Printers.
class UnoEngine : public ExcelEngine
{
  public:
    explicit UnoEngine(Printers& printers, UnoEngineOptions options = {});
    ~UnoEngine() override;
    UnoEngine(const UnoEngine&) = delete;
    UnoEngine& operator=(const UnoEngine&) = delete;

    std::shared_ptr<ExcelApplication> createApplication() override;
    std::shared_ptr<ExcelApplication> getActiveApplication() override;
    // The load runs on a thread of its own while the program waits; the open that takes the
    // document waits for it to finish.
    // The whole workbook's print is rendered ahead on the same thread when it is asked for.
    void loadAhead(const QString& path, NextUse use) override;
    void discardLoadAhead() override;
    // A workbook is loaded ahead with the source's known passwords only; the source is never
    // asked from the thread that loads.
    void setPasswordSource(PasswordSource* source) override;
    // Archival PDFs are the office's own PDF/A-2b export; scaling is set on the page styles of
    // every document as it is loaded (ahead, too).
    void setPdfOutput(const PdfOutput& output) override;

    // Closes every instance's documents and ends the office process.
    void shutdown();

    // The office process as it runs now: its PID (0 when none runs), whether it runs without a
    // window system, and its resident memory in KiB.
    qint64 enginePid() const;
    bool engineHeadless() const;
    qint64 engineResidentKiB() const;
    // How many opens took a document loaded ahead, since the engine was made.
    int documentsTakenAhead() const;
    // How many prints handed over a rendering made ahead.
    int printsRenderedAhead() const;

  private:
    std::shared_ptr<EngineState> m_state;
};
