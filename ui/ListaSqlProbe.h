#pragma once

#include "ui/ListaSql.h"

// What tests and benchmarks ask of a list and the program never does: the
// program's keys wait for nothing.
class ListaSqlProbe {
 public:
  // Waits for the reads under way, then for the count if it is to come.
  static void countNow(ListaSql& lista);
  // Whether every row of the list is counted (rowCount is the whole list).
  static bool counted(const ListaSql& lista) { return lista.m_counted; }
  // Rows held in memory now.
  static int rowsInMemory(const ListaSql& lista) { return int(lista.m_rows.size()); }
};
