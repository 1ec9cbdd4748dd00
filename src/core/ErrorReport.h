// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace orv::core {

// A failure that carries the description shown in the error report, and optionally an error number.
class Failure : public std::exception
{
public:
    explicit Failure(QString description, int number = 0)
        : m_description(std::move(description)), m_number(number), m_utf8(m_description.toUtf8())
    {
    }
    const QString &description() const noexcept { return m_description; }
    int number() const noexcept { return m_number; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    int m_number;
    QByteArray m_utf8;
};

// The support address that ends every error report.
inline constexpr char16_t SupportAddress[] = u"support@quenmark.example";

// The report's text: description, CR LF, location, "at line " + number, CR CR, the support line.
QString BuildErrorReport(const QString &location, int line, const QString &description);

// Shows the "Application Error" box (OK only, exclamation icon) with the report.
void ReportApplicationError(const QString &location, int line, const QString &description);

// The description of whatever an exception carries.
QString DescribeException(std::exception_ptr error);

// The error trap of one procedure. Each numbered statement runs through it; a statement that
// throws is reported with the procedure's location text and the statement's line number, and the
// procedure goes on with its next statement.
//
//   ErrorTrap trap(QStringLiteral("in Trallivex2021/08/31.Form1.PushButton4_Click "));
//   trap.run(100, [&] { ... });
//   if (trap.test(102, [&] { return result.isEmpty(); })) ...       // a failing test enters the branch
//   if (trap.exitTest(102, [&] { return result.isEmpty(); })) return; // a failing test does not leave
class ErrorTrap
{
public:
    // Told of every failure (line, description) before it is reported, e.g. to log a run's failures.
    using FailureObserver = std::function<void(int line, const QString &description)>;

    explicit ErrorTrap(QString location, FailureObserver observer = {})
        : m_location(std::move(location)), m_observer(std::move(observer))
    {
    }

    const QString &location() const { return m_location; }

    // From now on failures belong to document: the box names it and the cause in plain words, with
    // the report as its details; workingCopy, when given, is named as the document, since the user
    // knows only that. An empty document goes back to plain error reports.
    void setDocument(const QString &document, const QString &workingCopy = QString())
    {
        m_document = document;
        m_workingCopy = workingCopy;
    }

    // Runs one statement. Returns false when it failed (and was reported).
    template<typename Statement>
    bool run(int line, Statement &&statement)
    {
        try {
            statement();
            return true;
        } catch (...) {
            report(line, std::current_exception());
            return false;
        }
    }

    // The test of a conditional statement: a failing test counts as met.
    template<typename Condition>
    bool test(int line, Condition &&condition)
    {
        bool result = true;
        run(line, [&] { result = static_cast<bool>(condition()); });
        return result;
    }

    // A test that governs nothing but leaving the procedure: a failing test does not leave.
    template<typename Condition>
    bool exitTest(int line, Condition &&condition)
    {
        bool result = false;
        run(line, [&] { result = static_cast<bool>(condition()); });
        return result;
    }

    void report(int line, std::exception_ptr error) const;

private:
    QString m_location;
    FailureObserver m_observer;
    QString m_document;
    QString m_workingCopy;
};

} // namespace orv::core
