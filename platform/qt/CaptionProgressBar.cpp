// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/CaptionProgressBar.h"

#include <algorithm>

CaptionProgressBar::CaptionProgressBar(QWidget* parent) : QProgressBar(parent)
{
    // The bar counts in hundredths of a percent, 0 to 10,000 steps, so 12.34 percent shows as step
    // 1234.
    setRange(0, 100 * kStepsPerPercent);
    QProgressBar::setValue(0);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
}

void CaptionProgressBar::setValue(double percent)
{
    m_value = percent;
    // Only the bar's steps are clamped: m_value keeps the value as given, so 150 fills the bar and
    // still reads back as 150.
    QProgressBar::setValue(qRound(std::clamp(percent, 0.0, 100.0) * kStepsPerPercent));
}

void CaptionProgressBar::setText(const QString& text)
{
    m_text = text;
    update();
}
