/*
 * Writes each line as UTF-8 plus a newline to stdout and flushes at once; while any Capture lives,
 * the text is also appended to a shared list. A counter lets Captures nest: the list is cleared
 * only when the first opens and the last closes.
 */
#include "core/ConsoleLog.h"

#include <QMutex>
#include <cstdio>

namespace {
QMutex g_mutex;
int g_captures = 0;
QStringList g_captured;
} // namespace

void ConsoleLog::line(const QString &tag, const QString &message)
{
    write(QStringLiteral("--- [%1] %2 ---").arg(tag, message));
}

void ConsoleLog::debug(const QString &text)
{
    write(text);
}

void ConsoleLog::write(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Holding the lock across the write and the append keeps lines from different threads from
    // interleaving and keeps the captured order the same as stdout's.
    QMutexLocker lock(&g_mutex);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (g_captures > 0)
        g_captured.append(text);
}

ConsoleLog::Capture::Capture()
{
    QMutexLocker lock(&g_mutex);
    if (g_captures++ == 0)
        g_captured.clear();
}

ConsoleLog::Capture::~Capture()
{
    QMutexLocker lock(&g_mutex);
    if (--g_captures == 0)
        g_captured.clear();
}

QStringList ConsoleLog::Capture::lines() const
{
    QMutexLocker lock(&g_mutex);
    return g_captured;
}

void ConsoleLog::Capture::clear()
{
    QMutexLocker lock(&g_mutex);
    g_captured.clear();
}
