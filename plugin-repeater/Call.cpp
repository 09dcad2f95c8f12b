/*
 * Begins a new call under the next serial, or clears the line's boxes, identification and dialled
 * number while keeping reserves and privacy.
 */
#include "plugin-repeater/Call.h"

void Call::begin() {
  // Read before the reset sets m_serial back to zero.
  const unsigned next = m_serial + 1;
  *this = Call();
  m_serial = next;
}

void Call::resetLine() {
  for (QString* s : {&CallerCategory, &CallerDdd, &CallerNumber, &CallerIndex, &KeysText, &DialledDigits,
                     &DialledOperator, &DialledDdd, &DialledNumber, &DialledIndex, &EdSeq, &EdFskFone})
    s->clear();
  Identifying = false;
  DialledOk = false;
}
