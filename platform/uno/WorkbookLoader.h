// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Engine.h"

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XComponent.hpp>

#include <QFileInfo>
#include <QString>

class EngineProcess;

// Loads workbooks into the engine the one way this program does: read-only, hidden unless
// asked, never running macros or updating links, through the import filter of the format the
// file's bytes show, with an interaction handler that refuses every question. What the engine
// could only read as text (or any other fallback) is no workbook.
class WorkbookLoader
{
  public:
    explicit WorkbookLoader(EngineProcess& process);

    // The file that path names, when it can be a workbook at all: raises RunTimeError for one
    // that is missing, a folder, unreadable, empty or no workbook by its first bytes, before
    // the engine is asked.
    static QFileInfo checkFile(const QString& path);

    // Loads file (one that checkFile accepted), decrypted with password when one is given, its
    // prints scaled as fit says. Runs inside a guarded call of the process. Returns no model when
    // the file needs a password to open and none, or a wrong one, was given; raises RunTimeError
    // when the engine refuses the file otherwise, reads it as anything but a workbook, or cannot
    // scale its prints.
    css::uno::Reference<css::frame::XModel> load(const QFileInfo& file, bool hidden,
                                                 const QString& password = {},
                                                 PdfOutput::Fit fit = PdfOutput::Fit::AsSetUp) const;

    // Whether a loaded component is a spreadsheet read by the filter asked for, or at least by
    // no fallback filter: text and web pages are workbooks only where their bytes said so.
    static bool isSpreadsheet(const css::uno::Reference<css::lang::XComponent>& component,
                              const QString& filter);

  private:
    EngineProcess& m_process;
};
