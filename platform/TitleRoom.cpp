#include "platform/TitleRoom.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

int titleRoom(const QFont& windowFont, const QString& title) {
  QFont bold = windowFont;
  bold.setBold(true);
  const QFontMetrics letters(bold);
  // The icon and each button take about a line's height, with the spacing.
  return letters.horizontalAdvance(title) + 6 * letters.height();
}
