// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProgressBar>

namespace orv::gui {

// A progress bar whose text line shows a status text exactly as given (QProgressBar's format
// would expand "%" sequences in file names).
class StatusProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    explicit StatusProgressBar(QWidget *parent = nullptr) : QProgressBar(parent) {}

    void setStatusText(const QString &text)
    {
        m_statusText = text;
        update();
    }
    QString statusText() const { return m_statusText; }

    QString text() const override { return m_statusText; }

private:
    QString m_statusText = QStringLiteral("Progress Bar");
};

} // namespace orv::gui
