#pragma once

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XComponent.hpp>

#include <QFileInfo>
#include <QString>

class EngineProcess;

// Loads workbooks into the engine the one way this program does: read-only, hidden unless
// asked, never running macros or updating links, through an explicit import filter for each
// workbook format, with an interaction handler that refuses every question. What the engine
// could only read as text (or any other fallback) is no workbook.
class WorkbookLoader
{
  public:
    explicit WorkbookLoader(EngineProcess& process);

    // The file that path names, when it can be a workbook at all: raises RunTimeError for one
    // that is missing, a folder, unreadable or empty, before the engine is asked.
    static QFileInfo checkFile(const QString& path);

    // Loads file (one that checkFile accepted). Runs inside a guarded call of the process; raises
    // RunTimeError when the engine refuses the file or reads it as anything but a workbook.
    css::uno::Reference<css::frame::XModel> load(const QFileInfo& file, bool hidden) const;

    // Whether a loaded component is a spreadsheet read by a workbook filter: by the one asked
    // for a .csv, by anything but a fallback filter otherwise.
    static bool isSpreadsheet(const css::uno::Reference<css::lang::XComponent>& component,
                              const QString& suffix);

  private:
    EngineProcess& m_process;
};
