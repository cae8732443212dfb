// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Form1.h"

#include "app/EnvironmentChecks.h"
#include "common/PathHelpers.h"
#include "common/SpecialFolders.h"
#include "platform/FileSystem.h"
#include "platform/Ui.h"

// Form1 builds each subsystem from the window's controls, services, error report and settings
// store, runs a trapped start-up sequence in Form_Load, and hands every window event to the
// subsystem that owns it. The subsystems are members declared after m_controls, m_services,
// m_errorReport and m_store, so C++ constructs those four first and each subsystem gets references
// to objects that already exist. These references point to Form1's own copies, such as
// m_controls.listView1, not to the constructor's arguments, so a Form1 must outlive its
// subsystems' use of them. Options restored at start-up write themselves back through their
// handlers, which ties the settings store to the option controls.
Form1::Form1(const Form1Controls& controls, const Services& services)
    : m_controls(controls), m_services(services), m_errorReport(services.ui), m_store(services.settings),
      m_options(m_controls, m_store, services.folderDialog, m_errorReport),
      m_addFiles(m_controls.listView1, services.openFileDialog, services.ui, m_errorReport),
      m_listEditing(m_controls.window, m_controls.listView1, services.ui, m_errorReport),
      m_folderScan(m_controls.window, m_controls.listView1, services.ui, services.fileSystem,
                   services.folderDialog, m_store, m_errorReport),
      m_fileDrop(m_controls.listView1, services.fileSystem, services.ui, m_errorReport),
      m_samples(services.ui, services.fileSystem, services.shell, m_store, m_errorReport),
      m_export(m_controls, m_services, m_errorReport)
{
}

void Form1::Form_Load()
{
    // Every step below runs through trap under a numeric tag, and several steps share one tag
    // (102, 108).
    Trap trap(m_errorReport, kFormLoadLocation);
    Ui& ui = m_services.ui;

    trap.step(100, [&] { ApplySkin(); });

    trap.step(102, [&] { m_controls.window.setCaption(kProductName); });
    trap.step(102, [&] { m_controls.window.setApplicationIcon(); });
    trap.step(102, [&] { SetApplicationTitle(); });

    // The hand cursor is set only when its file exists in the application folder; otherwise the
    // step is skipped and the default pointer stays.
    if (trap.test(
            104, [&] { return FileExists(m_services.fileSystem, ui.applicationFolder() + kHandCursorFile); }))
        trap.step(106, [&] { m_controls.window.setMouseIcon(ui.applicationFolder() + kHandCursorFile); });

    // A missing key and an empty one both read as empty here, because the default is an empty
    // string. In either case the sample paths are recorded.
    if (trap.test(108, [&] { return m_store.read(SettingsKey::Snapshot, QString()).isEmpty(); }))
        trap.step(108, [&] { m_samples.RecordSampleFiles(); });

    trap.step(128, [&] { m_controls.listView1.addColumnHeader(kListColumnHeader); });
    trap.step(130, [&] { m_controls.listView1.setColumnWidth(1, kListColumnWidth); });

    // Options are restored before option8 is read below, so frame2 follows the stored value and
    // not the control's initial state.
    restoreOptions(trap);

    if (trap.test(150, [&] { return m_controls.option8.value(); }))
        trap.step(152, [&] { m_controls.frame2.setEnabled(true); });
    else
        trap.step(154, [&] { m_controls.frame2.setEnabled(false); });

    // A missing engine ends the program here, before the window is ever shown.
    trap.step(156, [&] { CheckExcelInstalled(m_services.engine, ui); });
    // The printer check runs only once the engine check has returned.
    trap.step(158, [&] { CheckPdfPrinterInstalled(m_services.printers, ui); });
}

// Each option is set from its stored value; turning one on runs its click handler, which
// writes its whole group back, and a new text in Text1 writes "Location".
void Form1::restoreOptions(Trap& trap)
{
    Form1Controls& c = m_controls;
    auto restoreGroup = [&](OptionGroup group) {
        // The table is walked in its own order, and only the settings of the requested group are
        // set, each under its own restoreTag.
        for (const OptionSetting& setting : kOptionSettings) {
            if (setting.group == group)
                trap.step(setting.restoreTag, [&] {
                    // The setting's defaultOn is the fallback that readYesNo is given for this
                    // key.
                    c.option(setting.option).setValue(m_store.readYesNo(setting.key, setting.defaultOn));
                });
        }
    };
    // Groups are restored in a fixed order: Export, then the Text1 location, then Naming, then
    // Location.
    restoreGroup(OptionGroup::Export);
    trap.step(140, [&] {
        // The desktop is only asked for when it is needed: a stored folder must not depend on
        // the shell being able to name the desktop.
        const std::optional<QString> stored = m_store.readIfPresent(SettingsKey::Location);
        // When no location is stored, the desktop folder is shown. Because a new Text1 text writes
        // "Location", that desktop folder becomes the stored value.
        c.text1.setText(stored ? *stored : DesktopFolder(m_services.shell));
    });
    restoreGroup(OptionGroup::Naming);
    restoreGroup(OptionGroup::Location);
}

void Form1::Form_Unload()
{
    // Nothing is saved first; the program ends at once.
    m_services.ui.endProgram();
}

void Form1::ApplySkin()
{
    const QString skin = m_services.ui.applicationFolder() + kSkinFile;
    // The skin is applied only when listing its path finds something. Otherwise the window keeps
    // its own colours.
    if (m_services.fileSystem.listDirectory(skin, 0).isEmpty())
        return;
    // The back colour is set before the skin loads.
    m_controls.window.setBackColors(kButtonFaceColor);
    m_controls.window.loadSkin(skin);
}

QString Form1::ApplicationTitleFor(const QString& productName)
{
    QString title = productName;
    // Each pass cuts the text at its last space and drops that space. For example, a 45-character
    // name whose last space is at index 30 becomes 30 characters long. The loop repeats while the
    // text is still over 40. "Orvelle" is returned unchanged.
    while (title.size() > kMaxTitleLength) {
        const qsizetype space = title.lastIndexOf(u' ');
        // A text that is still too long but has no space left cannot be shortened by words.
        if (space < 0)
            throw RunTimeError::invalidProcedureCall();
        title.truncate(space);
    }
    return title;
}

void Form1::SetApplicationTitle()
{
    m_services.ui.setApplicationTitle(ApplicationTitleFor(kProductName));
}

// ---- Event dispatch: one line per handler ----

void Form1::optionClick(int option)
{
    m_options.optionClick(option);
}

void Form1::text1Change()
{
    m_options.Text1_Change();
}

void Form1::pushButtonClick(int button)
{
    // Buttons 1 to 8 each go to one handler. Any other number is ignored.
    switch (button) {
    case 1:
        m_addFiles.PushButton1_Click();
        break;
    case 2:
        m_export.PushButton2_Click();
        break;
    case 3:
        m_listEditing.PushButton3_Click();
        break;
    case 4:
        m_folderScan.PushButton4_Click();
        break;
    case 5:
        m_listEditing.PushButton5_Click();
        break;
    case 6:
        m_listEditing.PushButton6_Click();
        break;
    case 7:
        m_options.PushButton7_Click();
        break;
    case 8:
        // The list is passed in because SampleFiles holds no controls of its own.
        m_samples.PushButton8_Click(m_controls.listView1);
        break;
    default:
        break;
    }
}

void Form1::listDblClick()
{
    m_listEditing.ListView1_DblClick();
}

void Form1::listKeyDown(int keyCode)
{
    m_listEditing.ListView1_KeyDown(keyCode);
}

void Form1::listItemClick()
{
    m_listEditing.ListView1_ItemClick();
}

void Form1::listMouseDown()
{
    m_listEditing.ListView1_MouseDown();
}

void Form1::listMouseMove(int x, int y)
{
    m_listEditing.ListView1_MouseMove(x, y);
}

void Form1::listMouseUp()
{
    m_listEditing.ListView1_MouseUp();
}

void Form1::mouseMoveOver(HoverTarget target)
{
    m_listEditing.MouseMoveOver(target);
}

void Form1::oleDragOver(const DropData& data, int& effect)
{
    // effect is an in/out value. The drop handler sets it to tell the caller which drop is
    // allowed.
    m_fileDrop.ListView1_OLEDragOver(data, effect);
}

void Form1::oleDragDrop(const DropData& data)
{
    m_fileDrop.ListView1_OLEDragDrop(data);
}
