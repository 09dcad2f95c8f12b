/*
 * Tests the client, product and order export windows end to end: each test opens a fresh database
 * through TestProgram, inserts rows with the Linha helpers, shows a window from FormRegistry,
 * presses its export button and checks the message box that ends the run. Each workbook is then
 * read back by running le_planilha.py, which prints JSON with the rows, fills, types, formats and
 * widths of one sheet. The message box hook records what the window's progress label said when
 * that box appeared. init clears the recorded boxes, the label, the settings group "Pastas" and
 * the default folder, so each test starts with no workbook and no chosen folder. Two tests call
 * exportaPlanilha and the orders query directly instead of going through a window.
 */
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include "core/Dados.h"
#include "core/Exportacao.h"
#include "core/LojaUsuario.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "reports/FrmExportaDados.h"
#include "tests/common/CopiaTeste.h"
#include "tests/common/Linhas.h"
#include "tests/common/TestSupport.h"
#include "tests/common/Umask.h"

namespace {

// Header of the client workbook, split on spaces and compared with row 0 in column order, so the
// order of the names matters as much as their spelling.
const QString kCabecalhoCliente =
    "cli_ID cli_Telefone cli_Nome cli_RG cli_Tipo cli_Logradouro cli_Numero cli_Complemento cli_Bairro cli_Cidade "
    "cli_UF cli_CEP cli_Data_Nasc cli_Email cli_Observacao fl_sincroniza";
const QString kCabecalhoProduto =
    "pro_ID pro_Categoria pro_Produto pro_Preco pro_Descricao pro_Fornecedor pro_Representante pro_Rep_Telefone "
    "fl_sincroniza";
const QString kCabecalhoPedido =
    "ped_Ono usu_Nome ped_cli_Telefone ped_cli_Nome ped_cli_Tipo ped_cli_Logradouro ped_cli_Numero "
    "ped_cli_Complemento ped_cli_Bairro ped_cli_Cidade ped_cli_UF ped_cli_CEP ped_cli_Observacao ped_Mensagem "
    "ped_Forma_Pagamento ped_Data ite_Ono ite_Nome ite_Quantidade ite_Preco ite_Total ite_cat fl_sincroniza "
    "ped_Valor_Pago ped_Troco";

// Fills of the two alternating data bands. The first data row, or for orders the first order,
// takes kFaixa1, and the next one takes kFaixa2.
const QString kFaixa1 = QStringLiteral("E5E0EC");
const QString kFaixa2 = QStringLiteral("CCC0DA");

// What the progress label read when the last box came up.
QString g_rotuloNaMensagem;

// Runs from the message box hook for each box shown. It copies lblReg from every open export
// window, so when several are open the last one found wins.
void anotaRotulo(const MessageBox::Shown&) {
  for (QWidget* w : FormRegistry::openForms())
    if (auto* f = qobject_cast<FrmExportaDados*>(w)) g_rotuloNaMensagem = f->lblReg->text();
}

// The workbook as openpyxl reads it.
QJsonObject lePlanilha(const QString& arquivo, int folha = 0) {
  // Runs the script with the workbook path and a zero-based sheet index, then reads one JSON
  // object from its standard output.
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          {testSourceDir() + QStringLiteral("/tests/reports/le_planilha.py"), arquivo, QString::number(folha)});
  // When the process fails or exits non-zero, the script's error text is logged and an empty
  // object is returned. Lookups in it then find nothing, so the checks fail instead of reading
  // stale data.
  if (!processEnds(p) || p.exitCode() != 0) {
    qWarning() << "le_planilha.py:" << p.readAllStandardError();
    return {};
  }
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Row 0 is the header and data rows start at 1. Each row is an array of cell objects with keys
// such as "v", "t", "fill", "fmt" and "bold".
QJsonArray linhas(const QJsonObject& planilha) { return planilha.value("rows").toArray(); }
// Indexes row first, then column, both zero-based. An index past the end yields an empty object,
// so value() finds nothing.
QJsonObject celula(const QJsonObject& planilha, int linha, int coluna) {
  return linhas(planilha).at(linha).toArray().at(coluna).toObject();
}
QStringList cabecalho(const QJsonObject& planilha) {
  QStringList r;
  // Reads the "v" of each cell of row 0 in column order.
  for (const QJsonValue& c : linhas(planilha).at(0).toArray()) r << c.toObject().value("v").toString();
  return r;
}
// The fill of every cell of a row, when all are the same; else "mixed".
QString fillDaLinha(const QJsonObject& planilha, int linha) {
  // Collects the distinct fills of the row. Three cells all "E5E0EC" give a set of one and return
  // "E5E0EC", and one differing cell gives two entries and "mixed". An empty row also gives
  // "mixed".
  QSet<QString> fills;
  for (const QJsonValue& c : linhas(planilha).at(linha).toArray()) fills << c.toObject().value("fill").toString();
  return fills.size() == 1 ? *fills.begin() : QStringLiteral("mixed");
}

// Casts the registry's instance of the named window to the export window and shows it, so the
// tests can reach its widgets directly.
FrmExportaDados* abre(WindowName nome) {
  auto* f = qobject_cast<FrmExportaDados*>(FormRegistry::instance(nome));
  f->show();
  return f;
}

// Puts the cursor at the start of each masked date box and types the digits; the mask supplies the
// slashes, so "05032024" reads 05/03/2024. An empty text types nothing and leaves that box as it
// was.
void periodo(FrmExportaDados* f, const QString& inicio, const QString& fim) {
  for (auto [caixa, texto] : {std::pair{f->mskData_Inicio, inicio}, std::pair{f->mskData_Fim, fim}}) {
    caixa->setFocus();
    caixa->home(false);
    QTest::keyClicks(caixa, texto);
  }
}

// Presses "Exportar" and waits for the box that ends the export.
MessageBox::Shown exporta(FrmExportaDados* f) {
  // Clicks, then waits up to 60 s for any recorded box. It takes every recorded box and returns
  // the first, or a default Shown when none came in time.
  QTest::mouseClick(f->btnExportar, Qt::LeftButton);
  if (!QTest::qWaitFor([] { return !MessageBox::shown().isEmpty(); }, 60000)) return {};
  return MessageBox::takeShown().value(0);
}

QStringList arquivosDaPasta(const QString& pasta) {
  // Lists files, folders and hidden entries sorted by name, so any leftover temporary file or
  // folder shows up in a comparison.
  return QDir(pasta).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

// m_pasta holds the default export folder under the home directory, rebuilt and emptied before
// each test.
class TstExportacao : public QObject {
  Q_OBJECT
  QString m_pasta;

 private slots:
  // The hook is installed once for the whole run, and g_rotuloNaMensagem is cleared in init.
  void initTestCase() { MessageBox::setHook(&anotaRotulo); }
  void init() {
    MessageBox::clear();
    g_rotuloNaMensagem.clear();
    // Dropping the whole "Pastas" group makes the export fall back to the default folder,
    // including after folderFromTheSettings has set one.
    lojaUsuario()->remove(QStringLiteral("Pastas"));
    m_pasta = QDir::home().filePath(QStringLiteral("Frumento_Relatorios"));
    // Removing the folder lets tests check both that only the workbook is written and that a
    // refused export never creates the folder.
    QDir(m_pasta).removeRecursively();
  }

  void clientsWithBandsTypesAndEmptyCells() {
    TestProgram p;
    p.openDatabase();
    // Keys with gaps; the second client has Null fields.
    linhaCliente("3333-1111", "ANA").com("cli_ID", 1).com("cli_Data_Nasc", "1990-05-17").insere();
    linhaCliente("99876-5432", "BRUNO").com("cli_ID", 5).sem("cli_Observacao").sem("cli_Bairro").insere();
    linhaCliente("3333-2222", "CÉLIA").com("cli_ID", 9).com("cli_Numero", "0012").insere();
    QPointer<FrmExportaDados> f = abre(WindowName::frmExporta_Dados_Cliente);
    QCOMPARE(f->Label9->text(), QStringLiteral("Exporta todos os Clientes para Excel"));
    const MessageBox::Shown box = exporta(f);
    const QString arquivo = m_pasta + QStringLiteral("/Cliente.xlsx");
    QCOMPARE(box.text, QStringLiteral("Arquivo gravado em: ") + arquivo);
    // Style 0 marks the success box; the refusals checked below use other style values.
    QCOMPARE(box.style, 0);
    QCOMPARE(box.title, QStringLiteral("Exporta Dados Cliente"));
    // The label read "3 Registros" when the box came up, which is one per client row.
    QCOMPARE(g_rotuloNaMensagem, QStringLiteral("3 Registros"));
    // The window closes itself after a successful export; the QPointer becomes null once the
    // window is deleted.
    QTRY_VERIFY(!f);
    // Nothing but the workbook is left in the folder.
    QCOMPARE(arquivosDaPasta(m_pasta), QStringList{"Cliente.xlsx"});

    const QJsonObject s = lePlanilha(arquivo);
    QCOMPARE(s.value("sheets").toInt(), 1);
    // Four rows: the header and three clients.
    QCOMPARE(linhas(s).size(), 4);
    QCOMPARE(cabecalho(s), kCabecalhoCliente.split(' '));
    // Each header cell has the F79646 fill and bold text.
    for (const QJsonValue& c : linhas(s).at(0).toArray()) {
      QCOMPARE(c.toObject().value("fill").toString(), QStringLiteral("F79646"));
      QVERIFY(c.toObject().value("bold").toBool());
    }
    // Clients alternate bands row by row: 1, 2, 1.
    QCOMPARE(fillDaLinha(s, 1), kFaixa1);
    QCOMPARE(fillDaLinha(s, 2), kFaixa2);
    QCOMPARE(fillDaLinha(s, 3), kFaixa1);
    QVERIFY(!celula(s, 1, 0).value("bold").toBool());
    // Key as a number, texts as texts (leading zeros kept), the date as a date.
    QCOMPARE(celula(s, 2, 0).value("t").toString(), QStringLiteral("numero"));
    QCOMPARE(celula(s, 2, 0).value("v").toInt(), 5);
    QCOMPARE(celula(s, 2, 1).value("v").toString(), QStringLiteral("99876-5432"));
    QCOMPARE(celula(s, 3, 2).value("v").toString(), QStringLiteral("CÉLIA"));
    // Column 6 is cli_Numero; "0012" stays text, so its leading zeros survive.
    QCOMPARE(celula(s, 3, 6).value("v").toString(), QStringLiteral("0012"));
    // Column 12 is cli_Data_Nasc. ANA's date is stored as a date value with a day-first display
    // format.
    QCOMPARE(celula(s, 1, 12).value("t").toString(), QStringLiteral("data"));
    QCOMPARE(celula(s, 1, 12).value("v").toString(), QStringLiteral("1990-05-17"));
    QCOMPARE(celula(s, 1, 12).value("fmt").toString(), QStringLiteral("dd/mm/yyyy"));
    // Null fields: empty cells that still carry the row's shade.
    for (int c : {8, 12, 14}) {
      QCOMPARE(celula(s, 2, c).value("t").toString(), QStringLiteral("vazio"));
      QCOMPARE(celula(s, 2, c).value("fill").toString(), kFaixa2);
    }
    // Columns as wide as their widest text: the remark's is wider than the state's.
    const QJsonObject w = s.value("widths").toObject();
    // O is column 14, cli_Observacao, and K is column 10, cli_UF. The width map is dumped when the
    // check fails.
    QVERIFY2(w.value("O").toDouble() > w.value("K").toDouble() + 5, qPrintable(QJsonDocument(w).toJson()));
    QVERIFY(w.value("K").toDouble() >= 6);
  }

  void productsWithMoney() {
    TestProgram p;
    p.openDatabase();
    linhaProduto("PIZZA", "MUSSARELA", 42.5).com("pro_ID", 2).insere();
    linhaProduto("BEBIDA", "REFRIGERANTE 2L", 1234.9).com("pro_ID", 3).com("pro_Descricao", "GELADO").insere();
    QPointer<FrmExportaDados> f = abre(WindowName::frmExporta_Dados_Produto);
    const MessageBox::Shown box = exporta(f);
    QCOMPARE(box.text, QStringLiteral("Arquivo gravado em: ") + m_pasta + QStringLiteral("/Produto.xlsx"));
    QCOMPARE(box.title, QStringLiteral("Exporta Dados Produto"));
    QTRY_VERIFY(!f);
    const QJsonObject s = lePlanilha(m_pasta + QStringLiteral("/Produto.xlsx"));
    QCOMPARE(linhas(s).size(), 3);
    QCOMPARE(cabecalho(s), kCabecalhoProduto.split(' '));
    QCOMPARE(fillDaLinha(s, 1), kFaixa1);
    QCOMPARE(fillDaLinha(s, 2), kFaixa2);
    QCOMPARE(celula(s, 2, 3).value("t").toString(), QStringLiteral("numero"));
    // Column 3 is pro_Preco: 1234.9 stays a number and uses a thousands-separated format with two
    // decimals.
    QCOMPARE(celula(s, 2, 3).value("v").toDouble(), 1234.9);
    QCOMPARE(celula(s, 2, 3).value("fmt").toString(), QStringLiteral("#,##0.00"));
    QCOMPARE(celula(s, 1, 2).value("v").toString(), QStringLiteral("MUSSARELA"));
  }

  void ordersOfThePeriodInBands() {
    TestProgram p;
    p.openDatabase();
    // Only user 1 exists, so order 10, with user 7, must come out with an empty usu_Nome.
    linhaUsuario(1, "MARIA", "MARIA SILVA", 1).insere();
    // Order 10 was taken by a user deleted since; 11 falls outside the period.
    linhaPedido(10, "3333-1111")
        .com("ped_usu_id", 7)
        .com("ped_Data", "2024-03-05")
        .com("ped_cli_Nome", "ANA")
        .com("ped_Valor_Pago", 50)
        .com("ped_Troco", 7.5)
        .insere();
    linhaPedido(11, "3333-1111").com("ped_usu_id", 1).com("ped_Data", "2024-03-21").insere();
    linhaPedido(12, "3333-2222")
        .com("ped_usu_id", 1)
        .com("ped_Data", "2024-03-20")
        .com("ped_cli_Nome", "CÉLIA")
        .insere();
    linhaPedido(13, "3333-4444").com("ped_usu_id", 1).com("ped_Data", "2024-03-04").insere();
    // Items stored interleaved: each order's rows must still come together.
    linhaItem(12, "CALABRESA", 1, 40, "PIZZA").insere();
    linhaItem(10, "MUSSARELA", 2, 20.5, "PIZZA").insere();
    linhaItem(11, "COCA", 1, 8, "BEBIDA").insere();
    linhaItem(12, "GUARANÁ", 2, 6, "BEBIDA").insere();
    linhaItem(10, "TAXA", 1, 1.5, "TAXA").insere();
    linhaItem(13, "COCA", 1, 8, "BEBIDA").insere();
    linhaItem(12, "BORDA", 1, 5, "ADICIONAL").insere();

    QPointer<FrmExportaDados> f = abre(WindowName::frmExporta_Dados_Pedido);
    // The period runs from 05/03 to 20/03. Orders 10 (the 5th) and 12 (the 20th) fall inside,
    // while 11 (the 21st) and 13 (the 4th) fall outside, so both ends are inclusive.
    periodo(f, "05032024", "20032024");
    const MessageBox::Shown box = exporta(f);
    QCOMPARE(box.text, QStringLiteral("Arquivo gravado em: ") + m_pasta + QStringLiteral("/Pedidos.xlsx"));
    QCOMPARE(box.title, QStringLiteral("Exporta Dados Pedido"));
    // "5 Registros" counts item rows, 2 from order 10 and 3 from order 12, not orders.
    QCOMPARE(g_rotuloNaMensagem, QStringLiteral("5 Registros"));
    QTRY_VERIFY(!f);

    const QJsonObject s = lePlanilha(m_pasta + QStringLiteral("/Pedidos.xlsx"));
    QCOMPARE(cabecalho(s), kCabecalhoPedido.split(' '));
    // Six rows: the header and the five items.
    QCOMPARE(linhas(s).size(), 6);
    const struct {
      int ono;
      QString item;
      QString usuario;
      QString faixa;
    } esperado[] = {{10, "MUSSARELA", "", kFaixa1},
                    {10, "TAXA", "", kFaixa1},
                    {12, "CALABRESA", "MARIA SILVA", kFaixa2},
                    {12, "GUARANÁ", "MARIA SILVA", kFaixa2},
                    {12, "BORDA", "MARIA SILVA", kFaixa2}};
    for (int i = 0; i < 5; ++i) {
      const auto& e = esperado[i];
      // Column 0 is ped_Ono and column 16 is ite_Ono; each item row repeats its order's number.
      QCOMPARE(celula(s, i + 1, 0).value("v").toInt(), e.ono);
      QCOMPARE(celula(s, i + 1, 16).value("v").toInt(), e.ono);
      QCOMPARE(celula(s, i + 1, 17).value("v").toString(), e.item);
      QCOMPARE(celula(s, i + 1, 1).value("v").toString(), e.usuario);
      // Bands change per order, so all of order 10 takes kFaixa1 and all of order 12 takes
      // kFaixa2.
      QCOMPARE(fillDaLinha(s, i + 1), e.faixa);
    }
    QCOMPARE(celula(s, 1, 1).value("t").toString(), QStringLiteral("vazio"));
    QCOMPARE(celula(s, 1, 15).value("t").toString(), QStringLiteral("data"));
    QCOMPARE(celula(s, 1, 15).value("v").toString(), QStringLiteral("2024-03-05"));
    QCOMPARE(celula(s, 1, 19).value("v").toDouble(), 20.5);
    // Column 20, ite_Total, is 41, the same as 2 × 20.5 for the MUSSARELA row.
    QCOMPARE(celula(s, 1, 20).value("v").toDouble(), 41.0);
    QCOMPARE(celula(s, 1, 18).value("t").toString(), QStringLiteral("numero"));
    // Column 24 is ped_Troco, 7.5, in the money format.
    QCOMPARE(celula(s, 1, 24).value("v").toDouble(), 7.5);
    QCOMPARE(celula(s, 1, 24).value("fmt").toString(), QStringLiteral("#,##0.00"));
  }

  void emptySelectionWritesNothing_data() {
    QTest::addColumn<WindowName>("janela");
    // When true, an order and its item exist but are dated 2024-04-01, outside the March period
    // typed below.
    QTest::addColumn<bool>("comLinhas");  // rows outside the selection
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("clients") << WindowName::frmExporta_Dados_Cliente << false << "Exportar dados dos Clientes"
                             << "Não existe cliente cadastrado!!!";
    QTest::newRow("products") << WindowName::frmExporta_Dados_Produto << false << "Exportar dados dos Produtos"
                              << "Não existe produto cadastrado!!!";
    QTest::newRow("no orders") << WindowName::frmExporta_Dados_Pedido << false << "Exportar dados dos Pedidos"
                               << "Não existe pedido cadastrado!!!";
    QTest::newRow("none in the period") << WindowName::frmExporta_Dados_Pedido << true << "Exportar dados dos Pedidos"
                                        << "Não existe pedido cadastrado!!!";
  }
  void emptySelectionWritesNothing() {
    QFETCH(WindowName, janela);
    QFETCH(bool, comLinhas);
    QFETCH(QString, titulo);
    QFETCH(QString, mensagem);
    TestProgram p;
    p.openDatabase();
    if (comLinhas) {
      linhaPedido(1, "3333-1111").com("ped_Data", "2024-04-01").insere();
      linhaItem(1, "COCA", 1, 8, "BEBIDA").insere();
    }
    QPointer<FrmExportaDados> f = abre(janela);
    // Only a window that has the start-date box gets a period typed.
    if (f->mskData_Inicio) periodo(f, "01032024", "31032024");
    const auto boxes = QList<MessageBox::Shown>{exporta(f)};
    QCOMPARE(textos(boxes), QStringList{mensagem});
    QCOMPARE(boxes[0].style, 64);
    QCOMPARE(boxes[0].title, titulo);
    // After a refusal the window stays open and idle with an empty label and its button enabled,
    // and no folder is created.
    QVERIFY(f && f->isVisible());
    QVERIFY(!f->exportando());
    QCOMPARE(f->lblReg->text(), QString());
    QVERIFY(f->btnExportar->isEnabled());
    QVERIFY(!QFileInfo::exists(m_pasta));
  }

  void badPeriod_data() {
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<int>("estilo");
    // Tells which date box holds the bad value, so the test knows where focus and clearing must
    // land.
    QTest::addColumn<bool>("caixaInicio");
    QTest::newRow("start empty") << ""
                                 << "20032024"
                                 << "Informe a data inicial" << 64 << true;
    QTest::newRow("start 31/02") << "31022024"
                                 << "20032024"
                                 << "Data inicial incorreta" << 48 << true;
    // "0503" fills only day and month, leaving the year blank.
    QTest::newRow("start partial") << "0503"
                                   << "20032024"
                                   << "Data inicial incorreta" << 48 << true;
    QTest::newRow("end empty") << "05032024"
                               << ""
                               << "Informe a data final" << 64 << false;
    QTest::newRow("end 32/01") << "05032024"
                               << "32012024"
                               << "Data final incorreta" << 48 << false;
  }
  void badPeriod() {
    QFETCH(QString, inicio);
    QFETCH(QString, fim);
    QFETCH(QString, mensagem);
    QFETCH(int, estilo);
    QFETCH(bool, caixaInicio);
    TestProgram p;
    p.openDatabase();
    linhaPedido(1, "3333-1111").com("ped_Data", "2024-03-10").insere();
    linhaItem(1, "COCA", 1, 8, "BEBIDA").insere();
    QPointer<FrmExportaDados> f = abre(WindowName::frmExporta_Dados_Pedido);
    periodo(f, inicio, fim);
    // The box is taken straight after the click with no wait, so the period is checked before any
    // export starts.
    QTest::mouseClick(f->btnExportar, Qt::LeftButton);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(textos(boxes), QStringList{mensagem});
    QCOMPARE(boxes[0].style, estilo);
    QCOMPARE(boxes[0].title, QStringLiteral("Aviso"));
    QLineEdit* caixa = caixaInicio ? f->mskData_Inicio : f->mskData_Fim;
    QLineEdit* outra = caixaInicio ? f->mskData_Fim : f->mskData_Inicio;
    // The rejected box is cleared back to its empty mask.
    QCOMPARE(caixa->displayText(), QStringLiteral("__/__/____"));
    // QTRY is used because focus may move only after pending events run.
    QTRY_VERIFY(caixa->hasFocus());
    // The other box keeps its digits: "20/03/2024", with slashes and underscores removed, gives
    // back the typed "20032024".
    QCOMPARE(outra->displayText().remove('/').remove('_'), caixaInicio ? fim : inicio);
    QVERIFY(f->isVisible());
    QVERIFY(!QFileInfo::exists(m_pasta));
  }

  // An old workbook is replaced only by a complete new one.
  void replacingTheOldFile() {
    TestProgram p;
    p.openDatabase();
    linhaCliente("3333-1111", "ANA").insere();
    // A non-workbook file with the same name stands in the folder before the export.
    QVERIFY(QDir().mkpath(m_pasta));
    writeFile(m_pasta + "/Cliente.xlsx", "velho");
    QPointer<FrmExportaDados> f = abre(WindowName::frmExporta_Dados_Cliente);
    exporta(f);
    QTRY_VERIFY(!f);
    // The old content was replaced by a workbook that openpyxl reads: the header and one client.
    QCOMPARE(linhas(lePlanilha(m_pasta + "/Cliente.xlsx")).size(), 2);

    // A name that cannot be replaced: the file-in-use message, and what was
    // there stays; nothing else is left behind.
    QVERIFY(QFile::remove(m_pasta + "/Cliente.xlsx"));
    // A folder with something inside now has the workbook's name, so no file can take its place.
    QVERIFY(QDir().mkpath(m_pasta + "/Cliente.xlsx/dentro"));
    f = abre(WindowName::frmExporta_Dados_Cliente);
    const MessageBox::Shown box = exporta(f);
    QCOMPARE(box.text, QStringLiteral("O arquivo excel esta sendo usado por algum processo.\r\n"
                                      "Feche todos os arquivos excel abertos e tente executar novamente."));
    QCOMPARE(box.title, QStringLiteral("Aviso"));
    // On this refusal the window stays open and can export again.
    QVERIFY(f && f->isVisible());
    QVERIFY(f->btnExportar->isEnabled());
    QVERIFY(QFileInfo(m_pasta + "/Cliente.xlsx/dentro").isDir());
    // The folder still holds only the blocking folder, with no temporary or partial workbook
    // beside it.
    QCOMPARE(arquivosDaPasta(m_pasta), QStringList{"Cliente.xlsx"});
  }

  void folderFromTheSettings() {
    TestProgram p;
    p.openDatabase();
    linhaProduto("PIZZA", "MUSSARELA", 42.5).insere();
    QTemporaryDir outra;
    // The nested path "exportes/loja" does not exist yet, so the export must create it.
    const QString pasta = outra.filePath("exportes/loja");
    lojaUsuario()->setValue(QStringLiteral("Pastas/Frumento_Relatorios"), pasta);
    QPointer<FrmExportaDados> f = abre(WindowName::frmExporta_Dados_Produto);
    const MessageBox::Shown box = exporta(f);
    QCOMPARE(box.text, QStringLiteral("Arquivo gravado em: ") + pasta + QStringLiteral("/Produto.xlsx"));
    QCOMPARE(linhas(lePlanilha(pasta + "/Produto.xlsx")).size(), 2);
    // The default folder is not created when the setting names another one.
    QVERIFY(!QFileInfo::exists(m_pasta));
  }

  // A long export: the bar moves and the window goes on handling events.
  void progressWhileALongExportRuns() {
    TestProgram p;
    p.openDatabase();
    // The count is large so that the export spans many timer ticks and progress updates.
    const int n = 40000;
    {
      // All inserts share one transaction.
      Transaction t;
      for (int i = 1; i <= n; ++i)
        Executa(
            "INSERT INTO TB_Cliente (cli_ID, cli_Telefone, cli_Nome, cli_Logradouro, cli_Observacao) "
            "VALUES (?, ?, ?, ?, ?)",
            {i, QString::number(30000000 + i), QStringLiteral("CLIENTE NÚMERO %1").arg(i),
             QStringLiteral("AVENIDA DOS BANDEIRANTES"), QStringLiteral("TOCAR A CAMPAINHA DUAS VEZES")});
      t.commit();
    }
    QPointer<FrmExportaDados> f = abre(WindowName::frmExporta_Dados_Cliente);
    QSet<int> valores;
    // Collects each distinct value the bar takes.
    connect(f->pb1, &QProgressBar::valueChanged, this, [&](int v) { valores << v; });
    int batidas = 0;
    QSet<int> maximos;
    QTimer relogio;
    // Every 5 ms this counts ticks that fire while exporting and records the bar's maximum. Ticks
    // that fire prove the event loop runs during the export.
    connect(&relogio, &QTimer::timeout, this, [&] {
      batidas += f && f->exportando();
      if (f) maximos << f->pb1->maximum();
    });
    relogio.start(5);
    QTest::mouseClick(f->btnExportar, Qt::LeftButton);
    // The click returns while the export is still running, with the button disabled.
    QVERIFY(f->exportando());
    QVERIFY(!f->btnExportar->isEnabled());
    // The window refuses to close while the rows are written.
    QVERIFY(!f->unload());
    QTRY_VERIFY_WITH_TIMEOUT(!MessageBox::shown().isEmpty(), 60000);
    QCOMPARE(MessageBox::takeShown().value(0).title, QStringLiteral("Exporta Dados Cliente"));
    QCOMPARE(g_rotuloNaMensagem, QStringLiteral("%1 Registros").arg(n));
    // At least three ticks during the export, and at least three distinct bar values, show the
    // work is spread over time.
    QVERIFY2(batidas >= 3, qPrintable(QString::number(batidas)));
    QVERIFY2(valores.size() >= 3, qPrintable(QString::number(valores.size())));
    QVERIFY(valores.contains(n));
    QVERIFY(maximos.contains(n));
    const QJsonObject s = lePlanilha(m_pasta + "/Cliente.xlsx");
    QCOMPARE(linhas(s).size(), n + 1);
    // Row n is the last data row. Rows alternate from kFaixa1 at row 1, so the even n = 40000
    // takes kFaixa2.
    QCOMPARE(fillDaLinha(s, n), kFaixa2);
    QCOMPARE(celula(s, n, 2).value("v").toString(), QStringLiteral("CLIENTE NÚMERO %1").arg(n));
  }

  // The click answers at once: the rows are counted and read outside the
  // window's thread, so a database that another counter holds for a while
  // leaves the window drawing and answering, and the export goes on once
  // it is let go.
  void answersWhileTheDatabaseIsHeld() {
    TestProgram p;
    p.openDatabase();
    for (int i = 1; i <= 3; ++i) linhaCliente(QStringLiteral("3333-000%1").arg(i), "ANA").com("cli_ID", i).insere();
    QPointer<FrmExportaDados> f = abre(WindowName::frmExporta_Dados_Cliente);
    // Another connection holds the database file until solta is called; preso() tells whether it
    // got hold of it.
    BancoPreso preso(p.databaseFile(), 120000);
    QVERIFY(preso.preso());
    QTest::mouseClick(f->btnExportar, Qt::LeftButton);
    QVERIFY(f->exportando());
    // No box yet: the click returned and the export is waiting on the held database.
    QVERIFY(MessageBox::shown().isEmpty());
    int batidas = 0;
    QTimer relogio;
    connect(&relogio, &QTimer::timeout, this, [&] { ++batidas; });
    relogio.start(5);
    // Ticks keep arriving while the database is held, so the window's thread is not blocked.
    QTRY_VERIFY(batidas >= 5);
    // The label shows "0 Registros" while the count cannot go on.
    QTRY_COMPARE(f->lblReg->text(), QStringLiteral("0 Registros"));
    QVERIFY(f->exportando());
    // Once the file is let go, the export finishes with all three clients.
    preso.solta();
    QTRY_VERIFY_WITH_TIMEOUT(!MessageBox::shown().isEmpty(), 60000);
    QCOMPARE(MessageBox::takeShown().value(0).title, QStringLiteral("Exporta Dados Cliente"));
    QCOMPARE(g_rotuloNaMensagem, QStringLiteral("3 Registros"));
    QCOMPARE(linhas(lePlanilha(m_pasta + "/Cliente.xlsx")).size(), 4);
  }

  // The order rows are read in the workbook's order as they are stored, so
  // the first comes at once: no sort of every row of the period before it.
  void orderRowsComeWithoutSortingThePeriod() {
    TestProgram p;
    p.openDatabase();
    QSqlQuery q(cnBanco());
    // Asks SQLite for the plan of the exact orders query, bound with a real period.
    QVERIFY(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + exportacaoPedido().sqlLinhas()));
    for (const QVariant& v : parametrosPeriodo(QDate(2024, 3, 5), QDate(2024, 3, 20))) q.addBindValue(v);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QStringList plano;
    while (q.next()) plano << q.value(3).toString();
    // An empty plan would make the next check pass on nothing.
    QVERIFY(!plano.isEmpty());
    // SQLite reports "TEMP B-TREE" when it must sort rows in a temporary tree before returning the
    // first one.
    QVERIFY2(plano.filter(QStringLiteral("TEMP B-TREE")).isEmpty(), qPrintable(plano.join(u'\n')));
  }

  // Workbooks list clients' names, addresses and telephones: they and the
  // folder made for them are for their owner alone, whatever the umask.
  void workbookAndItsFolderForTheirOwnerOnly_data() { umaskRows(); }
  // umaskRows supplies mascara, the umask in force, and anterior. When anterior is not negative, a
  // workbook made by fileBefore with that value is in place before the export.
  void workbookAndItsFolderForTheirOwnerOnly() {
    QFETCH(int, mascara);
    QFETCH(int, anterior);
    TestProgram p;
    p.openDatabase();
    linhaCliente("3333-1111", "ANA").insere();
    if (anterior >= 0) {
      QVERIFY(QDir().mkpath(m_pasta));
      fileBefore(m_pasta + "/Cliente.xlsx", anterior);
    }
    // The umask stays in force for as long as comMascara lives, which covers the export.
    const UmaskScope comMascara{mode_t(mascara)};
    QPointer<FrmExportaDados> f = abre(WindowName::frmExporta_Dados_Cliente);
    QCOMPARE(exporta(f).title, QStringLiteral("Exporta Dados Cliente"));
    QCOMPARE(linhas(lePlanilha(m_pasta + "/Cliente.xlsx")).size(), 2);
    // The workbook ends with mode 0600 whatever the umask and whatever mode the earlier file had.
    QCOMPARE(modoDe(m_pasta + "/Cliente.xlsx"), 0600);
    // The folder's mode is checked only when this export created it.
    if (anterior < 0) QCOMPARE(modoDe(m_pasta), 0700);
  }

  // Rows past a sheet's last row go on in further sheets under the header
  // again, the bands going on across them; a full last sheet adds none.
  void rowsPastASheetGoOnInTheNext_data() {
    QTest::addColumn<int>("itens");
    // One entry for each sheet expected, so its size is the expected sheet count.
    QTest::addColumn<QList<int>>("porFolha");  // data rows of each sheet
    QTest::newRow("three sheets, the last one short") << 10 << QList<int>{4, 4, 2};
    // Eight items fill two sheets exactly, and no empty third sheet follows.
    QTest::newRow("two full sheets") << 8 << QList<int>{4, 4};
    QTest::newRow("one sheet") << 3 << QList<int>{3};
  }
  void rowsPastASheetGoOnInTheNext() {
    QFETCH(int, itens);
    QFETCH(QList<int>, porFolha);
    TestProgram p;
    p.openDatabase();
    // Two items an order: the band changes every second row.
    for (int i = 0; i < itens; ++i) {
      // Item i belongs to order 100 + i / 2. The order row is inserted at even i, so items 0 and 1
      // go to 100 and items 2 and 3 go to 101.
      if (i % 2 == 0) linhaPedido(100 + i / 2, "3333-1111").com("ped_Data", "2024-03-05").insere();
      linhaItem(100 + i / 2, QStringLiteral("ITEM %1").arg(i), 1, 10 + i, "PIZZA").insere();
    }
    // Five rows a sheet: the header and four items.
    const ResultadoExportacao r =
        exportaPlanilha(exportacaoPedido(), parametrosPeriodo(QDate(2024, 3, 1), QDate(2024, 3, 31)), kCnBanco, m_pasta,
                        nullptr, nullptr, 5);
    // The result reports whether the file was written, the rows written, the sheet count and the
    // file path.
    QVERIFY(r.gravado);
    QCOMPARE(r.linhas, qint64(itens));
    QCOMPARE(r.folhas, int(porFolha.size()));
    int item = 0;
    for (int folha = 0; folha < porFolha.size(); ++folha) {
      const QJsonObject s = lePlanilha(r.arquivo, folha);
      QCOMPARE(s.value("sheets").toInt(), int(porFolha.size()));
      QCOMPARE(cabecalho(s), kCabecalhoPedido.split(' '));
      QCOMPARE(linhas(s).size(), porFolha[folha] + 1);
      // item keeps counting across sheets. The band follows the order, so item 4 (order 102) on
      // sheet 2 takes kFaixa1 and item 2 (order 101) takes kFaixa2: bands go on across sheets
      // instead of starting again.
      for (int l = 1; l <= porFolha[folha]; ++l, ++item) {
        QCOMPARE(celula(s, l, 17).value("v").toString(), QStringLiteral("ITEM %1").arg(item));
        QCOMPARE(celula(s, l, 16).value("v").toInt(), 100 + item / 2);
        QCOMPARE(fillDaLinha(s, l), item / 2 % 2 ? kFaixa2 : kFaixa1);
      }
    }
    // Every item was found, and none was repeated or dropped at a sheet boundary.
    QCOMPARE(item, itens);
  }

  void theMenuEntriesOpenTheWindows() {
    for (WindowName nome : {WindowName::frmExporta_Dados_Cliente, WindowName::frmExporta_Dados_Pedido,
                            WindowName::frmExporta_Dados_Produto}) {
      // Each of the three names has a factory and yields a window named after it.
      QVERIFY(FormRegistry::hasFactory(nome));
      QWidget* w = FormRegistry::instance(nome);
      QCOMPARE(w->objectName(), nome.toString());
      // Only the order window has the Frame1 group box, which holds the period.
      QCOMPARE(w->findChild<QGroupBox*>("Frame1") != nullptr, nome.latin1().endsWith(QLatin1String("Pedido")));
      // Closes each window so the next name starts without it.
      static_cast<Form*>(w)->unload();
    }
  }
};

FRUMENTO_TEST_MAIN(TstExportacao)
#include "tst_exportacao.moc"
