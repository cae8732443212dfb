// SPDX-License-Identifier: GPL-3.0-or-later

// Workbooks that need a password to open: the engine asks its password source between loads,
// tries each answer, and tells a file it cannot decrypt from a damaged one. The workbooks are
// made by the engine itself in the formats it can protect here (.xls and .ods: its .xlsx export
// fails to encrypt in a headless office, and it writes no .xlsb), beside the shared fixtures,
// which cover .xlsx (agile encryption) and a second .xls.

#include "EngineFixture.h"
#include "ProtectedWorkbooks.h"
#include "support/QtPrinting.h"
#include "support/TestFileSystems.h"

#include "platform/HostPath.h"
#include "platform/uno/WorkbookEncryption.h"

#include <QFile>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"Tr0ub4dor&3 «ü»"_s;

// Answers from a script, and records what it was asked.
class ScriptedPasswords : public PasswordSource
{
  public:
    QList<std::optional<QString>> answers; // when none is left: give up
    QStringList knownPasswords;
    QList<int> attempts;
    QStringList openedPaths;

    std::optional<QString> password(const QString&, int attempt) override
    {
        attempts.append(attempt);
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
    void opened(const QString& path) override { openedPaths.append(path); }
    QStringList known() override { return knownPasswords; }
};

class Password : public EngineFixture
{
  protected:
    // The office that encrypts the workbooks is ended with each suite, while the UNO runtime is
    // still up: at the program's exit it would be too late to ask it to end.
    static ProtectedWorkbooks& writer()
    {
        if (!s_writer)
            s_writer = std::make_unique<ProtectedWorkbooks>(env().mkdir(u"writer-profiles"_s));
        return *s_writer;
    }
    static void TearDownTestSuite() { s_writer.reset(); }
    static inline std::unique_ptr<ProtectedWorkbooks> s_writer;

    // A workbook of one sheet "Secret" holding "inside" in A1, protected with kPassword.
    static QString madeWorkbook(const QString& suffix)
    {
        const QString source =
            env().writeFile(u"made/source.fods"_s, flatWorkbook({{u"Secret"_s, {u"inside"_s}, false, {}}}));
        const QString target = env().root() + u"/made/Protected."_s + suffix;
        if (!QFileInfo::exists(target))
            writer().save(source, target, kPassword);
        return HostPath::fromHost(target);
    }

    // A copy of a fixture with the bytes at the first place of pattern replaced by replacement.
    static QString patchedFixture(const QString& fileName, const QByteArray& pattern,
                                  const QByteArray& replacement, const QString& target)
    {
        QFile in(QStringLiteral(ORVELLE_FIXTURES_DIR) + u'/' + fileName);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        const qsizetype at = bytes.indexOf(pattern);
        EXPECT_GE(at, 0) << qPrintable(fileName);
        bytes.replace(at, replacement.size(), replacement);
        return HostPath::fromHost(env().writeFile(target, bytes));
    }

    void TearDown() override { engine().setPasswordSource(nullptr); }

    ScriptedPasswords source;
};

struct ProtectedCase
{
    const char* name;
    const char* suffix;  // a workbook the test makes, or
    const char* fixture; // a shared fixture
    const char* password;
    const char* firstSheet;
    const char* a1;
};

const ProtectedCase kProtected[] = {
    {"MadeXls", "xls", nullptr, nullptr, "Secret", "inside"},
    {"MadeOds", "ods", nullptr, nullptr, "Secret", "inside"},
    {"FixtureXlsRc4", nullptr, "password.xls", "password", "Лист1", nullptr},
    {"FixtureXlsxAgileSha512", nullptr, "encryptSHA512.xlsx", "password", "Sheet1", nullptr},
};

class ProtectedWorkbook : public Password, public ::testing::WithParamInterface<ProtectedCase>
{
  protected:
    QString path() const
    {
        const ProtectedCase& c = GetParam();
        return c.fixture ? fixture(QString::fromUtf8(c.fixture)) : madeWorkbook(QString::fromUtf8(c.suffix));
    }
    QString password() const
    {
        const ProtectedCase& c = GetParam();
        return c.password ? QString::fromUtf8(c.password) : kPassword;
    }
};

// The right password, the wrong one first, none given, three wrong ones, and nobody to ask:
// the workbook opens with its content exactly when a right password was given, and every other
// way it fails with one error that names it.
TEST_P(ProtectedWorkbook, OpensOnlyWithItsPassword)
{
    const ProtectedCase& c = GetParam();
    const QString workbook = path();
    const QString name = QFileInfo(HostPath::toHost(workbook).value_or(QString())).fileName();
    const QString wrong = u"not the password"_s;
    const struct
    {
        const char* what;
        QList<std::optional<QString>> answers;
        bool withSource;
        const char* failure; // the error's ending, or nullptr when it opens
        QList<int> attempts;
    } rows[] = {
        {"right password", {password()}, true, nullptr, {1}},
        {"wrong, then right", {wrong, password()}, true, nullptr, {1, 2}},
        {"cancelled", {}, true, "No password was given to open it.", {1}},
        {"three wrong", {wrong, wrong, wrong}, true, "No password given opens it.", {1, 2, 3, 4}},
        {"one wrong", {wrong}, true, "The password given does not open it.", {1, 2}},
        {"nobody to ask", {}, false, "Remove the password, then try again.", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        source = ScriptedPasswords();
        source.answers = row.answers;
        engine().setPasswordSource(row.withSource ? &source : nullptr);
        auto app = engine().createApplication();
        if (row.failure) {
            const RunTimeError e = raised([&] { app->workbooksOpen(workbook); });
            EXPECT_EQ(e.number(), 1004);
            EXPECT_EQ(e.description(),
                      u"The file '%1' is password-protected. "_s.arg(name) + QString::fromUtf8(row.failure));
            EXPECT_EQ(app->workbooksCount(), 0);
            EXPECT_TRUE(source.openedPaths.isEmpty());
        } else {
            auto book = app->workbooksOpen(workbook);
            const auto sheets = book->worksheets();
            ASSERT_FALSE(sheets.empty());
            EXPECT_EQ(sheets[0]->name(), QString::fromUtf8(c.firstSheet));
            if (c.a1) {
                EXPECT_EQ(sheets[0]->cellText(1, 1), QString::fromUtf8(c.a1));
            }
            EXPECT_EQ(source.openedPaths, QStringList{workbook});
        }
        EXPECT_EQ(source.attempts, row.attempts);
        app->quit();
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ProtectedWorkbook, ::testing::ValuesIn(kProtected),
                         [](const auto& info) { return std::string(info.param.name); });

// The method each file is encrypted with is read from the file, and only files that need no
// password or are damaged read as not encrypted.
TEST_F(Password, TheEncryptionMethodIsReadFromTheFile)
{
    using WorkbookEncryption::Method;
    const auto methodOf = [](const QString& path) {
        return WorkbookEncryption::of(HostPath::toHost(path).value_or(QString()));
    };
    EXPECT_EQ(methodOf(fixture(u"encryptSHA512.xlsx"_s)), Method::OoxmlAgile);
    EXPECT_EQ(methodOf(fixture(u"password.xls"_s)), Method::XlsRc4);
    EXPECT_EQ(methodOf(fixture(u"issue_385.xls"_s)), Method::XlsRc4);
    for (const char* plain : {"any_sheets.xls", "Book1.xlsx", "OOM_alloc3.xls", "too_small.xls",
                              "truncated_Book1.xlsx", "testEXCEL_4.xls", "ptgexp-truncated-operand.xls"}) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(methodOf(fixture(QString::fromUtf8(plain))), Method::None);
    }
    EXPECT_EQ(methodOf(madeWorkbook(u"xls"_s)), Method::XlsRc4);
}

// A file encrypted with a method the engine cannot decrypt says so rather than "damaged", and
// nobody is asked for a password that could not help.
TEST_F(Password, AMethodTheEngineCannotDecryptIsNamedAndNobodyIsAsked)
{
    // The FILEPASS record of password.xls (RC4, version 1.1), and the version of the
    // EncryptionInfo stream of encryptSHA512.xlsx (agile, 4.4), changed to ones nobody decrypts.
    const struct
    {
        const char* fixture;
        QByteArray pattern;
        QByteArray replacement;
        const char* target;
    } rows[] = {
        {"password.xls", QByteArray("\x2F\x00\x36\x00\x01\x00\x01\x00\x01\x00", 10),
         QByteArray("\x2F\x00\x36\x00\x01\x00\x09\x00\x01\x00", 10), "odd/Odd.xls"},
        {"encryptSHA512.xlsx", QByteArray("\x04\x00\x04\x00\x40\x00\x00\x00", 8),
         QByteArray("\x04\x00\x03\x00\x40\x00\x00\x00", 8), "odd/Odd.xlsx"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fixture);
        const QString path = patchedFixture(QString::fromUtf8(row.fixture), row.pattern, row.replacement,
                                            QString::fromUtf8(row.target));
        source = ScriptedPasswords();
        source.answers = {u"password"_s};
        engine().setPasswordSource(&source);
        auto app = engine().createApplication();
        const RunTimeError e = raised([&] { app->workbooksOpen(path); });
        EXPECT_EQ(e.number(), 1004);
        EXPECT_EQ(
            e.description(),
            u"The file '%1' is encrypted in a way that cannot be opened here (an unknown method)."_s.arg(
                QFileInfo(QString::fromUtf8(row.target)).fileName()));
        EXPECT_TRUE(source.attempts.isEmpty());
        app->quit();
    }
}

// A workbook whose structure is protected with a password, but that needs none to open, opens
// read-only as any other, and nobody is asked.
TEST_F(Password, AProtectedStructureNeedsNoPasswordToOpen)
{
    source.answers = {u"password"_s};
    engine().setPasswordSource(&source);
    auto app = engine().createApplication();
    auto book = app->workbooksOpen(fixture(u"workbookProtection-workbook_password-2013.xlsx"_s));
    EXPECT_EQ(book->worksheets().size(), 1u);
    EXPECT_TRUE(source.attempts.isEmpty());
    app->quit();
}

// Work ahead never asks: it opens a protected workbook with a password already known, and
// otherwise leaves it to the open, which asks.
TEST_F(Password, WorkAheadUsesOnlyKnownPasswords)
{
    const QString workbook = madeWorkbook(u"xls"_s);
    for (const bool known : {true, false}) {
        SCOPED_TRACE(known ? "known" : "not known");
        source = ScriptedPasswords();
        if (known)
            source.knownPasswords = {u"another one"_s, kPassword};
        source.answers = {kPassword};
        engine().setPasswordSource(&source);
        auto first = engine().createApplication();
        first->quit();
        const int takenBefore = engine().documentsTakenAhead();
        engine().loadAhead(workbook, ExcelEngine::NextUse::Open);
        auto app = engine().createApplication();
        auto book = app->workbooksOpen(workbook);
        EXPECT_EQ(book->worksheets()[0]->cellText(1, 1), u"inside"_s);
        EXPECT_EQ(engine().documentsTakenAhead() - takenBefore, known ? 1 : 0);
        EXPECT_EQ(source.attempts, known ? QList<int>{} : QList<int>{1});
        app->quit();
    }
}

// Nothing the engine wrote (its profile, its job folder, temporary files) holds a password it
// was given, in any encoding the office writes text in.
TEST_F(Password, TheEngineWritesNoPasswordAnywhere)
{
    const QString workbook = madeWorkbook(u"xls"_s);
    source.answers = {u"a wrong guess"_s, kPassword};
    engine().setPasswordSource(&source);
    auto app = engine().createApplication();
    auto book = app->workbooksOpen(workbook);
    expectJobAt(u"protected.pdf"_s);
    book->printOut(1, true);
    app->quit();
    engine().shutdown(); // the office writes its profile when it ends

    // The test's files and its environment: home, cache (the engine's profile), temporary files.
    bool sawProfile = false;
    EXPECT_EQ(TestFileSystems::filesHolding(QFileInfo(env().root()).path(), {kPassword, u"a wrong guess"_s},
                                            sawProfile),
              QStringList());
    EXPECT_TRUE(sawProfile); // the engine's profile was among them
}

} // namespace
