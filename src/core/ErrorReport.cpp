// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ErrorReport.h"

#include "core/Prompts.h"

namespace orv::core {

QString BuildErrorReport(const QString &location, int line, const QString &description)
{
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") + QString::number(line)
        + QStringLiteral("\r\r") + QStringLiteral("Please email screenshot of this message to ")
        + QString::fromUtf16(SupportAddress);
}

void ReportApplicationError(const QString &location, int line, const QString &description)
{
    Prompts::instance().message(BuildErrorReport(location, line, description), QStringLiteral("Application Error"),
                                MsgButtons::Ok, MsgIcon::Exclamation);
}

QString DescribeException(std::exception_ptr error)
{
    // Rethrowing lets the catch clauses sort the exception by type, most specific first: a Failure
    // gives its own description, bad_alloc gives fixed text, any other std::exception gives its
    // what() as UTF-8, and anything else is unknown.
    try {
        std::rethrow_exception(error);
    } catch (const Failure &failure) {
        return failure.description();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void ErrorTrap::report(int line, std::exception_ptr error) const
{
    QString description = DescribeException(error);
    // The working copy's path is replaced by the document's name before the observer sees it, so
    // logs and boxes alike name the document.
    if (!m_document.isEmpty() && !m_workingCopy.isEmpty())
        description.replace(m_workingCopy, m_document);
    if (m_observer)
        m_observer(line, description);
    if (m_document.isEmpty()) {
        ReportApplicationError(m_location, line, description);
        return;
    }
    // The document's name is prefixed unless the description already contains it, as in "a.odt:
    // Disk full"; the full report travels as the details.
    const QString plain = description.contains(m_document) ? description
                                                           : m_document + QStringLiteral(": ") + description;
    Prompts::instance().documentFailure(plain, BuildErrorReport(m_location, line, description),
                                        QStringLiteral("Application Error"));
}

} // namespace orv::core
