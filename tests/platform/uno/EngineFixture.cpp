// SPDX-License-Identifier: GPL-3.0-or-later

#include "EngineFixture.h"

#include "platform/HostPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Members are built in order, so the printer folder is created inside the test environment and the
// engine gets those printers. Destruction runs in reverse, so the engine goes before the printers
// and the environment.
struct Shared
{
    TestEnvironment env;
    CopyingPrinters printers{env.mkdir(QStringLiteral("printed"))};
    UnoEngine engine{printers};
};

// Returns a reference to the pointer so that TearDown can both delete the object and reset it to
// null.
Shared*& shared()
{
    static Shared* instance = nullptr;
    return instance;
}

class EngineEnvironment : public ::testing::Environment
{
  public:
    // Runs once after the last test and destroys the shared engine, printers and environment
    // together.
    void TearDown() override
    {
        delete shared();
        shared() = nullptr;
    }
};

// Registered during static initialisation, before the test main runs; gtest takes ownership of the
// environment object.
[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

// The shared state is created on the first call, so nothing is set up until a test asks for the
// environment, printers or engine.
Shared& instance()
{
    if (!shared())
        shared() = new Shared;
    return *shared();
}

} // namespace

TestEnvironment& EngineFixture::env()
{
    return instance().env;
}
CopyingPrinters& EngineFixture::printers()
{
    return instance().printers;
}
UnoEngine& EngineFixture::engine()
{
    return instance().engine;
}

// The printer list and failure flag are shared across tests, so one test's changes must not carry
// over into the next.
void EngineFixture::SetUp()
{
    // Each test starts with the default printer list.
    printers().setInstalled({{QStringLiteral("Office Laser"), QStringLiteral("LPT1:")},
                             {QStringLiteral("Kestrane PDF Writer"), QStringLiteral("CPW2:")}});
    printers().failNext(false);
}

// A missing fixture is recorded as a test failure, but the path is still converted and returned.
QString EngineFixture::fixture(const QString& fileName)
{
    const QString host = QStringLiteral(ORVELLE_FIXTURES_DIR) + u'/' + fileName;
    EXPECT_TRUE(QFileInfo::exists(host)) << qPrintable(host);
    return HostPath::fromHost(QFileInfo(host).absoluteFilePath());
}

// The old target is removed because QFile::copy will not overwrite it; the parent folders are
// created first.
QString EngineFixture::copyFixture(const QString& fileName, const QString& relativeTarget)
{
    const QString target = env().root() + u'/' + relativeTarget;
    QDir().mkpath(QFileInfo(target).path());
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(QStringLiteral(ORVELLE_FIXTURES_DIR) + u'/' + fileName, target));
    return HostPath::fromHost(target);
}

// Removes any earlier file at that path, so a leftover PDF cannot satisfy the test's later check.
QString EngineFixture::expectJobAt(const QString& name)
{
    const QString path = env().mkdir(QStringLiteral("pdf")) + u'/' + name;
    QFile::remove(path);
    printers().setNextOutput(path);
    return path;
}

// Only RunTimeError is caught; any other exception propagates. If nothing is thrown, a failure is
// recorded and an error numbered 0 is returned.
RunTimeError EngineFixture::raised(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const RunTimeError& e) {
        return e;
    }
    ADD_FAILURE() << "no run-time error was raised";
    return RunTimeError(0, QString());
}

// Builds a flat ODF spreadsheet with two table styles, "shown" and "hidden". Each sheet becomes a
// one-column table with one row per cell.
QByteArray flatWorkbook(const std::vector<FlatSheet>& sheets)
{
    const auto escape = [](const QString& t) { return t.toHtmlEscaped(); };
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n"
        "<office:automatic-styles>"
        "<style:style style:name=\"shown\" style:family=\"table\"><style:table-properties "
        "table:display=\"true\"/></style:style>"
        "<style:style style:name=\"hidden\" style:family=\"table\"><style:table-properties "
        "table:display=\"false\"/></style:style>"
        "</office:automatic-styles>\n<office:body><office:spreadsheet>\n");
    for (const FlatSheet& sheet : sheets) {
        xml +=
            QStringLiteral("<table:table table:name=\"%1\" table:style-name=\"%2\"")
                .arg(escape(sheet.name), sheet.hidden ? QStringLiteral("hidden") : QStringLiteral("shown"));
        // For sheet Data with range "A1:A2", this writes table:print-ranges="'Data'.A1:'Data'.A2".
        // A range without a colon leaves the second corner empty.
        if (!sheet.printRange.isEmpty()) {
            const QStringList corners = sheet.printRange.split(u':');
            xml += QStringLiteral(" table:print-ranges=\"'%1'.%2:'%1'.%3\"")
                       .arg(escape(sheet.name), corners.value(0), corners.value(1));
        }
        xml += QStringLiteral(">\n<table:table-column/>\n");
        // A sheet with no cells still gets one empty row, so the table is never left without rows.
        if (sheet.cells.isEmpty())
            xml += QStringLiteral("<table:table-row><table:table-cell/></table:table-row>\n");
        for (const QString& cell : sheet.cells) {
            if (cell.isEmpty())
                xml += QStringLiteral("<table:table-row><table:table-cell/></table:table-row>\n");
            else
                xml +=
                    QStringLiteral(
                        "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>%1</text:p>"
                        "</table:table-cell></table:table-row>\n")
                        .arg(escape(cell));
        }
        xml += QStringLiteral("</table:table>\n");
    }
    xml += QStringLiteral("</office:spreadsheet></office:body></office:document>\n");
    return xml.toUtf8();
}
