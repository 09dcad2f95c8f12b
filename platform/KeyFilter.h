#pragma once

#include <QChar>
#include <QColor>
#include <QString>

class QKeyEvent;
class QWidget;

// The key filters of the text boxes. Each maps one typed character to the
// character the box receives, or to a null QChar when the key is swallowed.
namespace KeyFilter {

enum class Family {
  Upper,        // upper-cased with the regional rules ("ç" gives "Ç")
  Lower,        // lower-cased the same way
  PlainUpper,   // only a-z become A-Z
  Search,       // letters, digits, blank, + , - . and editing keys; then PlainUpper
  WholeNumber,  // digits and editing keys
  Money,        // digits, "." "," blank and editing keys
};

QChar apply(Family family, QChar c);
// A text filtered character by character (a character outside the basic
// plane is one character): swallowed ones are left out.
QString apply(Family family, const QString& text);

// Filters every character that reaches the box (line edits, text edits,
// combo box editors), typed as keys or committed by an input method (dead
// keys, compose). Keys without text (arrows, Delete) are not touched.
void install(QWidget* box, Family family);

// A key held with Alt, Ctrl or the system key is a command (a button's key,
// copy, paste), never typed text. Ctrl+Alt with a character other than a
// plain letter, digit or blank is the AltGr of a layout that reports AltGr
// so ("@", "€", "ª"): that character is typed.
bool isCommandKey(const QKeyEvent& e);

// Shift, Ctrl, Alt, AltGr, the system keys: held with a key, never one alone.
bool isModifierKey(int key);

// Every program linking these windows keeps the text of command keys out of
// every box as its application starts (a disabled button's Alt key, a key
// no button claims): the key still reaches the box and its shortcuts,
// without the text.
//
// There too, a key that presses a button presses it at once, before the
// next key is read: an access key (Alt+S), a message box's letter ("s" for
// "&Sim", "n" for "&Não") and Space on the button with the focus. The keys
// typed after it go to what the button opened or left in front.
//
// A key held down presses one button: the keyboard's repeats of it press
// none and answer no box (see KeyRepeat.h).

}  // namespace KeyFilter

// A Windows colour value written as 0xBBGGRR.
inline QColor colorFromBgr(unsigned int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
