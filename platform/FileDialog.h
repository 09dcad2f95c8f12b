#pragma once

#include <QString>

class QWidget;

// File and folder choosers. Tests queue the names the user would pick; an
// empty queued name is a cancelled dialog.
class FileDialog {
 public:
  static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir = {},
                                 const QString& filter = {});
  static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir = {},
                                 const QString& filter = {});
  static QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir = {});

  static void setNextFileName(const QString& name);
  static void setScripted(bool on);
  static int pending();
  // Forgets the queued names; returns how many were never taken.
  static int clear();
};
