/*
 * Makes a group of settings writes reach the file together. The constructor copies the target to a
 * ".new" file beside it, or starts with no copy when there is no target. Writes then go through
 * file() to that copy. commit() renames the copy over the target once. The destructor deletes the
 * copy when commit() was never called.
 */
#include "plugin-repeater/SettingsTransaction.h"

#include <QFile>
#include <cstdio>

SettingsTransaction::SettingsTransaction(const SettingsFile& target)
    : m_target(target.fileName()), m_copy(target.fileName() + QStringLiteral(".new")) {
  // A leftover copy is removed first, because QFile::copy does not overwrite an existing file.
  QFile::remove(m_copy.fileName());
  m_ready = !QFile::exists(m_target) || QFile::copy(m_target, m_copy.fileName());
  // A copy keeps the permissions of a read-only original; it must take writes.
  if (m_ready && QFile::exists(m_copy.fileName()))
    QFile::setPermissions(m_copy.fileName(), QFile::permissions(m_copy.fileName()) | QFile::WriteOwner);
}

SettingsTransaction::~SettingsTransaction() {
  if (!m_done) QFile::remove(m_copy.fileName());
}

bool SettingsTransaction::commit() {
  if (!m_ready || m_done) return false;
  m_done = true;
  if (!QFile::exists(m_copy.fileName())) return true;  // nothing was written
  const QByteArray from = QFile::encodeName(m_copy.fileName());
  const QByteArray to = QFile::encodeName(m_target);
  if (std::rename(from.constData(), to.constData()) == 0) return true;
  QFile::remove(m_copy.fileName());
  return false;
}
