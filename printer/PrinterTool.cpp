// SPDX-License-Identifier: GPL-3.0-or-later

// kestrane-printer: installs, removes and lists this user's printers.

#include "platform/RunTimeError.h"
#include "printer/PdfWriter.h"
#include "printer/PrinterList.h"

#include <QString>
#include <QTextStream>

namespace {

// Exit status 2 marks a wrong command line.
int usage(QTextStream& err)
{
    err << "usage: kestrane-printer install|uninstall|list\n"
           "  install    adds \""
        << PdfWriter::kName << "\" on " << PdfWriter::kPort
        << " to your printers\n"
           "  uninstall  removes it\n"
           "  list       shows your printers, one \"<device name> on <port>\" per line\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Exactly one argument, the command, is accepted.
    if (argc != 2)
        return usage(err);
    const QString command = QString::fromLocal8Bit(argv[1]);
    PrinterList list;
    try {
        // This runs before the command is matched, so even "list" and an unknown command read the
        // system lists. A failure to read them exits 1 through the catch.
        const QString forEveryone = list.systemFileInstalling(PdfWriter::kName);
        if (command == u"install") {
            // add returns false when the printer is already in the merged list, so the message
            // says where it already is.
            if (list.add(PrinterInfo{PdfWriter::kName, PdfWriter::kPort}))
                out << PdfWriter::kName << " installed on " << PdfWriter::kPort << " (" << list.filePath()
                    << ").\n";
            else if (!forEveryone.isEmpty())
                out << PdfWriter::kName << " is already installed for every user (" << forEveryone << ").\n";
            else
                out << PdfWriter::kName << " is already installed (" << list.filePath() << ").\n";
            return 0;
        }
        if (command == u"uninstall") {
            if (list.remove(PdfWriter::kName))
                out << PdfWriter::kName << " removed (" << list.filePath() << ").\n";
            else if (forEveryone.isEmpty())
                out << PdfWriter::kName << " was not installed.\n";
            // When the printer is also installed for everyone, this note follows the "removed"
            // message, so both can appear in one run.
            if (!forEveryone.isEmpty())
                out << PdfWriter::kName << " stays installed for every user (" << forEveryone
                    << "); removing the orvelle package removes it.\n";
            return 0;
        }
        if (command == u"list") {
            for (const PrinterInfo& p : list.printers())
                out << p.deviceName << " on " << p.port << '\n';
            return 0;
        }
    } catch (const RunTimeError& e) {
        // Any list failure is one line on standard error and exit status 1.
        err << "kestrane-printer: " << e.description() << '\n';
        return 1;
    }
    // An unknown command falls out of the try block to the usage text.
    return usage(err);
}
