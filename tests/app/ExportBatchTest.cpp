// SPDX-License-Identifier: GPL-3.0-or-later

// The command line's batch log: whatever order the engines report in, the lines come out as one
// engine would give them, and a PDF name belongs to the first workbook in list order.

#include "app/ExportBatch.h"
#include "support/FakeUi.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// This is the place suffix that errorLine puts at the end of each refused-name line; it matches
// the 320 passed to claim.
const QString kWhere = u"(in Quennet2021/08/31.Form1.PushButton2_Click at line 320)"_s;

// Returns the texts the fake UI received, in order, that is, the batch log as printed.
QStringList shown(const FakeUi& ui)
{
    QStringList lines;
    for (const ShownMessage& m : ui.messages)
        lines.append(m.text);
    return lines;
}

// Builds the expected refusal: the refused workbook, the PDF, the workbook that made it, the
// advice to use --naming both or --beside, and the place suffix.
QString refusedLine(const QString& workbook, const QString& pdf, const QString& owner)
{
    return u"error: "_s + workbook + u": File already exists: "_s + pdf +
           u" is the PDF that this run made for "_s + owner +
           u"; this workbook's PDF does not replace it. Use --naming both or --beside to give each "_s +
           u"workbook PDFs of its own. "_s + kWhere;
}

// Records whether a claimLater callback ran. An empty refused means the name was granted.
struct Answer
{
    bool given = false;
    std::optional<RunTimeError> refused;
};

// The Answer is captured by reference, so it must outlive the callback.
std::function<void(std::optional<RunTimeError>)> into(Answer& answer)
{
    return [&answer](std::optional<RunTimeError> refused) {
        answer.given = true;
        answer.refused = refused;
    };
}

TEST(ExportBatch, LinesComeOutInListOrderWhateverOrderTheEnginesFinishIn)
{
    FakeUi ui;
    // Paths are shown without the drive letter and with slashes, e.g. C:\in\a.xlsx becomes
    // /in/a.xlsx.
    BatchLog log(ui, {u"C:\\in\\a.xlsx"_s, u"C:\\in\\b.xlsx"_s, u"C:\\in\\c.xlsx"_s});
    log.started(1);
    log.started(2);
    log.line(2, u"b says"_s, false);
    log.finished(2);
    // b has finished, but its lines wait until every workbook before it is done, so only a's
    // header is out.
    EXPECT_EQ(shown(ui), QStringList{u"[1/3] Processing: /in/a.xlsx"_s});
    log.started(3);
    // a is the workbook at the head of the list, so its line is printed at once; c's line stays
    // held. This error line makes anyError true.
    log.line(1, u"error: a failed"_s, true);
    log.line(3, u"c says"_s, false);
    EXPECT_EQ(shown(ui).size(), 2);
    log.finished(1);
    EXPECT_FALSE(log.allFinished());
    log.finished(3);
    EXPECT_TRUE(log.allFinished());
    EXPECT_TRUE(log.anyError());
    EXPECT_EQ(shown(ui), (QStringList{u"[1/3] Processing: /in/a.xlsx"_s, u"error: a failed"_s,
                                      u"[2/3] Processing: /in/b.xlsx"_s, u"b says"_s,
                                      u"[3/3] Processing: /in/c.xlsx"_s, u"c says"_s}));
}

// A name already made by an earlier workbook is refused with error 58. The refused workbook may
// still claim a different name.
TEST(ExportBatch, ALaterWorkbookIsRefusedANameAnEarlierOneMade)
{
    FakeUi ui;
    BatchLog log(ui, {u"C:\\a\\Q1.xls"_s, u"C:\\b\\Q1.xlsx"_s});
    log.started(1);
    EXPECT_NO_THROW(log.claim(1, u"C:\\out\\Q1.pdf"_s, 320));
    // The same workbook may make its own name again; the case of the drive letter does not matter.
    EXPECT_NO_THROW(log.claim(1, u"c:\\out\\\\Q1.pdf"_s, 320));
    log.finished(1);
    log.started(2);
    try {
        log.claim(2, u"C:\\out\\Q1.pdf"_s, 320);
        ADD_FAILURE() << "the name was handed out twice";
    } catch (const RunTimeError& e) {
        EXPECT_EQ(e.number(), 58);
        EXPECT_EQ(refusedLine(u"/b/Q1.xlsx"_s, u"/out/Q1.pdf"_s, u"/a/Q1.xls"_s),
                  errorLine(u"/b/Q1.xlsx"_s, e.description(),
                            u"in Quennet2021/08/31.Form1.PushButton2_Click "_s, 320));
    }
    EXPECT_NO_THROW(log.claim(2, u"C:\\out\\Q1 - Sheet1.pdf"_s, 320));
}

// b claimed the name first and is granted it at once. When a, earlier in the list, claims the same
// name, a's answer waits until b finishes, and then a takes it over. The refusal is logged as one
// of b's lines, between the lines b wrote before and after a's claim.
TEST(ExportBatch, AnEarlierWorkbookTakesOverANameALaterOneMadeFirst)
{
    FakeUi ui;
    BatchLog log(ui, {u"C:\\a\\Q1.xls"_s, u"C:\\b\\Q1.xlsx"_s});
    log.started(1);
    log.started(2);
    log.line(2, u"first line of b"_s, false);
    Answer later;
    log.claimLater(2, u"C:\\out\\Q1.pdf"_s, 320, into(later));
    EXPECT_TRUE(later.given);
    EXPECT_FALSE(later.refused);

    // The later workbook is still making it: the earlier one waits for it to be done.
    Answer earlier;
    log.claimLater(1, u"C:\\out\\Q1.pdf"_s, 320, into(earlier));
    // There is no answer yet, because workbook 2 is still running.
    EXPECT_FALSE(earlier.given);
    log.line(2, u"last line of b"_s, false);
    log.finished(2);
    ASSERT_TRUE(earlier.given);
    EXPECT_FALSE(earlier.refused);
    log.finished(1);

    EXPECT_TRUE(log.anyError());
    EXPECT_EQ(shown(ui), (QStringList{u"[1/2] Processing: /a/Q1.xls"_s, u"[2/2] Processing: /b/Q1.xlsx"_s,
                                      u"first line of b"_s,
                                      refusedLine(u"/b/Q1.xlsx"_s, u"/out/Q1.pdf"_s, u"/a/Q1.xls"_s),
                                      u"last line of b"_s}));
}

// lost writes an error line with the given reason and counts the workbook as finished. Later
// workbooks start and finish as usual.
TEST(ExportBatch, AWorkbookWhoseEngineEndedIsReportedAndTheRestGoOn)
{
    FakeUi ui;
    BatchLog log(ui, {u"C:\\a.xlsx"_s, u"C:\\b.xlsx"_s});
    log.started(1);
    log.lost(1, u"the process exporting it ended unexpectedly"_s);
    log.started(2);
    log.finished(2);
    EXPECT_TRUE(log.allFinished());
    EXPECT_TRUE(log.anyError());
    EXPECT_EQ(shown(ui), (QStringList{u"[1/2] Processing: /a.xlsx"_s,
                                      u"error: /a.xlsx: the process exporting it ended unexpectedly"_s,
                                      u"[2/2] Processing: /b.xlsx"_s}));
}

} // namespace
