// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Controls.h"

#include <QProgressBar>

// A progress bar that shows a free text over the bar, and keeps a fractional value.
class CaptionProgressBar : public QProgressBar, public ProgressBarControl
{
    Q_OBJECT
  public:
    static constexpr int kStepsPerPercent = 100;

    explicit CaptionProgressBar(QWidget* parent);
    double value() const override { return m_value; }
    void setValue(double percent) override;
    QString text() const override { return m_text; }
    void setText(const QString& text) override;

  private:
    double m_value = 0;
    QString m_text;
};
