#pragma once

// Helpers of the register windows' tests.

#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <initializer_list>

#include "pickers/SearchDialog.h"
#include "platform/FormRegistry.h"
#include "tests/common/PassoModal.h"
#include "ui/ListaView.h"

// The register window of that name, shown and active; nullptr otherwise.
template <class Janela>
Janela* abreRegistro(WindowName nome) {
  auto* f = qobject_cast<Janela*>(FormRegistry::instance(nome));
  if (!f) return nullptr;
  f->show();
  if (!QTest::qWaitForWindowActive(f)) return nullptr;
  return f;
}

// The buttons' enabled states as letters (E/D), in the order given.
inline QString botoes(std::initializer_list<QPushButton*> lista) {
  QString s;
  for (QPushButton* b : lista) s += b->isEnabled() ? u'E' : u'D';
  return s;
}

// Chooses the row with that key in the named pick dialog (by Procurar), or
// cancels it: 0 by its close picture, -1 by Command1.
inline void escolheNaSelecao(QObject* dono, const QString& dialogo, int chave) {
  naJanela<SearchDialog>(dono, dialogo, [chave](SearchDialog* d) {
    if (chave == 0) {
      fechaPelaImagem(d);
      return;
    }
    if (chave < 0) {
      QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
      return;
    }
    for (int i = 0; i < d->lstLista->rowCount(); ++i)
      if (d->lstLista->text(i, 0) == QString::number(chave)) d->lstLista->setCurrentRow(i);
    QTest::mouseClick(d->btnProcurar1, Qt::LeftButton);
  });
}
