/*
 * Builds the exception's message from the detail, adding the path in parentheses only when the
 * path is not empty.
 */
#include "database/StoreOpenError.h"

StoreOpenError::StoreOpenError(Kind kind, const QString &detail, int fileVersion, const QString &path)
    : std::runtime_error(
          (path.isEmpty() ? detail : detail + QStringLiteral(" (") + path + QLatin1Char(')')).toStdString()),
      m_kind(kind), m_detail(detail), m_fileVersion(fileVersion), m_path(path)
{}

// Goes through the constructor so that what() also gains the path.
StoreOpenError StoreOpenError::withPath(const QString &path) const
{
    return StoreOpenError(m_kind, m_detail, m_fileVersion, path);
}
