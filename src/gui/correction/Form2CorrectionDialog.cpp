// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/correction/Form2CorrectionDialog.h"

#include "gui/correction/Form2.h"
#include "gui/QtPrompts.h"

#include <QLineEdit>
#include <QListWidget>

namespace orv::gui {

run::DialogAnswer Form2CorrectionDialog::ask(const QString &word, const QStringList &suggestions,
                                         const run::WordInContext &context)
{
    strCorrection() = word; // [202]: what a window closed without a button hands back
    Form2 dialog; // loaded anew for each word; shown with no owner window
    dialog.setSuggestions(suggestions);
    dialog.Text1()->setText(word); // [224]
    dialog.setContext(word, context);
    if (!m_wordListPath.isEmpty())
        dialog.setWordListPath(m_wordListPath);
    DialogRunner::instance().exec(dialog); // [226]
    return run::DialogAnswer{strCorrection(), dialog.forRestOfRun()};
}

} // namespace orv::gui
