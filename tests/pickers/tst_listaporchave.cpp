#include <QAccessible>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <memory>

#include "core/Dados.h"
#include "pickers/BuscaCliente.h"
#include "platform/Clock.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "tests/common/Linhas.h"
#include "tests/common/ListKeys.h"
#include "tests/common/OpenSearchDialog.h"
#include "tests/common/OtherCounterLock.h"
#include "tests/common/ResidentMemory.h"
#include "tests/common/TestSupport.h"
#include "ui/Controles.h"
#include "ui/ListaSqlProbe.h"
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

// Rows 1 to n from memory, read by key as a search reads them; the count
// waits for contar when it is given.
ListaSql::Fonte fonteNaMemoria(int n, QSemaphore* contar = nullptr) {
  const auto linhas = [n](int de, int ate) {
    ListaSql::Pagina p{{QStringLiteral("id")}, {}};
    for (int i = std::max(de, 1); i <= std::min(ate, n); ++i) p.linhas.append(QVariantList{i});
    return p;
  };
  ListaSql::Fonte f;
  f.depois = [=](const QString&, const QVariantList* apos, int limite) {
    const int de = apos ? apos->value(0).toInt() + 1 : 1;
    return linhas(de, de + limite - 1);
  };
  f.antes = [=](const QString&, const QVariantList* antesDe, int limite) {
    const int ate = antesDe ? antesDe->value(0).toInt() - 1 : n;
    return linhas(ate - limite + 1, ate);
  };
  f.salta = [=](const QString&, qint64 posicao, int limite) { return linhas(int(posicao) + 1, int(posicao) + limite); };
  f.conta = [contar, n](const QString&) {
    if (contar) contar->tryAcquire(1, 30'000);
    return qint64(n);
  };
  return f;
}

// A source whose pages are read from the clients table, telling when a read
// began and when it ended.
struct LeituraVista {
  std::atomic<bool> comecou{false};
  std::atomic<bool> acabou{false};
};
ListaSql::Fonte fonteNoBanco(const std::shared_ptr<LeituraVista>& vista) {
  ListaSql::Fonte f;
  f.depois = [vista](const QString& conexao, const QVariantList*, int) {
    vista->comecou = true;
    const auto fim = qScopeGuard([vista] { vista->acabou = true; });
    return ListaSql::readPage({QStringLiteral("SELECT cli_ID AS id FROM TB_Cliente ORDER BY cli_ID"), {}}, conexao);
  };
  return f;
}

// A list's model as its view sees it, telling how often the view asked
// about a row from a given one on.
class ContaChamadas : public QIdentityProxyModel {
 public:
  explicit ContaChamadas(int aPartirDe) : m_aPartirDe(aPartirDe) {}
  mutable int chamadas = 0;
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override {
    if (row >= m_aPartirDe) ++chamadas;
    return QIdentityProxyModel::index(row, column, parent);
  }
  QVariant data(const QModelIndex& i, int role = Qt::DisplayRole) const override {
    if (i.row() >= m_aPartirDe) ++chamadas;
    return QIdentityProxyModel::data(i, role);
  }

 private:
  int m_aPartirDe;
};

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
    BuscaCliente* d = openSearchDialog<BuscaCliente>(dialogo, false);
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
    {
      // Telephones without a 9 (digits of base nine), and two with one.
      Transaction t(kCnAuxiliar);
      for (int i = 1; i <= 5000; ++i)
        linhaCliente(QStringLiteral("5%1").arg(i, 7, 9, QLatin1Char('0')), nomeCliente(i)).com("cli_ID", i).insere();
      linhaCliente(QStringLiteral("59100000"), nomeCliente(9001)).com("cli_ID", 9001).insere();
      linhaCliente(QStringLiteral("59200000"), nomeCliente(9002)).com("cli_ID", 9002).insere();
      t.commit();
    }
    BuscaCliente* d = openSearchDialog<BuscaCliente>(WindowName::frmLocalizar_Cliente, false);
    QVERIFY(d);
    ListaView* l = d->lstLista;
    QTRY_VERIFY_WITH_TIMEOUT(!l->lista()->readingFirst() && l->rowCount() > 0, 30000);
    QSignalSpy listadas(l->lista(), &ListaSql::reloaded);
    QTest::keyClicks(d->mskTelefone, QStringLiteral("%9"));
    QCOMPARE(d->mskTelefone->text(), QStringLiteral("%9"));
    QVERIFY(l->lista()->readingFirst());
    QCOMPARE(l->model()->rowCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!l->lista()->readingFirst(), 30000);
    QCOMPARE(listadas.count(), 1);
    QCOMPARE(codigos(l), (QStringList{"9001", "9002"}));
    QCOMPARE(l->currentRow(), 0);

    listadas.clear();
    QTest::keyClick(d->mskTelefone, '2');
    QVERIFY(l->lista()->readingFirst());
    QTest::keyClick(d->mskTelefone, Qt::Key_Backspace);
    QTest::keyClick(d->mskTelefone, '1');
    QCOMPARE(d->mskTelefone->text(), QStringLiteral("%91"));
    QTRY_VERIFY_WITH_TIMEOUT(!l->lista()->readingFirst(), 30000);
    QCOMPARE(listadas.count(), 1);
    QCOMPARE(codigos(l), QStringList{"9001"});
    QVERIFY(MessageBox::shown().isEmpty());
  }

  // Ctrl+End before the list is counted leaves the window answering; the
  // list goes to its last row when the count comes: also when so many rows
  // come that their memory is made ready away from the screen first.
  void ctrlEndAntesDaContagem_data() {
    QTest::addColumn<int>("n");
    QTest::newRow("a few windows") << ListaSql::kJanela + 5 * ListaSql::kPagina;
    QTest::newRow("memory made ready first") << ListaSql::kLinhasTocadas + ListaSql::kJanela;
  }
  void ctrlEndAntesDaContagem() {
    QFETCH(int, n);
    QSemaphore contar;
    ListaView l({{QStringLiteral("Codigo")}}, nullptr);
    l.lista()->reload(fonteNaMemoria(n, &contar));
    l.show();
    QVERIFY(QTest::qWaitForWindowExposed(&l));
    l.setFocus();
    QTRY_VERIFY(!l.lista()->readingFirst());
    l.setCurrentRow(0);
    QVERIFY(l.lista()->countPending());
    QTest::keyClick(&l, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(!ListaSqlProbe::counted(*l.lista()));
    QCOMPARE(l.currentRow(), 0);
    contar.release();
    QTRY_COMPARE(l.currentRow(), n - 1);
    const QModelIndex ultimo = l.model()->index(n - 1, 0);
    QTRY_COMPARE(ultimo.data().toString(), QString::number(n));
    QVERIFY(l.visualRect(ultimo).intersects(l.viewport()->rect()));
  }

  // The count of a list of two million rows comes: the view asks about no
  // row beyond those it shows (laying out every row froze the window for
  // most of a second), and its scroll bar spans the whole list.
  void contagemNaoPercorreAsLinhas() {
    const int n = 2'000'000;
    QSemaphore contar;
    ListaView l({{QStringLiteral("Codigo")}, {QStringLiteral("Nome")}}, nullptr);
    ContaChamadas vista(ListaSql::kPagina);
    vista.setSourceModel(l.lista());
    l.setModel(&vista);
    l.resize(400, 300);
    l.lista()->reload(fonteNaMemoria(n, &contar));
    l.show();
    QVERIFY(QTest::qWaitForWindowExposed(&l));
    l.viewport()->repaint();
    QCOMPARE(l.rowCount(), ListaSql::kPagina);
    vista.chamadas = 0;
    contar.release();
    QTRY_VERIFY_WITH_TIMEOUT(ListaSqlProbe::counted(*l.lista()), 30'000);
    QCOMPARE(vista.rowCount(), n);
    QCoreApplication::processEvents();
    l.viewport()->repaint();
    QCOMPARE(vista.chamadas, 0);
    // The last row is reached by the scroll bar, and read then.
    QScrollBar* barra = l.verticalScrollBar();
    QVERIFY2(barra->maximum() > n - 100, qPrintable(QString::number(barra->maximum())));
    barra->setValue(barra->maximum());
    QTRY_COMPARE(vista.index(n - 1, 0).data().toString(), QString::number(n));
    QVERIFY(l.visualRect(vista.index(n - 1, 0)).intersects(l.viewport()->rect()));
  }

  // A screen reader reads a counted list row by row, far past what the
  // view shows and back: every cell has its text at the first asking.
  void aScreenReaderReadsRowsNeverShown() {
    const int n = 2 * ListaSql::kJanela + 3 * ListaSql::kPagina;
    ListaView l({{QStringLiteral("Codigo")}}, nullptr);
    l.resize(300, 200);
    l.lista()->reload(fonteNaMemoria(n));
    l.show();
    QVERIFY(QTest::qWaitForWindowExposed(&l));
    QTRY_VERIFY(ListaSqlProbe::counted(*l.lista()));
    QCOMPARE(l.model()->rowCount(), n);
    QAccessibleInterface* lista = QAccessible::queryAccessibleInterface(&l);
    QVERIFY(lista && lista->tableInterface());
    QAccessibleTableInterface* tabela = lista->tableInterface();
    QCOMPARE(tabela->rowCount(), n);
    const auto texto = [tabela](int linha) {
      QAccessibleInterface* celula = tabela->cellAt(linha, 0);
      return celula ? celula->text(QAccessible::Name) : QStringLiteral("(no cell)");
    };
    QStringList errados;
    const QList<int> linhas{0, 99, 100, 101, 199, 200, 1234, n - 1, n / 2, 150, ListaSql::kJanela + 7};
    for (int linha : linhas)
      if (texto(linha) != QString::number(linha + 1)) errados << QStringLiteral("%1: %2").arg(linha).arg(texto(linha));
    for (int linha = 0; linha < n; linha += 37)
      if (texto(linha) != QString::number(linha + 1)) errados << QStringLiteral("%1: %2").arg(linha).arg(texto(linha));
    QVERIFY2(errados.isEmpty(), qPrintable(errados.mid(0, 10).join(QStringLiteral(", "))));
  }

  // The keys move the current row as in any list; a key never moves it
  // sideways, and Tab leaves the list.
  void teclas_data() {
    QTest::addColumn<int>("de");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificador");
    QTest::addColumn<int>("para");  // -1: the last row; 1000 + k: k pages from de
    const int semMod = int(Qt::NoModifier), ctrl = int(Qt::ControlModifier);
    QTest::newRow("Down") << 0 << int(Qt::Key_Down) << semMod << 1;
    QTest::newRow("Up") << 5 << int(Qt::Key_Up) << semMod << 4;
    QTest::newRow("Up at the top") << 0 << int(Qt::Key_Up) << semMod << 0;
    QTest::newRow("End") << 3 << int(Qt::Key_End) << semMod << -1;
    QTest::newRow("Ctrl+End") << 3 << int(Qt::Key_End) << ctrl << -1;
    QTest::newRow("Home") << 500 << int(Qt::Key_Home) << semMod << 0;
    QTest::newRow("Ctrl+Home") << 500 << int(Qt::Key_Home) << ctrl << 0;
    QTest::newRow("Page Down") << 0 << int(Qt::Key_PageDown) << semMod << 1001;
    QTest::newRow("Page Up") << 500 << int(Qt::Key_PageUp) << semMod << 999;
    QTest::newRow("Right") << 7 << int(Qt::Key_Right) << semMod << 7;
    QTest::newRow("Left") << 7 << int(Qt::Key_Left) << semMod << 7;
    QTest::newRow("Tab") << 7 << int(Qt::Key_Tab) << semMod << 7;
  }
  void teclas() {
    QFETCH(int, de);
    QFETCH(int, tecla);
    QFETCH(int, modificador);
    QFETCH(int, para);
    const int n = 1000;
    QWidget janela;
    auto* antes = new QLineEdit(&janela);
    auto* l = new ListaView({{QStringLiteral("Codigo")}, {QStringLiteral("Nome")}}, &janela);
    auto* depois = new QLineEdit(&janela);
    auto* caixa = new QVBoxLayout(&janela);
    caixa->addWidget(antes);
    caixa->addWidget(l);
    caixa->addWidget(depois);
    janela.resize(300, 300);
    l->lista()->reload(fonteNaMemoria(n));
    ListaSqlProbe::countNow(*l->lista());
    QCOMPARE(l->rowCount(), n);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    l->setFocus();
    l->setCurrentRow(de);
    l->scrollTo(l->currentIndex());
    // Whole rows in a page, as drawn.
    const int pagina = l->viewport()->height() / l->visualRect(l->currentIndex()).height();
    QVERIFY(pagina > 2);
    const int esperada = para == -1 ? n - 1 : para >= 999 ? de + (para - 1000) * pagina : para;
    QTest::keyClick(l, Qt::Key(tecla), Qt::KeyboardModifiers(modificador));
    QCOMPARE(l->currentRow(), esperada);
    QCOMPARE(l->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(l->selectionModel()->selectedRows().value(0).row(), esperada);
    QTRY_VERIFY(l->visualRect(l->model()->index(esperada, 0)).intersects(l->viewport()->rect()));
    QTRY_COMPARE(l->model()->index(esperada, 0).data().toString(), QString::number(esperada + 1));
    QCOMPARE(QApplication::focusWidget(), tecla == Qt::Key_Tab ? static_cast<QWidget*>(depois) : l);
  }

  // A row is as high as a line of the list's text, in whatever font the
  // list is given: a page shows as many rows as fit.
  void linhasDaAlturaDoTexto() {
    ListaView l({{QStringLiteral("Codigo")}}, nullptr);
    l.resize(300, 300);
    l.lista()->reload(fonteNaMemoria(500));
    l.lista()->waitForReads();
    l.show();
    QVERIFY(QTest::qWaitForWindowExposed(&l));
    for (const qreal pontos : {7.0, 11.0, 16.0}) {
      QFont f = l.font();
      f.setPointSizeF(pontos);
      l.setFont(f);
      const QModelIndex i = l.model()->index(3, 0);
      const int linha = QFontMetrics(f).height();
      const int altura = l.visualRect(i).height();
      QVERIFY2(altura >= linha && altura <= linha + 8, qPrintable(QStringLiteral("%1 for %2").arg(altura).arg(linha)));
      QCOMPARE(altura, l.sizeHintForIndex(i).height());
    }
  }

  // While another counter holds the database locked, opening a dialog, a
  // key typed into its search and Ctrl+End to an end not yet read are
  // answered at once: the window never waits for the disk (no "in use"
  // box); the rows come once the lock is let go.
  void keysAnsweredWhileTheDatabaseIsLocked_data() {
    QTest::addColumn<WindowName>("dialogo");
    QTest::addColumn<QString>("passo");
    QTest::newRow("find, opening") << WindowName::frmLocalizar_Cliente << "abre";
    QTest::newRow("pick, opening") << WindowName::frmSelecionar_Cliente << "abre";
    QTest::newRow("find, telephone key") << WindowName::frmLocalizar_Cliente << "telefone";
    QTest::newRow("pick, name key") << WindowName::frmSelecionar_Cliente << "nome";
    QTest::newRow("find, Ctrl+End") << WindowName::frmLocalizar_Cliente << "ctrl+end";
    QTest::newRow("find, Enter after a key") << WindowName::frmLocalizar_Cliente << "enter";
  }
  void keysAnsweredWhileTheDatabaseIsLocked() {
    QFETCH(WindowName, dialogo);
    QFETCH(QString, passo);
    OtherCounterLock trava;
    const int n = ListaSql::kJanela + 3 * ListaSql::kPagina;
    {
      Transaction t(kCnAuxiliar);
      for (int i = 1; i <= n; ++i) insereCliente(i, nomeCliente(i));
      t.commit();
    }
    BuscaCliente* d = nullptr;
    if (passo == QLatin1String("abre")) {
      QVERIFY2(trava.lock(), qPrintable(trava.error()));
      d = openSearchDialog<BuscaCliente>(dialogo, false);
      QVERIFY(d);
      QVERIFY(d->lstLista->lista()->readingFirst());
    } else {
      d = openSearchDialog<BuscaCliente>(dialogo, false);
      QVERIFY(d);
      ListaSqlProbe::countNow(*d->lstLista->lista());
      QCOMPARE(d->lstLista->rowCount(), n);
      QVERIFY2(trava.lock(), qPrintable(trava.error()));
    }
    ListaView* l = d->lstLista;
    QString esperado = QStringLiteral("1");  // the first row's code, once read
    int linha = 0;
    if (passo == QLatin1String("telefone")) {
      d->optTelefone_Click();
      QTest::keyClicks(d->mskTelefone, QStringLiteral("%0077"));
      QCOMPARE(d->mskTelefone->text(), QStringLiteral("%0077"));
      esperado = QStringLiteral("77");
    } else if (passo == QLatin1String("nome")) {
      d->optNome_Click();
      QTest::keyClicks(d->txtNome, QStringLiteral("CLIENTE 02"));
      QCOMPARE(d->txtNome->text(), QStringLiteral("CLIENTE 02"));
      esperado = QStringLiteral("2000");
    } else if (passo == QLatin1String("ctrl+end")) {
      l->setFocus();
      QTest::keyClick(l, Qt::Key_End, Qt::ControlModifier);
      linha = n - 1;
      QCOMPARE(l->currentRow(), linha);
      esperado = QString::number(n);
    } else if (passo == QLatin1String("enter")) {
      d->optTelefone_Click();
      QTest::keyClicks(d->mskTelefone, QStringLiteral("%0042"));
      QTest::keyClick(d->mskTelefone, Qt::Key_Return);
      // The choose waits for the rows typed for.
      QVERIFY(d->isVisible());
      esperado = QStringLiteral("42");
    }
    // The window drawn and its queue run, the lock still held.
    l->viewport()->repaint();
    QCoreApplication::processEvents();
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(l->model()->index(linha, 0).data().toString(), QString());
    QVERIFY(trava.release());
    if (passo == QLatin1String("enter")) {
      const auto codigo = [] {
        QWidget* registro = FormRegistry::find(WindowName::frmCliente);
        QWidget* c = registro ? controleDe(registro, QStringLiteral("txtCodigo")) : nullptr;
        return c ? textoDe(c) : QString();
      };
      QTRY_COMPARE(codigo(), esperado);
    } else {
      QTRY_COMPARE(l->model()->index(linha, 0).data().toString(), esperado);
    }
    QVERIFY(MessageBox::shown().isEmpty());
  }

  // One list reads while another counter holds the database: another
  // list's rows come, its keys are answered, and a list closed while its
  // own read waits goes at once; none of them waits for the first list's
  // read, which is still waiting for the lock.
  void aListWaitsForNoOtherList() {
    OtherCounterLock trava(60'000);
    insereCliente(1, nomeCliente(1));
    QVERIFY2(trava.lock(), qPrintable(trava.error()));
    auto presa = std::make_shared<LeituraVista>();
    ListaView a({{QStringLiteral("Codigo")}}, nullptr);
    a.lista()->reload(fonteNoBanco(presa));
    QTRY_VERIFY(presa->comecou);

    // Another list: its rows, a key, Enter on a row far down.
    const int n = ListaSql::kJanela + 3 * ListaSql::kPagina;
    ListaView b({{QStringLiteral("Codigo")}}, nullptr);
    b.lista()->reload(fonteNaMemoria(n));
    QCOMPARE(b.rowCount(), ListaSql::kPagina);
    ListaSqlProbe::countNow(*b.lista());
    QCOMPARE(b.rowCount(), n);
    QCOMPARE(b.text(n - 5, 0), QString::number(n - 4));
    QVERIFY(!presa->acabou);

    // A third list closed while its own read waits for the lock.
    auto fechada = std::make_shared<LeituraVista>();
    {
      ListaView c({{QStringLiteral("Codigo")}}, nullptr);
      c.lista()->reload(fonteNoBanco(fechada));
      QTRY_VERIFY(fechada->comecou);
    }
    QVERIFY(fechada->acabou);
    QVERIFY(!presa->acabou);

    QVERIFY(trava.release());
    QTRY_VERIFY(!a.lista()->readingFirst());
    QCOMPARE(a.rowCount(), 1);
    QCOMPARE(a.text(0, 0), QStringLiteral("1"));
    QVERIFY(MessageBox::shown().isEmpty());
  }

  // A list of two million rows, counted and taken to its end, closed: what
  // it held goes back to the system at once, under the program's heap
  // policy (which keeps freed memory in the heap for the next print).
  void aClosedListGivesItsMemoryBack() {
    if (!kHeapFiguresTell) QSKIP("A sanitizer's allocator keeps freed memory: there is no heap of ours to give back");
    startFromAQuietHeap();
    const int n = 2'000'000;
    const double antes = residentMb();
    double aberta = 0;
    {
      ListaView l({{QStringLiteral("Codigo")}, {QStringLiteral("Nome")}}, nullptr);
      l.resize(400, 300);
      l.lista()->reload(fonteNaMemoria(n));
      l.show();
      QVERIFY(QTest::qWaitForWindowExposed(&l));
      ListaSqlProbe::countNow(*l.lista());
      l.setFocus();
      QTest::keyClick(&l, Qt::Key_End, Qt::ControlModifier);
      QTRY_COMPARE(l.model()->index(n - 1, 0).data().toString(), QString::number(n));
      aberta = residentMb();
    }
    const double depois = residentMb();
    const QString figuras = QStringLiteral("%1 -> %2 -> %3 MB").arg(antes).arg(aberta).arg(depois);
    QVERIFY2(aberta - antes > 10, qPrintable(figuras));
    // At most a quarter of it left.
    QVERIFY2(depois - antes < (aberta - antes) / 4, qPrintable(figuras));
  }

  // Keys typed while the database is locked (the search's rows and its
  // count held back) are taken in the order typed once it is let go: the
  // client chosen is the one the keys before Enter chose.
  void keysTakenInTheOrderTyped_data() { addListKeyRows(); }
  void keysTakenInTheOrderTyped() {
    QFETCH(QString, teclas);
    QFETCH(QString, linha);
    OtherCounterLock trava;
    const int n = ListaSql::kJanela + 3 * ListaSql::kPagina;
    {
      Transaction t(kCnAuxiliar);
      for (int i = 1; i <= n; ++i) insereCliente(i, nomeCliente(i));
      t.commit();
    }
    BuscaCliente* d = openSearchDialog<BuscaCliente>(WindowName::frmLocalizar_Cliente);
    QVERIFY(d);
    ListaView* l = d->lstLista;
    d->optNome_Click();
    const int pagina = wholeRowsInPage(l);
    QVERIFY(pagina > 2);
    QVERIFY2(trava.lock(), qPrintable(trava.error()));
    // By name, then by key: the codes in order.
    QTest::keyClicks(d->txtNome, QStringLiteral("CLIENTE"));
    QVERIFY(l->lista()->readingFirst());
    typeListKeys(d->txtNome, l, teclas);
    const auto codigo = [] {
      QWidget* registro = FormRegistry::find(WindowName::frmCliente);
      QWidget* c = registro ? controleDe(registro, QStringLiteral("txtCodigo")) : nullptr;
      return c ? textoDe(c) : QString();
    };
    // Nothing chosen while the rows are held back.
    QCoreApplication::processEvents();
    QCOMPARE(codigo(), QString());
    QVERIFY(trava.release());
    const int esperada = expectedListRow(linha, n - 1, pagina);
    QTRY_VERIFY_WITH_TIMEOUT(!codigo().isEmpty(), 30'000);
    QCOMPARE(codigo(), QString::number(esperada + 1));
    QVERIFY(MessageBox::shown().isEmpty());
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
    BuscaCliente* d = openSearchDialog<BuscaCliente>(dialogo, false);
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
    QVERIFY(ListaSqlProbe::rowsInMemory(*l->lista()) <= ListaSql::kJanela);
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
