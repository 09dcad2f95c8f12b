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

#include "orders/FrmPedido.h"
#include "platform/Clock.h"
#include "platform/Form.h"
#include "platform/MessageBox.h"
#include "core/Dados.h"
#include "core/Globals.h"
#include "tests/common/TestSupport.h"

namespace dialogos {

// Runs a step on the modal window of that name as soon as it is the one on
// top. Steps for several windows may wait at once; a step that opens the
// next modal window blocks until that one closes. A step whose checks fail
// closes its window, so that the test ends instead of hanging.
class PassoModal : public QObject {
 public:
  PassoModal(QObject* dono, QString nome, std::function<void(QWidget*)> passo)
      : QObject(dono), m_nome(std::move(nome)), m_passo(std::move(passo)) {
    m_relogio.start();
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, [this] { tenta(); });
    m_timer.start();
  }

 private:
  void tenta() {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->objectName() == m_nome && w->isActiveWindow()) {
      m_timer.stop();
      m_passo(w);
      if (QTest::currentTestFailed() && QApplication::activeModalWidget() == w) w->close();
      deleteLater();
    } else if (m_relogio.elapsed() > 5000) {
      m_timer.stop();
      qWarning("the window %s never came on top", qPrintable(m_nome));
      if (w) w->close();
      deleteLater();
    }
  }

  QString m_nome;
  std::function<void(QWidget*)> m_passo;
  QElapsedTimer m_relogio;
  QTimer m_timer;
};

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
  dblPrecoSabor1 = dblPrecoSabor2 = dblPrecoSabor3 = dblPrecoSabor4 = 0;
  return p;
}

// Ends a test: steps still waiting for a window are dropped, the windows
// unloaded and deleted.
inline void encerra(QObject* dono, std::unique_ptr<TestProgram>& p) {
  qDeleteAll(dono->findChildren<PassoModal*>());
  p.reset();
  QTest::qWait(0);
}

// The order window on screen and active.
inline FrmPedido* abrePedido() {
  FrmPedido* w = frmPedido();
  w->show();
  w->activateWindow();
  if (!QTest::qWaitForWindowActive(w)) qWarning("order window not active");
  return w;
}

template <class Janela>
void naJanela(QObject* dono, const QString& nome, std::function<void(Janela*)> passo) {
  new PassoModal(dono, nome, [passo](QWidget* w) { passo(static_cast<Janela*>(w)); });
}

// Closes a window by its close picture, as the mouse does. The move is
// sent to the picture itself: the offscreen platform would hand a moved
// cursor to whichever window lies under it, maybe one blocked by a modal.
inline void fechaPelaImagem(Form* f) {
  const QPoint p(5, 5);
  QMouseEvent move(QEvent::MouseMove, p, f->imgClose_Over->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(f->imgClose_Over, &move);
  QVERIFY(f->imgClose->isVisible());
  QTest::mouseClick(f->imgClose, Qt::LeftButton);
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

inline QStringList textos(const QList<MessageBox::Shown>& boxes) {
  QStringList out;
  for (const auto& b : boxes) out << b.text;
  return out;
}

inline void categoria(const QString& nome) {
  Executa(QStringLiteral("INSERT INTO TB_Categoria (cat_Categoria) VALUES (?)"), {nome});
}

inline void produto(const QString& categoria, const QString& nome, const QVariant& preco) {
  Executa(QStringLiteral("INSERT INTO TB_Produto (pro_Categoria, pro_Produto, pro_Preco) VALUES (?, ?, ?)"),
          {categoria, nome, preco});
}

inline void cliente(const QString& telefone, const QString& nome) {
  Executa(QStringLiteral("INSERT INTO TB_Cliente (cli_Telefone, cli_Nome, cli_Tipo, cli_Logradouro, cli_Numero, "
                         "cli_Complemento, cli_Bairro, cli_Cidade, cli_UF, cli_CEP, cli_Observacao) "
                         "VALUES (?, ?, 'RUA', 'DAS FLORES', '12', 'APTO 3', 'CENTRO', 'SÃO PAULO', 'SP', "
                         "'01001-000', 'PORTÃO AZUL')"),
          {telefone, nome});
}

}  // namespace dialogos
