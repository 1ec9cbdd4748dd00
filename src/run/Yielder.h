// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>

namespace orv::run {

class RunProgress;

// Lets the front end's events run while the run works. The run asks to yield once per character of
// a document's text and at every status update; handing each of those to the event queue would
// cost more than the spelling itself on a long document. So a request passes through only when
// interval milliseconds have gone by since the last yield, which keeps the window answering input
// and repainting many times a second. now() yields unconditionally (at each new document).
class Yielder
{
public:
    explicit Yielder(RunProgress &progress, int intervalMs = 10);

    void request();
    void now();

    int yields() const { return m_yields; }

private:
    RunProgress &m_progress;
    QElapsedTimer m_sinceLast;
    qint64 m_intervalMs;
    int m_yields = 0;
};

} // namespace orv::run
