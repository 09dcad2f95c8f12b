/*
 * Forces a list's pending count to finish by waiting on each step in turn.
 */
#include "ui/ListaSqlProbe.h"

void ListaSqlProbe::countNow(ListaSql& lista) {
  lista.waitForReads();
  if (!lista.m_countPending) return;
  lista.m_count.waitForFinished();
  lista.onCounted();
  // onCounted can settle the count, leaving no second wait.
  if (!lista.m_countPending) return;
  lista.m_touch.waitForFinished();
  lista.onTouched();
}
