// SPDX-License-Identifier: GPL-3.0-or-later

#include "filelist/AddFilesDialog.h"

#include "common/PathHelpers.h"
#include "common/Trap.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Ui.h"

QString AddFilesDialog::tooManyFilesMessage()
{
    return QStringLiteral(
        "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");
}

// Each step runs under the trap with its tag. An error is reported and the next step goes on.
void AddFilesDialog::PushButton1_Click()
{
    Trap trap(m_reporter, kLocation);
    OpenFileDialogSettings settings;
    trap.step(100, [&] { settings.fileName.clear(); });
    trap.step(102, [&] { settings.flags = kFlags; });
    trap.step(104, [&] { settings.dialogTitle = kDialogTitle; });
    trap.step(106, [&] { settings.filter = kFilter; });
    settings.maxFileSize = kMaxFileSize;

    QString fileName;
    bool bufferFull = false;
    // Only the buffer-too-small error is caught here. Any other error is rethrown to the trap,
    // which reports it at 108.
    trap.step(108, [&] {
        try {
            fileName = m_dialog.showOpen(settings);
        } catch (const RunTimeError& e) {
            if (e.number() != ErrorNumber::FileNameBufferTooSmall)
                throw;
            bufferFull = true;
        }
    });
    if (bufferFull) {
        // Nothing of such a selection is added: the returned text is not complete.
        m_ui.messageBox(tooManyFilesMessage(), MsgBoxButtons::Ok, MsgBoxIcon::None);
        return;
    }

    if (trap.test(110, [&] { return fileName.isEmpty(); }))
        return;
    QStringList pieces;
    // One piece is a full path. With more pieces, the first is the folder and the rest are names
    // in it. For example, "C:\A", "x.xlsx" and "y.xlsx" become "C:\A\x.xlsx" and "C:\A\y.xlsx".
    trap.step(112, [&] { pieces = fileName.split(QChar(u'\0')); });
    if (trap.test(114, [&] { return pieces.size() - 1 == 0; })) {
        QString path;
        trap.step(116, [&] { path = pieces.value(0); });
        trap.step(118, [&] { m_list.add(path); });
        return;
    }
    if (trap.test(120, [&] { return pieces.size() - 1 >= 1; })) {
        qsizetype first = 0, last = -1;
        trap.step(122, [&] { first = 1; });
        // If this step fails, last stays -1 and the loop adds no name.
        trap.step(124, [&] { last = pieces.size() - 1; });
        for (qsizetype i = first; i <= last; ++i) {
            QString path;
            trap.step(128, [&] { path = pieces.at(0) + u'\\' + pieces.at(i); });
            // The join puts a '\' after the folder even when the folder already ends in one, such
            // as a drive root. The path is passed through CollapseBackslashes before it is added.
            trap.step(130, [&] { path = CollapseBackslashes(path); });
            trap.step(132, [&] { m_list.add(path); });
        }
    }
}
