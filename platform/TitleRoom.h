#pragma once

class QFont;
class QString;

// The width a window needs for the window manager's title bar to show the
// whole of its title: the title in bold letters of the window's font, beside
// the bar's icon and its three buttons and the room between them. A window
// is sized to its contents alone, so a long title would be cut.
int titleRoom(const QFont& windowFont, const QString& title);
