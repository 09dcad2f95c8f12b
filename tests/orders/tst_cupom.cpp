/*
 * Checks the bytes of the printed order ticket and the text of the kitchen message against fixed
 * expectations, built at a fixed moment so the generated stamp is constant. Ticket rows start from
 * the shared sample order, change one field and compare the result with a golden file line by
 * line. Other tests cut the ticket around known markers to check how the remark and the message
 * are sliced into lines of 48 characters and what happens to their line breaks and control
 * characters. The last test sends the kitchen message through the clipboard path and checks the
 * box raised on success and on a refused copy.
 */
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include "core/CupomPedido.h"
#include "core/MensagemEntregador.h"
#include "orders/GeraMensagem.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "tests/common/TestSupport.h"
#include "tests/orders/PedidoExemplo.h"

// Lets a list of items be a column of test data.
Q_DECLARE_METATYPE(QList<ItemPedido>)

namespace {
// The one moment given to every builder, so the stamp lines in the expected texts never change.
const QDateTime kAgora(QDate(2016, 5, 12), QTime(19, 45, 10));

// Every ticket gets the same company fields; only cabecalho varies, taken from the argument.
OpcoesCupom opcoes(bool cabecalho) {
  OpcoesCupom o;
  o.cabecalho = cabecalho;
  o.empresa = QStringLiteral("PIZZARIA FRUMENTO");
  o.enderecoEmpresa = QStringLiteral("RUA DAS OLIVEIRAS, 100");
  o.telefoneEmpresa = QStringLiteral("(11) 3333-4444");
  return o;
}

QByteArray golden(const QString& name) {
  QFile f(testSourceDir() + QStringLiteral("/tests/orders/golden/") + name + QStringLiteral(".prn"));
  // qFatal stops the whole run, not just the row, when a golden file cannot be opened.
  if (!f.open(QIODevice::ReadOnly)) qFatal("golden %s missing", qPrintable(name));
  return f.readAll();
}

// Line by line, so that a difference names its line.
void compareLines(const QByteArray& actual, const QByteArray& expected) {
  // Splitting at LF leaves each CR at the end of its piece, so line ends are compared too.
  const QList<QByteArray> a = actual.split('\n');
  const QList<QByteArray> e = expected.split('\n');
  // Only the lines both sides have are compared here; the hex dump shows control bytes that plain
  // text would hide.
  for (qsizetype i = 0; i < qMin(a.size(), e.size()); ++i)
    if (a[i] != e[i])
      QFAIL(qPrintable(QStringLiteral("line %1: %2 instead of %3")
                           .arg(i + 1)
                           .arg(QString::fromLatin1(a[i].toHex(' ')), QString::fromLatin1(e[i].toHex(' ')))));
  // Once the shared lines match, this catches extra or missing lines at the end.
  QCOMPARE(a.size(), e.size());
  QCOMPARE(actual, expected);
}

// Joins with CR LF and ends the last line too, as the expected kitchen texts need.
QString linhas(const QStringList& l) { return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }
}  // namespace

class TstCupom : public QObject {
  Q_OBJECT
 private slots:
  void ticketBytes_data() {
    QTest::addColumn<QString>("caso");
    for (const char* c : {"cabecalho", "reimpressao", "sem_cabecalho_sem_cep", "observacao_60", "item_longo", "cartao",
                          "taxa_entrega", "mensagem", "controles"})
      QTest::newRow(c) << QString::fromLatin1(c);
  }
  void ticketBytes() {
    QFETCH(QString, caso);
    PedidoDados p = pedidoExemplo();
    // Only the two header rows print with cabecalho set; the reprint row also sets marcaTotal to
    // an asterisk.
    OpcoesCupom o = opcoes(caso == "cabecalho" || caso == "reimpressao");
    if (caso == "reimpressao") o.marcaTotal = QStringLiteral("*");
    if (caso == "sem_cabecalho_sem_cep") p.cep.clear();
    if (caso == "observacao_60")
      p.observacao = QStringLiteral("INTERFONE QUEBRADO, CHAMAR NO PORTÃO DOS FUNDOS, CASA AZUL 1");
    if (caso == "item_longo") {
      // 36 characters: the unit price goes to the next line; a price of 11
      // characters sends the total to the next line.
      p.itens = {item("PIZZAS", "FRANGO COM CATUPIRY / QUATRO QUEIJOS", "1", "R$ 55,90", "R$ 55,90"),
                 item("PIZZAS", "PIZZA GIGANTE DA CASA", "1", "R$ 1.234,50", "R$ 1.234,50")};
      // The amounts agree with the items: 55,90 + 1.234,50 = 1.290,40, and 1.300,00 − 1.290,40 =
      // 9,60.
      pagamento(p, "1.290,40", "1.300,00", "9,60");
    }
    if (caso == "cartao") {
      p.formaPagamento = QStringLiteral("Cartão Visa");
      // By card the amount given equals the total, and the zero change is written with its prefix.
      pagamento(p, "59,90", "59,90", "R$ 0,00");
    }
    if (caso == "taxa_entrega") {
      // The fee row wrote the total last: it carries "R$ ".
      p.itens = {item("TAXA DE ENTREGA", "TAXA CENTRO", "1", "R$ 5,00", "R$ 5,00"),
                 item("PIZZAS", "CALABRESA", "1", "R$ 47,90", "R$ 47,90")};
      // Here 5,00 + 47,90 = 52,90 and 60,00 − 52,90 = 7,10; only the total carries the prefix.
      pagamento(p, "R$ 52,90", "60,00", "7,10");
    }
    if (caso == "mensagem")
      p.mensagem = QStringLiteral(
          "SEM CEBOLA NA PIZZA DE CALABRESA, TROCO PARA CEM REAIS, ENTREGAR NO PORTÃO DE TRÁS, "
          "NÃO TOCAR O SINO");
    if (caso == "controles") {
      // Escape, control and NUL characters go into every free-text field; the golden file holds
      // what the ticket prints in their place.
      p.nome = QStringLiteral("José\x1b@ da Silva");
      p.observacao = QStringLiteral("INTERFONE\r\nQUEBRADO\a TOCAR");
      // The explicit length 12 keeps the trailing NUL, where a C string would end.
      p.itens[0].produto = QString::fromLatin1("CALABRESA\x1dV\0", 12);
      p.mensagem = QStringLiteral("SEM\tCEBOLA \x1bi");
    }
    compareLines(CupomPedido(p, o, kAgora), golden(caso));
  }

  void kitchenMessage_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QList<ItemPedido>>("itens");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("esperado");
    // 48 dashes close each block of the kitchen text.
    const QString d48(48, u'-');
    const QString cabeca =
        linhas({QString(36, u'='), "Frumento System - Frumento v3.2.0", QString(36, u'='), "PEDIDO: 125"});
    const QList<ItemPedido> dois = pedidoExemplo().itens;
    QTest::newRow("sem mensagem") << QStringLiteral("José da Silva") << dois << QString()
                                  << cabeca + linhas({"CLIente: JOSÉ DA SILVA", "  ", d48, "QTD.....:1",
                                                      "PRODUTO.: CALABRESA", d48, "QTD.....:2",
                                                      "PRODUTO.: REFRIGERANTE LATA", d48,
                                                      "Gerado às 12/05/2016 : 19:45:10"});
    // A 60-character message: the first 48 fill one line and the other 12 the next.
    QTest::newRow("mensagem de 60") << QStringLiteral("ana") << QList<ItemPedido>{dois[0]}
                                    << QStringLiteral("SEM CEBOLA NA PIZZA DE CALABRESA E TROCO PARA CEM REAIS, OBR")
                                    << cabeca +
                                           linhas({"CLIente: ANA", "  ", d48, "QTD.....:1", "PRODUTO.: CALABRESA", d48,
                                                   "MENSAGEM", "SEM CEBOLA NA PIZZA DE CALABRESA E TROCO PARA CE",
                                                   "M REAIS, OBR", d48, "Gerado às 12/05/2016 : 19:45:10"});
    // Every item prints the same way whatever its category, the fee and a negative discount
    // included, and an empty name still prints its label.
    QTest::newRow("taxa, pizza e desconto")
        << QString()
        << QList<ItemPedido>{item("TAXA DE ENTREGA", "TAXA CENTRO", "1", "R$ 5,00", "R$ 5,00"),
                             item("PIZZAS", "MUSSARELA / CALABRESA", "1", "R$ 47,90", "R$ 47,90"),
                             item("", "DESCONTO", "1", "R$ -4,50", "R$ -4,50")}
        << QString()
        << cabeca + linhas({"CLIente: ", "  ", d48, "QTD.....:1", "PRODUTO.: TAXA CENTRO", d48, "QTD.....:1",
                            "PRODUTO.: MUSSARELA / CALABRESA", d48, "QTD.....:1", "PRODUTO.: DESCONTO", d48,
                            "Gerado às 12/05/2016 : 19:45:10"});
  }
  // Slices count characters, not UTF-16 units: a character outside the
  // basic plane is one character.
  void kitchenMessageOutsideTheBasicPlane() {
    // One character outside the basic plane, which is two UTF-16 units in a QString.
    const QString e = QString::fromUtf8("\xF0\x9F\x8D\x95");
    PedidoDados p = pedidoExemplo();
    p.itens = {p.itens[0]};
    // 100 characters, which the expected block slices into 48, 48 and 4.
    p.mensagem = e.repeated(100);
    const QString m = MensagemEntregador(p, kAgora);
    QVERIFY2(m.contains(linhas({"MENSAGEM", e.repeated(48), e.repeated(48), e.repeated(4), QString(48, u'-')})),
             qPrintable(m));
  }

  // The remark and the message keep their line breaks (CR LF, or a CR or LF
  // alone) as CR LF; the slices of 48 count a CR LF as two characters, and a
  // break at the end of a slice is that slice's own line end.
  void lineBreaksOfRemarkAndMessage_data() {
    QTest::addColumn<QString>("observacao");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QByteArray>("blocoObservacao");  // from "OBSERVACAO" to the dashes
    QTest::addColumn<QByteArray>("blocoMensagem");    // the lines after "MENSAGEM", up to BEL
    // Lengths that put a break just before, at or inside the 48th character.
    const QByteArray a47(47, 'A'), b48(48, 'B'), b45(45, 'B'), c46(46, 'C');
    QTest::newRow("CR LF typed in the message, LF in the remark")
        << QStringLiteral("LINHA UM\nLINHA DOIS") << QStringLiteral("SEM CEBOLA\r\nTROCO 50")
        << QByteArray("OBSERVACAO\r\nLINHA UM\r\nLINHA DOIS\r\n\r\n\r\n") << QByteArray("SEM CEBOLA\r\nTROCO 50\r\n");
    // 47 characters and a CR make 48, so the slice ends between CR and LF; the output still holds
    // a single CR LF.
    QTest::newRow("CR LF cut by the end of the first slice")
        << QString::fromLatin1(a47 + "\r\nFIM") << QString::fromLatin1(a47 + "\r\nFIM")
        << QByteArray("OBSERVACAO\r\n" + a47 + "\r\nFIM\r\n\r\n") << QByteArray(a47 + "\r\nFIM\r\n");
    // 46 characters and CR LF fill exactly 48, so the break ends the slice and no empty line
    // follows.
    QTest::newRow("CR LF ending the first slice")
        << QString::fromLatin1(c46 + "\r\nFIM") << QString::fromLatin1(c46 + "\r\nFIM")
        << QByteArray("OBSERVACAO\r\n" + c46 + "\r\nFIM\r\n\r\n") << QByteArray(c46 + "\r\nFIM\r\n");
    // 141 + 2 + 1 = 144 characters: the whole message prints.
    QTest::newRow("full message with a break in its last slice")
        << QString() << QString::fromLatin1(b48 + b48 + b45 + "\r\nC") << QByteArray()
        << QByteArray(b48 + "\r\n" + b48 + "\r\n" + b45 + "\r\nC\r\n");
    // Escape, NUL and BEL are dropped, but a printable character after an escape stays, which
    // leaves DOIS@ and a lone p.
    QTest::newRow("a CR alone breaks, escape codes still go")
        << QStringLiteral("UM\rDOIS\x1b@") << QStringLiteral("\x1bp\x00\r\nSEM\x07 SAL")
        << QByteArray("OBSERVACAO\r\nUM\r\nDOIS@\r\n\r\n\r\n") << QByteArray("p\r\nSEM SAL\r\n");
    // A text of nothing but a break counts as empty, so neither block appears.
    QTest::newRow("only breaks: nothing to print")
        << QStringLiteral("\r\n") << QStringLiteral("\r\n") << QByteArray() << QByteArray();
  }
  void lineBreaksOfRemarkAndMessage() {
    QFETCH(QString, observacao);
    QFETCH(QString, mensagem);
    QFETCH(QByteArray, blocoObservacao);
    QFETCH(QByteArray, blocoMensagem);
    PedidoDados p = pedidoExemplo();
    p.observacao = observacao;
    p.mensagem = mensagem;
    const QByteArray t = CupomPedido(p, opcoes(false), kAgora);
    const QByteArray cep = "CEP: 01234-567\r\n";
    // The 48 dashes before the first quantity line end the remark area, so the slice between the
    // CEP line and them is all the remark prints.
    const QByteArray tracos = QByteArray(48, '-') + "\r\nQTD.";
    const qsizetype aposCep = t.indexOf(cep) + cep.size();
    const QByteArray observado = t.mid(aposCep, t.indexOf(tracos) - aposCep);
    // A remark block starts with a line holding one space; with no remark, nothing lies between
    // the CEP line and the dashes.
    QCOMPARE(observado, blocoObservacao.isEmpty() ? QByteArray() : " \r\n" + blocoObservacao);
    // The literal is split so that the hex escape does not take the following E and F as more hex
    // digits.
    const QByteArray titulo =
        "\x1b"
        "EMENSAGEM\x1b"
        "F\r\n";
    if (blocoMensagem.isEmpty()) {
      QVERIFY(!t.contains("MENSAGEM"));
      return;
    }
    const qsizetype inicio = t.indexOf(titulo) + titulo.size();
    // A missing heading makes indexOf return -1 and inicio titulo.size() − 1, so this check fails.
    QVERIFY(inicio >= titulo.size());
    // The message block runs up to the BEL line that follows it.
    QCOMPARE(t.mid(inicio, t.indexOf("\x07\r\n") - inicio), blocoMensagem);
  }

  // Windows-1252 has no such character: each prints as one "?", and the
  // slices of 48 characters stay lines of 48.
  void ticketOutsideTheBasicPlane() {
    const QString e = QString::fromUtf8("\xF0\x9F\x8D\x95");
    PedidoDados p = pedidoExemplo();
    // 50 characters: one full slice of 48 and a slice of 2.
    p.observacao = e.repeated(50);
    // 144 characters fill exactly three slices of 48.
    p.mensagem = e.repeated(144);
    const QByteArray t = CupomPedido(p, opcoes(false), kAgora);
    const QByteArray q48(48, '?');
    QVERIFY(t.contains("\r\nOBSERVACAO\r\n" + q48 + "\r\n??\r\n\r\n---"));
    QVERIFY(
        t.contains("\x1b"
                   "EMENSAGEM\x1b"
                   "F\r\n" +
                   q48 + "\r\n" + q48 + "\r\n" + q48 + "\r\n\x07"));
  }

  void kitchenMessage() {
    QFETCH(QString, nome);
    QFETCH(QList<ItemPedido>, itens);
    QFETCH(QString, mensagem);
    QFETCH(QString, esperado);
    PedidoDados p = pedidoExemplo();
    p.nome = nome;
    p.itens = itens;
    p.mensagem = mensagem;
    QCOMPARE(MensagemEntregador(p, kAgora), esperado);
  }

  void kitchenMessageGoesToTheClipboard() {
    // The fixed clock makes the copied text carry the same stamp as the one built with kAgora.
    Clock::setFixed(kAgora);
    // Other text is put on the clipboard first, so the compare below shows it was overwritten.
    QGuiApplication::clipboard()->setText(QStringLiteral("texto antigo"));
    MessageBox::clear();
    geraMensagem(pedidoExemplo());
    QCOMPARE(QGuiApplication::clipboard()->text(), MensagemEntregador(pedidoExemplo(), kAgora));
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("Mensagem Gerada com Sucesso.\r\nVincule o ENTREGADOR quando o Produto "
                                           "estiver pronto."));
    QCOMPARE(boxes[0].style, int(MessageBox::Information));
    QCOMPARE(boxes[0].title, QStringLiteral("Frumento"));

    // A clipboard that does not take the text is not announced as a success.
    geraMensagem(pedidoExemplo(), [](const QString&) { return false; });
    const auto refused = MessageBox::takeShown();
    QCOMPARE(refused.size(), 1);
    QVERIFY(refused[0].text.startsWith(QStringLiteral("A mensagem não foi copiada")));
    QCOMPARE(refused[0].style, int(MessageBox::Exclamation));
    // The fixed time set at the start is undone.
    Clock::setFixed({});
  }
};

FRUMENTO_TEST_MAIN(TstCupom)
#include "tst_cupom.moc"
