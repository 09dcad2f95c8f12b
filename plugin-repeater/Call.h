#pragma once

#include <QString>
#include <array>

// One call of a line: what it knows of its caller or of the number dialled
// (as shown and as kept), its privacy and whether a recording of it began.
// It begins with the call (an identification, the first ring of an
// unidentified ringing, a dial tone) and ends with it (a line reset outside
// a recording's finishing step, the dial tone or silence that ends it), so
// nothing of one call names, marks or withholds the recording of another.
class Call {
 public:
  QString CallerCategory, CallerDdd, CallerNumber, CallerIndex, KeysText;
  QString DialledDigits, DialledOperator, DialledDdd, DialledNumber, DialledIndex;
  QString SeqForName;       // the shown DTMF caller text, taken by the next start
  QString ReservedNumber;   // first line: the caller kept for a second recording
  QString ReservedDdd;      // and its area code
  QString ReservedDialled;  // earlier design: the last dialled number of the line
  // Dialled digits, operator, area code, number and index of the last
  // completed dialled number, for the next start that finds nothing else.
  std::array<QString, 5> fallback;
  bool Identifying = false, DialledOk = false;
  QString EdSeq, EdFskFone;  // the line's caller boxes
  // The caller (or, on lines 3-6, the number dialled) is on the privacy list:
  // no recording of this call starts.
  bool PrivateMark = false;
  // A recording of this call was started.
  bool Recorded = false;

  // A DTMF caller sequence is under way: its start key came and neither
  // its end key, its time-out nor a reset has closed it. Its keys are the
  // caller's, never dialled digits, whatever the line's state.
  bool receivingCallerSequence() const { return KeysText.startsWith(u'A'); }
  // A caller was identified or is being identified.
  bool identified() const { return Identifying || !CallerNumber.isEmpty() || !SeqForName.isEmpty(); }

  // A new call begins: the one before leaves nothing behind.
  void begin();
  // The line's reset at the end of a recording of this call: the boxes,
  // the identification and the dialled number start afresh; what the call
  // keeps for a further recording of it (and its privacy) stays.
  void resetLine();
  // Tells the calls apart: a recording belongs to the call it began in.
  unsigned serial() const { return m_serial; }

 private:
  unsigned m_serial = 0;
};
