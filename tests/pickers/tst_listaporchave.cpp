#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <algorithm>

#include "core/Dados.h"
#include "pickers/BuscaCliente.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "tests/common/Linhas.h"
#include "tests/common/TestSupport.h"
#include "ui/Controles.h"
#include "ui/ListaView.h"

// The client dialogs' lists read by key: while another counter adds and
// deletes clients between two pages, every client there all along is listed
// once; Ctrl+End and the scroll bar reach the last client of a long list at
// once, and the row chosen there is the one the register gets.

namespace {

QString nomeCliente(int id) { return QStringLiteral("CLIENTE %1").arg(id, 5, 10, QLatin1Char('0')); }

void insereCliente(int id, const QString& nome) {
  linhaCliente(QStringLiteral("5%1").arg(id, 7, 10, QLatin1Char('0')), nome).com("cli_ID", id).insere();
}

// The code shown in each row, as the view draws it.
QStringList codigos(ListaView* l) {
  QStringList c;
  for (int i = 0; i < l->rowCount(); ++i) c << l->text(i, 0);
  return c;
}

// Pages Down from the first row to the last, as an operator reads the list.
void percorre(ListaView* l) {
  l->setFocus();
  for (int vez = 0; vez < 1000; ++vez) {
    const int antes = l->currentRow();
    QTest::keyClick(l, Qt::Key_PageDown);
    QCoreApplication::processEvents();
    if (l->currentRow() == antes && !l->model()->canFetchMore(QModelIndex())) break;
  }
}

BuscaCliente* abre(WindowName dialogo) {
  auto* d = qobject_cast<BuscaCliente*>(FormRegistry::instance(dialogo));
  if (!d) return nullptr;
  d->show();
  if (!QTest::qWaitForWindowExposed(d)) return nullptr;
  return d;
}

}  // namespace

class TstListaPorChave : public QObject {
  Q_OBJECT
  TestProgram* m_p = nullptr;

 private slots:
  void init() {
    MessageBox::clear();
    Clock::setFixed(QDateTime(QDate(2024, 5, 12), QTime(19, 30)));
    m_p = new TestProgram;
    QVERIFY(m_p->runMain());
    m_p->openDatabase();
  }
  void cleanup() {
    for (QWidget* w : FormRegistry::openForms())
      if (w->objectName() != WindowName::MDIPrincipal.latin1()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_p;
    m_p = nullptr;
  }

  // Clients 1 to 250 (in key and name order alike), the first page read;
  // then another counter changes the table before the list goes on.
  void everyClientOnceWhileAnotherCounterWrites_data() {
    QTest::addColumn<WindowName>("dialogo");
    QTest::addColumn<bool>("porNome");
    QTest::addColumn<QString>("mudanca");
    QTest::addColumn<QList<int>>("fora");  // added or deleted by the other counter
    const int k = ListaSql::kPagina;
    for (const bool porNome : {false, true}) {
      const WindowName d = porNome ? WindowName::frmLocalizar_Cliente : WindowName::frmSelecionar_Cliente;
      const char* como = porNome ? "find by name" : "pick, every client";
      QTest::addRow("%s: deleted before the boundary", como)
          << d << porNome << QStringLiteral("DELETE FROM TB_Cliente WHERE cli_ID = 10") << QList<int>{10};
      QTest::addRow("%s: added before the boundary", como)
          << d << porNome
          << QStringLiteral(
                 "INSERT INTO TB_Cliente (cli_ID, cli_Nome, cli_Telefone) "
                 "VALUES (0, 'CLIENTE 00000', '50000000')")
          << QList<int>{0};
      QTest::addRow("%s: boundary row deleted", como)
          << d << porNome << QStringLiteral("DELETE FROM TB_Cliente WHERE cli_ID = %1").arg(k) << QList<int>{k};
      QTest::addRow("%s: tie across the boundary, one deleted before", como)
          << d << porNome
          << QStringLiteral(
                 "UPDATE TB_Cliente SET cli_Nome = 'CLIENTE 00100' WHERE cli_ID IN (%1, %2); "
                 "DELETE FROM TB_Cliente WHERE cli_ID = 3")
                 .arg(k - 1)
                 .arg(k + 1)
          << QList<int>{3};
    }
  }
  void everyClientOnceWhileAnotherCounterWrites() {
    QFETCH(WindowName, dialogo);
    QFETCH(bool, porNome);
    QFETCH(QString, mudanca);
    QFETCH(QList<int>, fora);
    const int n = 250;
    {
      Transaction t(kCnAuxiliar);
      for (int i = 1; i <= n; ++i) insereCliente(i, nomeCliente(i));
      t.commit();
    }
    BuscaCliente* d = abre(dialogo);
    QVERIFY(d);
    if (porNome) {
      d->optNome_Click();
      typeText(d->txtNome, QStringLiteral("CLIENTE"));
    }
    ListaView* l = d->lstLista;
    QCOMPARE(l->text(0, 0), QStringLiteral("1"));
    QCoreApplication::processEvents();
    // Another counter, over its own connection.
    for (const QString& sql : mudanca.split(QStringLiteral("; "))) Executa(sql, {}, kCnAuxiliar);
    percorre(l);
    // The list's order worked out here: by name, then by key.
    QList<std::pair<QString, int>> ordem;
    const Recordset rs(QStringLiteral("SELECT cli_Nome, cli_ID FROM TB_Cliente"), {}, kCnAuxiliar);
    for (const QVariantList& r : rs.rows())
      if (!fora.contains(r.value(1).toInt())) ordem.append({r.value(0).toString(), r.value(1).toInt()});
    std::sort(ordem.begin(), ordem.end(), [porNome](const auto& a, const auto& b) {
      return porNome && a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    QStringList esperado;
    for (const auto& [nome, id] : ordem)
      if (!fora.contains(id)) esperado << QString::number(id);
    // A row changed meanwhile may show or not; every other one shows once.
    QStringList lidos = codigos(l);
    QCOMPARE(QSet<QString>(lidos.begin(), lidos.end()).size(), lidos.size());
    for (int id : fora) lidos.removeAll(QString::number(id));
    QCOMPARE(lidos, esperado);
    QVERIFY(MessageBox::shown().isEmpty());
  }

  // A telephone search that walks many clients answers the keystroke at
  // once: its clients come from away from the screen, and the next key
  // stops it, so only the last search's clients are ever listed.
  void buscaLongaLongeDaTela() {
    const int prazo = ListaSql::prazoMs();
    // No time on the screen's thread beyond the least any search has there.
    ListaSql::setPrazoMs(0);
    const auto volta = qScopeGuard([prazo] { ListaSql::setPrazoMs(prazo); });
    {
      // Telephones without a 9 (digits of base nine), and two with one.
      Transaction t(kCnAuxiliar);
      for (int i = 1; i <= 5000; ++i)
        linhaCliente(QStringLiteral("5%1").arg(i, 7, 9, QLatin1Char('0')), nomeCliente(i)).com("cli_ID", i).insere();
      linhaCliente(QStringLiteral("59100000"), nomeCliente(9001)).com("cli_ID", 9001).insere();
      linhaCliente(QStringLiteral("59200000"), nomeCliente(9002)).com("cli_ID", 9002).insere();
      t.commit();
    }
    BuscaCliente* d = abre(WindowName::frmLocalizar_Cliente);
    QVERIFY(d);
    ListaView* l = d->lstLista;
    QTRY_VERIFY_WITH_TIMEOUT(!l->lista()->lendo() && l->rowCount() > 0, 30000);
    QSignalSpy listadas(l->lista(), &ListaSql::recarregada);
    QTest::keyClicks(d->mskTelefone, QStringLiteral("%9"));
    QCOMPARE(d->mskTelefone->text(), QStringLiteral("%9"));
    QVERIFY(l->lista()->lendo());
    QCOMPARE(l->rowCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!l->lista()->lendo(), 30000);
    QCOMPARE(listadas.count(), 1);
    QCOMPARE(codigos(l), (QStringList{"9001", "9002"}));
    QCOMPARE(l->currentRow(), 0);

    listadas.clear();
    QTest::keyClick(d->mskTelefone, '2');
    QVERIFY(l->lista()->lendo());
    QTest::keyClick(d->mskTelefone, Qt::Key_Backspace);
    QTest::keyClick(d->mskTelefone, '1');
    QCOMPARE(d->mskTelefone->text(), QStringLiteral("%91"));
    QTRY_VERIFY_WITH_TIMEOUT(!l->lista()->lendo(), 30000);
    QCOMPARE(listadas.count(), 1);
    QCOMPARE(codigos(l), QStringList{"9001"});
    QVERIFY(MessageBox::shown().isEmpty());
  }

  // Ctrl+End before the list is counted leaves the window answering; the
  // list goes to its last row when the count comes.
  void ctrlEndAntesDaContagem() {
    const int n = ListaSql::kJanela + 5 * ListaSql::kPagina;
    // Rows 1 to n from memory; the count waits for the test.
    const auto linhas = [n](int de, int ate) {
      ListaSql::Pagina p{{QStringLiteral("id")}, {}};
      for (int i = std::max(de, 1); i <= std::min(ate, n); ++i) p.linhas.append(QVariantList{i});
      return p;
    };
    QSemaphore contar;
    ListaSql::Fonte f;
    f.depois = [=](const QVariantList* apos, int limite) {
      const int de = apos ? apos->value(0).toInt() + 1 : 1;
      return linhas(de, de + limite - 1);
    };
    f.antes = [=](const QVariantList* antesDe, int limite) {
      const int ate = antesDe ? antesDe->value(0).toInt() - 1 : n;
      return linhas(ate - limite + 1, ate);
    };
    f.salta = [=](qint64 posicao, int limite) { return linhas(int(posicao) + 1, int(posicao) + limite); };
    f.conta = [&contar, n](const QString&) {
      contar.tryAcquire(1, 10'000);
      return qint64(n);
    };
    ListaView l({{QStringLiteral("Codigo")}}, nullptr);
    l.lista()->recarrega(f);
    l.show();
    QVERIFY(QTest::qWaitForWindowExposed(&l));
    l.setFocus();
    l.setCurrentRow(0);
    QVERIFY(l.lista()->aContar());
    QTest::keyClick(&l, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(!l.lista()->contado());
    QCOMPARE(l.currentRow(), 0);
    contar.release();
    QTRY_COMPARE(l.currentRow(), n - 1);
    const QModelIndex ultimo = l.model()->index(n - 1, 0);
    QTRY_COMPARE(ultimo.data().toString(), QString::number(n));
    QVERIFY(l.visualRect(ultimo).intersects(l.viewport()->rect()));
  }

  // Far more clients than are kept in memory: Ctrl+End shows the last one
  // (its code whole, however long), the scroll bar spans them all, Page Up
  // and Ctrl+Home work from there, and Enter writes the very row chosen.
  void lastClientAtOnce_data() {
    QTest::addColumn<WindowName>("dialogo");
    QTest::addColumn<QString>("ate");  // how the end is reached
    QTest::newRow("find, Ctrl+End") << WindowName::frmLocalizar_Cliente << "ctrl+end";
    QTest::newRow("pick, Ctrl+End") << WindowName::frmSelecionar_Cliente << "ctrl+end";
    QTest::newRow("find, scroll bar") << WindowName::frmLocalizar_Cliente << "barra";
  }
  void lastClientAtOnce() {
    QFETCH(WindowName, dialogo);
    QFETCH(QString, ate);
    const int n = ListaSql::kJanela + 5 * ListaSql::kPagina;
    // Keys with gaps; the last one far wider than those of the first page.
    const auto chave = [n](int i) { return i == n - 1 ? 123456789 : 3 * (i + 1); };
    {
      Transaction t(kCnAuxiliar);
      for (int i = 0; i < n; ++i) insereCliente(chave(i), nomeCliente(i));
      t.commit();
    }
    BuscaCliente* d = abre(dialogo);
    QVERIFY(d);
    ListaView* l = d->lstLista;
    QTRY_COMPARE(l->rowCount(), n);
    l->setFocus();
    if (ate == QLatin1String("barra")) {
      l->verticalScrollBar()->setValue(l->verticalScrollBar()->maximum());
      l->setCurrentRow(n - 1);
    } else {
      QTest::keyClick(l, Qt::Key_End, Qt::ControlModifier);
    }
    QCOMPARE(l->currentRow(), n - 1);
    const QModelIndex ultimo = l->model()->index(n - 1, 0);
    QTRY_COMPARE(ultimo.data().toString(), QStringLiteral("123456789"));
    QVERIFY(l->visualRect(ultimo).intersects(l->viewport()->rect()));
    QVERIFY2(l->columnWidth(0) >= l->sizeHintForIndex(ultimo).width(),
             qPrintable(QStringLiteral("%1 < %2").arg(l->columnWidth(0)).arg(l->sizeHintForIndex(ultimo).width())));
    QVERIFY(l->lista()->linhasEmMemoria() <= ListaSql::kJanela);
    // Page Up from the end, row after row as drawn.
    for (int vez = 0; vez < 3; ++vez) QTest::keyClick(l, Qt::Key_PageUp);
    const int linha = l->currentRow();
    QVERIFY(linha < n - 1 && linha > 0);
    QTRY_COMPARE(l->model()->index(linha, 0).data().toString(), QString::number(chave(linha)));
    QCOMPARE(l->model()->index(linha, 1).data().toString(), nomeCliente(linha));
    // Ctrl+Home, and back to the end.
    QTest::keyClick(l, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(l->currentRow(), 0);
    QTRY_COMPARE(l->model()->index(0, 0).data().toString(), QStringLiteral("3"));
    QTest::keyClick(l, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(l, Qt::Key_Up);
    QCOMPARE(l->currentRow(), n - 2);
    QTest::keyClick(l, Qt::Key_Return);
    QWidget* registro = FormRegistry::find(WindowName::frmCliente);
    QVERIFY(registro);
    QCOMPARE(controleDe(registro, QStringLiteral("txtCodigo"))->property("text").toString(),
             QString::number(chave(n - 2)));
    QCOMPARE(controleDe(registro, QStringLiteral("txtNome"))->property("text").toString(), nomeCliente(n - 2));
    QVERIFY(MessageBox::shown().isEmpty());
  }
};

FRUMENTO_TEST_MAIN(TstListaPorChave)
#include "tst_listaporchave.moc"
