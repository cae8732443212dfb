// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// The floor the export run is measured against: a warm office process of its own that only
// loads each workbook (hidden, read-only, as the engine loads them) and stores it as PDF, with
// none of the program's steps around it.
class BareEngine
{
  public:
    explicit BareEngine(const QString& profileRoot);
    ~BareEngine();
    BareEngine(const BareEngine&) = delete;
    BareEngine& operator=(const BareEngine&) = delete;

    // Loads and stores every workbook into the folder; returns the seconds it took, and the
    // number of PDFs made.
    double loadAndStore(const QStringList& hostPaths, const QString& outFolder, int& made);

  private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
