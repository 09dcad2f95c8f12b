#pragma once

// Helpers of the tests that drive the order window's dialogs.

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "core/Dados.h"
#include "core/Globals.h"
#include "orders/FrmPedido.h"
#include "platform/Clock.h"
#include "platform/Form.h"
#include "platform/MessageBox.h"
#include "tests/common/Linhas.h"
#include "tests/common/PassoModal.h"
#include "tests/common/TestSupport.h"

namespace dialogos {

// A program folder with its database open, a fixed clock and no order in
// the shared globals.
inline std::unique_ptr<TestProgram> programa() {
  auto p = std::make_unique<TestProgram>();
  if (!p->runMain()) return nullptr;  // the configuration record of the folder
  p->openDatabase();
  Clock::setFixed(QDateTime(QDate(2024, 5, 12), QTime(19, 30)));
  strUsuarioLogado = QStringLiteral("MARIA SOUZA");
  blnAlertaAniversario = false;
  strMensagemPedido.clear();
  strCategoriaItem.clear();
  strUltimaCategoria.clear();
  strSabor1 = strSabor2 = strSabor3 = strSabor4 = QString();
  dblPrecoSabor1 = dblPrecoSabor2 = dblPrecoSabor3 = dblPrecoSabor4 = Money();
  return p;
}

// Ends a test: steps still waiting for a window are dropped, the windows
// unloaded and deleted.
inline void encerra(QObject* dono, std::unique_ptr<TestProgram>& p) {
  descartaPassos(dono);
  p.reset();
  QTest::qWait(0);
}

// The order window on screen and active.
inline FrmPedido* abrePedido() {
  FrmPedido* w = frmPedido();
  w->show();
  w->activateWindow();
  if (!QTest::qWaitForWindowActive(w, kTestWaitMs)) qWarning("order window not active");
  return w;
}

inline QTreeWidgetItem* entrada(QTreeWidget* lista, const QString& nome) {
  const auto achados = lista->findItems(nome, Qt::MatchExactly, 0);
  return achados.isEmpty() ? nullptr : achados.first();
}

// Clicks an entry of a list (on its text, away from its check box).
inline void clica(QTreeWidget* lista, const QString& nome) {
  QTreeWidgetItem* item = entrada(lista, nome);
  QVERIFY2(item, qPrintable(nome));
  lista->scrollToItem(item);
  const QRect r = lista->visualItemRect(item);
  QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + 120, r.center().y()));
}

// Ticks an entry's check box: a click on the box, or the space bar on the
// entry.
inline void marca(QTreeWidget* lista, const QString& nome, bool espaco = false) {
  clica(lista, nome);
  if (espaco) {
    QTest::keyClick(lista, Qt::Key_Space);
    return;
  }
  QStyleOptionViewItem opcao;
  opcao.initFrom(lista);
  opcao.rect = lista->visualRect(lista->currentIndex());
  opcao.features |= QStyleOptionViewItem::HasCheckIndicator;
  const QRect caixa = lista->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opcao, lista);
  QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, caixa.center());
}

// The entries of a list as "name|price".
inline QStringList entradas(QTreeWidget* lista) {
  QStringList out;
  for (int i = 0; i < lista->topLevelItemCount(); ++i)
    out << lista->topLevelItem(i)->text(0) + u'|' + lista->topLevelItem(i)->text(1);
  return out;
}

inline void categoria(const QString& nome) { linhaCategoria(nome).insere(); }

inline void produto(const QString& categoria, const QString& nome, const QVariant& preco) {
  linhaProduto(categoria, nome, preco).insere();
}

inline void cliente(const QString& telefone, const QString& nome) { linhaCliente(telefone, nome).insere(); }

}  // namespace dialogos
