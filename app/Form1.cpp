#include "app/Form1.h"

#include "app/EnvironmentChecks.h"
#include "common/PathHelpers.h"
#include "platform/FileSystem.h"
#include "platform/Ui.h"

Form1::Form1(const Form1Controls& controls, const Services& services)
    : m_controls(controls),
      m_services(services),
      m_errorReport(services.ui),
      m_store(services.settings),
      m_options(m_controls, m_store, services.folderDialog, m_errorReport)
{
}

void Form1::Form_Load()
{
    Trap trap(m_errorReport, kFormLoadLocation);
    Ui& ui = m_services.ui;

    trap.step(100, [&] { ApplySkin(); });

    trap.step(102, [&] { m_controls.window.setCaption(kProductName); });
    trap.step(102, [&] { m_controls.window.setApplicationIcon(); });
    trap.step(102, [&] { SetApplicationTitle(); });

    if (trap.test(104, [&] { return FileExists(m_services.fileSystem, ui.applicationFolder() + kHandCursorFile); }))
        trap.step(106, [&] { m_controls.window.setMouseIcon(ui.applicationFolder() + kHandCursorFile); });

    // 108: sample files

    trap.step(128, [&] { m_controls.listView1.addColumnHeader(kListColumnHeader); });
    trap.step(130, [&] { m_controls.listView1.setColumnWidth(1, kListColumnWidth); });

    restoreOptions(trap);

    if (trap.test(150, [&] { return m_controls.option8.value(); }))
        trap.step(152, [&] { m_controls.frame2.setEnabled(true); });
    else
        trap.step(154, [&] { m_controls.frame2.setEnabled(false); });

    // A missing engine ends the program here, before the window is ever shown.
    trap.step(156, [&] { CheckExcelInstalled(m_services.engine, ui); });
    trap.step(158, [&] { CheckPdfPrinterInstalled(m_services.printers, ui); });
}

// Each option is set from its stored value; turning one on runs its click handler, which
// writes its whole group back, and a new text in Text1 writes "Location".
void Form1::restoreOptions(Trap& trap)
{
    Form1Controls& c = m_controls;
    trap.step(132, [&] { c.option1.setValue(m_store.readYesNo(SettingsKey::Option6, true)); });
    trap.step(134, [&] { c.option2.setValue(m_store.readYesNo(SettingsKey::Option2, false)); });
    trap.step(136, [&] { c.option3.setValue(m_store.readYesNo(SettingsKey::Option1, false)); });
    trap.step(138, [&] { c.option4.setValue(m_store.readYesNo(SettingsKey::Option3, false)); });
    trap.step(140, [&] {
        // The desktop is only asked for when it is needed: a stored folder must not depend on
        // the shell being able to name the desktop.
        const std::optional<QString> stored = m_store.readIfPresent(SettingsKey::Location);
        c.text1.setText(stored ? *stored : DesktopFolder(m_services.shell));
    });
    trap.step(142, [&] { c.option5.setValue(m_store.readYesNo(SettingsKey::Option4, true)); });
    trap.step(144, [&] { c.option6.setValue(m_store.readYesNo(SettingsKey::Option5, false)); });
    trap.step(144, [&] { c.option7.setValue(m_store.readYesNo(SettingsKey::Option7, false)); });
    trap.step(146, [&] { c.option8.setValue(m_store.readYesNo(SettingsKey::Option8, true)); });
    trap.step(148, [&] { c.option9.setValue(m_store.readYesNo(SettingsKey::Option9, false)); });
}

void Form1::Form_Unload() { m_services.ui.endProgram(); }

void Form1::ApplySkin()
{
    const QString skin = m_services.ui.applicationFolder() + kSkinFile;
    if (m_services.fileSystem.listDirectory(skin, 0).isEmpty())
        return;
    m_controls.window.setBackColors(kButtonFaceColor);
    m_controls.window.loadSkin(skin);
}

QString Form1::ApplicationTitleFor(const QString& productName)
{
    QString title = productName;
    while (title.size() > kMaxTitleLength) {
        const qsizetype space = title.lastIndexOf(u' ');
        if (space < 0)
            throw RunTimeError::invalidProcedureCall();
        title.truncate(space);
    }
    return title;
}

void Form1::SetApplicationTitle() { m_services.ui.setApplicationTitle(ApplicationTitleFor(kProductName)); }

// ---- Event dispatch: one line per handler ----

void Form1::optionClick(int option) { m_options.optionClick(option); }

void Form1::text1Change() { m_options.Text1_Change(); }

void Form1::pushButtonClick(int button)
{
    switch (button) {
    case 7: m_options.PushButton7_Click(); break;
    default: break;
    }
}

void Form1::listDblClick() {}

void Form1::listKeyDown(int /*keyCode*/) {}

void Form1::listItemClick() {}

void Form1::listMouseDown() {}

void Form1::listMouseMove(int /*x*/, int /*y*/) {}

void Form1::listMouseUp() {}

void Form1::mouseMoveOver(HoverTarget /*target*/) {}

void Form1::oleDragOver(const DropData& /*data*/, int& /*effect*/) {}

void Form1::oleDragDrop(const DropData& /*data*/) {}
