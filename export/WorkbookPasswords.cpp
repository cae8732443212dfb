// SPDX-License-Identifier: GPL-3.0-or-later

#include "export/WorkbookPasswords.h"

#include "common/PathHelpers.h"
#include "platform/Secret.h"
#include "platform/Ui.h"

WorkbookPasswords::WorkbookPasswords(Ui& ui, QStringList given) : m_ui(ui), m_given(std::move(given)) {}

WorkbookPasswords::~WorkbookPasswords()
{
    Secret::wipe(m_last);
    Secret::wipe(m_candidates);
    Secret::wipe(m_opened);
    Secret::wipe(m_given);
}

QString WorkbookPasswords::prompt(const QString& fileName)
{
    return QStringLiteral("'%1' is protected. Enter the password to open it:").arg(fileName);
}

QString WorkbookPasswords::wrongPrompt(const QString& fileName)
{
    return QStringLiteral("The password is incorrect. Enter the password to open '%1':").arg(fileName);
}

// Passwords that opened a workbook come first, latest first, then the given ones in their order,
// each only once. For example, opened [b] and given [a, b] gives [b, a].
QStringList WorkbookPasswords::known()
{
    QStringList out = m_opened;
    for (const QString& p : std::as_const(m_given)) {
        if (!out.contains(p))
            out.append(p);
    }
    return out;
}

// Attempt 1, or an attempt for a different workbook, rebuilds the candidate list from known().
// Later attempts on the same workbook reuse that snapshot, so the list does not shift partway
// through one open.
std::optional<QString> WorkbookPasswords::password(const QString& path, int attempt)
{
    Secret::wipe(m_last);
    if (attempt <= 1 || path != m_path) {
        Secret::wipe(m_candidates);
        m_path = path;
        m_candidates = known();
    }
    if (attempt >= 1 && attempt <= m_candidates.size()) {
        m_last = m_candidates[attempt - 1];
        return m_last;
    }
    // Attempts past the candidates ask the user. With 2 candidates, attempt 3 shows prompt (asked
    // 1), attempt 5 shows wrongPrompt (asked 3), and attempt 6 gives nullopt. An attempt of 0 or
    // less also gives nullopt.
    const qsizetype asked = attempt - m_candidates.size();
    if (asked < 1 || asked > kTries)
        return std::nullopt;
    const QString fileName = FileNameOfPath(path);
    std::optional<QString> answer = m_ui.passwordBox(asked == 1 ? prompt(fileName) : wrongPrompt(fileName));
    if (!answer)
        return std::nullopt;
    m_last = std::move(*answer);
    return m_last;
}

void WorkbookPasswords::opened(const QString& path)
{
    // A password is kept only when the one handed out last was for this same workbook and is not
    // empty.
    if (path != m_path || m_last.isEmpty())
        return;
    // Earlier copies are removed, so the prepend leaves each password once, at the front.
    for (qsizetype i = m_opened.size() - 1; i >= 0; --i) {
        if (m_opened[i] == m_last) {
            Secret::wipe(m_opened[i]);
            m_opened.removeAt(i);
        }
    }
    m_opened.prepend(m_last);
    Secret::wipe(m_last);
}
