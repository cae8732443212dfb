// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/Form1.h"
#include "platform/FileSystem.h"
#include "support/FakeControls.h"
#include "support/FakeEngine.h"
#include "support/FakeServices.h"

#include <QSet>
#include <memory>

// Files beside the program, by Windows path text; everything else does not exist.
class BesideProgramFiles : public UnusedFileSystem
{
  public:
    QDateTime lastModified(const QString& path) override
    {
        if (!files.contains(path))
            throw RunTimeError::fileNotFound();
        return QDateTime::currentDateTime();
    }
    int attributes(const QString& path) override
    {
        if (!files.contains(path))
            throw RunTimeError::fileNotFound();
        return FileAttribute::Archive;
    }
    QStringList listDirectory(const QString& path, int) override
    {
        if (!files.contains(path))
            return {};
        return {path.mid(path.lastIndexOf(u'\\') + 1)};
    }

    QSet<QString> files;
};

// One start of the program on fake controls and services; the settings survive restarts.
class AppHarness
{
  public:
    AppHarness()
    {
        services.fileSystem = &files;
        services.engine = &engine;
        services.printers = &printers;
    }

    // A fresh window (controls in their design state) and Form_Load on it.
    Form1& start()
    {
        form.reset();
        controls = std::make_unique<FakeForm1Controls>();
        form = std::make_unique<Form1>(controls->controls(), services.services());
        controls->connect(*form);
        form->Form_Load();
        return *form;
    }

    HeadlessOptionButton& option(int i) { return controls->option[i]; }
    QHash<QString, QString>& stored() { return services.memorySettings.values; }
    QStringList& writes() { return services.memorySettings.writes; }
    QList<ShownMessage>& messages() { return services.ui.messages; }

    FakeServices services;
    BesideProgramFiles files;
    FakeEngine engine;
    FakePrinters printers = FakePrinters::listOnly({FakePrinters::pdfWriter()});
    std::unique_ptr<FakeForm1Controls> controls;
    std::unique_ptr<Form1> form;
};
