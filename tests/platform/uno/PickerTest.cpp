// SPDX-License-Identifier: GPL-3.0-or-later

// Picking a block of cells in the engine's own window, with a user played by xdotool on a
// private X server.

#include "EngineFixture.h"

#include <QProcess>

#include <thread>

namespace {

// The same text is the picker's prompt and the window name xdotool searches for, so the two stay
// in step.
const QString kPrompt = QStringLiteral("Highlight a block of cells with mouse");

// Plays the user: waits for the picker's window, focuses it and types, as a person would with
// the keyboard (XTEST events to the focused window).
class User
{
  public:
    // typed: text for the reference box (may be empty); finalKey ends the pick.
    User(QString typed, QString finalKey)
    {
        // The thread starts with the object, so it runs while inputBoxRange blocks the test's
        // thread; it captures this only to set m_found.
        m_thread = std::thread([typed = std::move(typed), finalKey = std::move(finalKey), this] {
            // Runs xdotool with a ten-second limit, killing a hung process; true only on a normal
            // exit with code 0, with standard output put in out when asked.
            const auto xdotool = [](const QStringList& args, QString* out = nullptr) {
                QProcess p;
                p.start(QStringLiteral(ORVELLE_XDOTOOL), args);
                if (!p.waitForFinished(10000)) {
                    p.kill();
                    p.waitForFinished();
                    return false;
                }
                if (out)
                    *out = QString::fromUtf8(p.readAllStandardOutput());
                return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
            };
            // Polls every 300 ms for up to 60 seconds; if no window appears by then, the thread
            // ends with m_found still false.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                QString found;
                if (!xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), kPrompt},
                             &found))
                    continue;
                // The search may list several windows, one id per line; the last one is taken.
                const QString window = found.trimmed().split(u'\n').last().trimmed();
                if (window.isEmpty() ||
                    !xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}))
                    continue;
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (!typed.isEmpty()) {
                    // Selecting the reference box first makes the typed text replace what it held
                    // rather than add to it; --delay sets 20 ms between keys.
                    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
                    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), typed});
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                }
                // Set before the final key: that key ends the pick, so once inputBoxRange returns,
                // found() already reads true.
                m_found = true;
                xdotool({QStringLiteral("key"), finalKey});
                return;
            }
        });
    }
    // Leaving a User's scope waits for its thread, up to the 60-second limit if the window never
    // came.
    ~User() { m_thread.join(); }
    bool found() const { return m_found; }

  private:
    std::thread m_thread;
    // Atomic because the thread writes it and the test's thread reads it.
    std::atomic<bool> m_found = false;
};

class Picker : public EngineFixture
{
  protected:
    std::shared_ptr<ExcelRange> pick(ExcelApplication& app, const QString& typed, const QString& finalKey)
    {
        // The inner scope joins the user's thread before pick returns, so no xdotool keys reach a
        // later pick.
        std::shared_ptr<ExcelRange> range;
        bool played = false;
        {
            User user(typed, finalKey);
            // Type 8 is the one the picker accepts; OnlyTheCellReferenceTypeIsOffered shows that 2
            // raises error 5.
            range = app.inputBoxRange(kPrompt, 8);
            played = user.found();
        }
        EXPECT_TRUE(played) << "the picker's window did not appear";
        return range;
    }

    QString workbook()
    {
        // The second sheet's last field, A1:A1, covers only AREA-ONLY, which the block print must
        // leave out.
        std::vector<FlatSheet> sheets = {
            {QStringLiteral("First"), {QStringLiteral("FIRST-A1")}, false, {}},
            {QStringLiteral("Second"),
             {QStringLiteral("AREA-ONLY"), QStringLiteral("PICK-TWO"), QStringLiteral("PICK-THREE"),
              QStringLiteral("NOT-PICKED")},
             false,
             QStringLiteral("A1:A1")},
        };
        return TestEnvironment::windowsPath(
            env().writeFile(QStringLiteral("pick.fods"), flatWorkbook(sheets)));
    }
};

TEST_F(Picker, RunsWithTheEngineWindowOnADisplay)
{
    // xdotool and the engine's window both need a real X display.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    auto app = engine().createApplication();
    EXPECT_FALSE(engine().engineHeadless());
    app->quit();
}

TEST_F(Picker, TheChosenBlockPrintsAloneIgnoringThePrintArea)
{
    auto app = engine().createApplication();
    auto book = app->workbooksOpen(workbook());
    // Made visible so the picker's window shows, then hidden again before printing.
    app->setVisible(true);
    const auto range = pick(*app, QStringLiteral("$Second.$A$2:$A$3"), QStringLiteral("Return"));
    ASSERT_TRUE(range);
    // The sheet the pick was made on is the active one.
    EXPECT_EQ(app->activeSheet()->name(), QStringLiteral("First"));
    app->setVisible(false);
    const QString pdf = expectJobAt(QStringLiteral("block.pdf"));
    range->printOut(1, true);
    EXPECT_EQ(Pdf::pageCount(pdf), 1);
    const QString text = Pdf::text(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("PICK-TWO")));
    EXPECT_TRUE(text.contains(QStringLiteral("PICK-THREE")));
    for (const char* absent : {"AREA-ONLY", "NOT-PICKED", "FIRST-A1"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    app->quit();
}

TEST_F(Picker, ABlockOnTheShownSheetAndAnEmptyBlock)
{
    auto app = engine().createApplication();
    app->workbooksOpen(fixture(QStringLiteral("56278.xlsx")));
    // A reference with no sheet name picks on the shown sheet, here "Market Rates".
    const auto range = pick(*app, QStringLiteral("A1:B3"), QStringLiteral("Return"));
    ASSERT_TRUE(range);
    EXPECT_TRUE(app->visible());
    const QString pdf = expectJobAt(QStringLiteral("rates.pdf"));
    range->printOut(1, true);
    EXPECT_EQ(Pdf::pageCount(pdf), 1);
    const QString text = Pdf::text(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Market Rates")));
    EXPECT_FALSE(text.contains(QStringLiteral("Prime"))); // row 4

    // A pick of empty cells still gives a range; only printing it fails.
    const auto empty = pick(*app, QStringLiteral("Z100:Z200"), QStringLiteral("Return"));
    ASSERT_TRUE(empty);
    // Counted before, to show the failed print sent no job to the printer.
    const auto jobs = printers().jobs().size();
    EXPECT_EQ(
        raised([&] { empty->printOut(1, true); }).description(),
        QStringLiteral(
            "Nothing to print in the sheet 'Market Rates' of '56278.xlsx': the selected cells are empty."));
    EXPECT_EQ(printers().jobs().size(), jobs);
    app->quit();
}

TEST_F(Picker, EscapeGivesNothing)
{
    auto app = engine().createApplication();
    app->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx")));
    // With nothing typed, Escape cancels and inputBoxRange gives null instead of raising.
    EXPECT_EQ(pick(*app, QString(), QStringLiteral("Escape")), nullptr);
    // The instance goes on normally after a cancelled pick.
    EXPECT_EQ(app->workbooksCount(), 1);
    app->quit();
}

TEST_F(Picker, OnlyTheCellReferenceTypeIsOffered)
{
    auto app = engine().createApplication();
    app->workbooksOpen(fixture(QStringLiteral("landscape01.xlsx")));
    EXPECT_EQ(raised([&] { app->inputBoxRange(kPrompt, 2); }).number(), 5);
    app->quit();
    auto empty = engine().createApplication();
    // With no workbook open, the same call raises error 91 rather than showing a picker.
    EXPECT_EQ(raised([&] { empty->inputBoxRange(kPrompt, 8); }).number(), 91);
    empty->quit();
}

} // namespace
