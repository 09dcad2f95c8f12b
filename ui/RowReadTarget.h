#pragma once

#include <QWidget>

#include "core/Registro.h"

// A window that keeps the row a find or pick dialog wrote into it, as the
// dialog read it: its save compares the stored row with that very read, so
// what the screen shows and what the save checks cannot come from two reads.
class RowReadTarget {
 public:
  // The row just written into the window; an empty Linha: none (a write is
  // under way, or failed halfway).
  virtual void linhaLida(const Registro::Linha& linha) = 0;

 protected:
  ~RowReadTarget() = default;
};

// Hands linha to the window when it keeps one; other windows ignore it.
inline void entregaLinhaLida(QWidget* janela, const Registro::Linha& linha) {
  if (auto* alvo = dynamic_cast<RowReadTarget*>(janela)) alvo->linhaLida(linha);
}
