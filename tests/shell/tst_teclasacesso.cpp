#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "core/Globals.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "shell/FrmAtualizacaoEsquema.h"
#include "shell/MdiPrincipal.h"
#include "tests/common/Linhas.h"
#include "tests/common/TestSupport.h"

// Access keys (Alt + the underlined letter). Two entries of one menu, or two
// buttons of one window, with the same letter make Qt take turns between
// them, so one Alt key opens the wrong one every other press. Before,
// "&Utilitários" and "&Usuário" shared Alt+U, "&Cadastro" and "&Consulta"
// Alt+C.

namespace {

// The letter a text is reached by, as Qt reads it ("&&" is a plain "&").
QChar letra(const QString& texto) {
  const QKeySequence k = QKeySequence::mnemonic(texto);
  return k.isEmpty() ? QChar() : QKeySequence(k[0].key()).toString().at(0).toUpper();
}

// "a, b" for every letter that more than one of the texts holds.
QStringList repetidas(const QStringList& textos) {
  QMultiMap<QChar, QString> porLetra;
  for (const QString& t : textos)
    if (const QChar l = letra(t); !l.isNull()) porLetra.insert(l, t);
  QStringList out;
  for (const QChar l : porLetra.uniqueKeys())
    if (porLetra.count(l) > 1) {
      QStringList mesma = porLetra.values(l);
      mesma.sort();
      out << QStringLiteral("Alt+%1: %2").arg(l).arg(mesma.join(QStringLiteral(", ")));
    }
  return out;
}

// The clashes of one menu and of the menus it opens.
QStringList repetidasDoMenu(const QString& onde, const QList<QAction*>& acoes) {
  QStringList out, textos;
  for (QAction* a : acoes) {
    if (a->isSeparator() || !a->isVisible()) continue;
    textos << a->text();
    if (QMenu* sub = a->menu()) out << repetidasDoMenu(onde + u'>' + sub->title(), sub->actions());
  }
  for (const QString& r : repetidas(textos)) out << onde + u' ' + r;
  return out;
}

// The clashes among what a window reaches by an access key: its buttons,
// the labels that hand their key to a box, and its menus.
QStringList repetidasDaJanela(QWidget* janela) {
  QStringList textos, out;
  for (QWidget* w : janela->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(janela)) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
      textos << b->text();
    else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
      textos << l->text();
  }
  for (const QString& r : repetidas(textos)) out << janela->objectName() + u' ' + r;
  if (auto* principal = qobject_cast<MdiPrincipal*>(janela))
    out << repetidasDoMenu(QStringLiteral("menu bar"), principal->menuBar()->actions());
  // Menus of their own (the notification area's), not opened from the bar.
  for (QMenu* m : janela->findChildren<QMenu*>())
    if (!m->menuAction()->associatedObjects().size()) out << repetidasDoMenu(m->objectName(), m->actions());
  return out;
}

// The order window's two letters that two buttons share, as they are meant:
// Alt+L presses one of two buttons that both clear the window; "Procurar"
// takes Alt+P only until the client is found, when it is disabled and Alt+P
// goes to "Pagamento" (the order window lives in the main frame, where the
// first enabled button with the letter takes it, with no turns).
const QStringList kPermitidas = {
    QStringLiteral("frmPedido Alt+L: &Limpar, &Limpar"),
    QStringLiteral("frmPedido Alt+P: &Pagamento, &Procurar"),
};

}  // namespace

class TstTeclasAcesso : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    MessageBox::clear();
    m_p = std::make_unique<TestProgram>();
    QVERIFY(m_p->runMain());
    m_p->openDatabase();
    linhaUsuario(1, QStringLiteral("ana"), QStringLiteral("ANA MARIA"), 1).insere();
    intUsuarioLogadoId = 1;
  }
  void cleanup() {
    if (QWidget* p = QApplication::activePopupWidget()) p->close();
    m_p.reset();
    intUsuarioLogadoId = 0;
  }

  // Alt and the underlined letter of a menu bar entry opens that entry's
  // menu, at the first press and at every press after it.
  void menuBarAltKeys_data() {
    QTest::addColumn<QString>("menu");
    for (const char* m : {"mnuCad", "mnuCon", "mnuUti", "mnuRel", "mnuUsu", "mnuAju", "mnuSai"})
      QTest::newRow(m) << QString::fromLatin1(m);
  }
  void menuBarAltKeys() {
    QFETCH(QString, menu);
    MdiPrincipal* w = principal();
    auto* esperado = w->findChild<QMenu*>(menu);
    QVERIFY(esperado);
    const QChar l = letra(esperado->title());
    QVERIFY2(!l.isNull(), qPrintable(esperado->title()));
    for (int vez = 1; vez <= 3; ++vez) {
      QTest::keyClick(w, Qt::Key(l.unicode()), Qt::AltModifier);
      QTRY_VERIFY(QApplication::activePopupWidget());
      QVERIFY2(QApplication::activePopupWidget() == esperado,
               qPrintable(QStringLiteral("press %1 of Alt+%2 opened %3")
                              .arg(vez)
                              .arg(l)
                              .arg(qobject_cast<QMenu*>(QApplication::activePopupWidget())
                                       ? static_cast<QMenu*>(QApplication::activePopupWidget())->title()
                                       : QStringLiteral("something else"))));
      QApplication::activePopupWidget()->close();
      QTRY_VERIFY(!QApplication::activePopupWidget());
    }
    QVERIFY(MessageBox::shown().isEmpty());
  }

  // No two entries of one menu, and no two buttons of one window, share a
  // letter.
  void noSharedAccessKeys_data() {
    QTest::addColumn<WindowName>("janela");
#define FRUMENTO_WINDOW_ROW(n) QTest::newRow(#n) << WindowName::n;
    FRUMENTO_WINDOW_NAMES(FRUMENTO_WINDOW_ROW)
#undef FRUMENTO_WINDOW_ROW
  }
  void noSharedAccessKeys() {
    QFETCH(WindowName, janela);
    std::unique_ptr<QWidget> propria;
    QWidget* w = nullptr;
    if (janela == WindowName::MDIPrincipal) {
      w = MDIPrincipal();
    } else if (janela == WindowName::frmAtualizacaoEsquema) {
      propria = std::make_unique<FrmAtualizacaoEsquema>();  // the login makes it, not the registry
      w = propria.get();
    } else {
      w = FormRegistry::instance(janela);
    }
    QVERIFY(w);
    QStringList r = repetidasDaJanela(w);
    for (const QString& p : kPermitidas) r.removeAll(p);
    QVERIFY2(r.isEmpty(), qPrintable(r.join(QStringLiteral("; "))));
  }

 private:
  std::unique_ptr<TestProgram> m_p;
};

FRUMENTO_TEST_MAIN(TstTeclasAcesso)
#include "tst_teclasacesso.moc"
