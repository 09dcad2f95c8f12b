#include "ui/ListaSqlProbe.h"

void ListaSqlProbe::countNow(ListaSql& lista) {
  lista.espera();
  if (!lista.m_aContar) return;
  lista.m_contagem.waitForFinished();
  lista.aoContar();
  if (!lista.m_aContar) return;
  lista.m_toque.waitForFinished();
  lista.onTouched();
}
