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

Q_DECLARE_METATYPE(QList<ItemPedido>)

namespace {
const QDateTime kAgora(QDate(2016, 5, 12), QTime(19, 45, 10));

OpcoesCupom opcoes(bool cabecalho) {
  OpcoesCupom o;
  o.cabecalho = cabecalho;
  o.empresa = QStringLiteral("PIZZARIA FRUMENTO");
  o.enderecoEmpresa = QStringLiteral("RUA DAS OLIVEIRAS, 100");
  o.telefoneEmpresa = QStringLiteral("(11) 3333-4444");
  return o;
}

QByteArray golden(const QString& name) {
  QFile f(QFINDTESTDATA("golden/" + name + ".prn"));
  if (!f.open(QIODevice::ReadOnly)) qFatal("golden %s missing", qPrintable(name));
  return f.readAll();
}

// Line by line, so that a difference names its line.
void compareLines(const QByteArray& actual, const QByteArray& expected) {
  const QList<QByteArray> a = actual.split('\n');
  const QList<QByteArray> e = expected.split('\n');
  for (qsizetype i = 0; i < qMin(a.size(), e.size()); ++i)
    if (a[i] != e[i])
      QFAIL(qPrintable(QStringLiteral("line %1: %2 instead of %3")
                           .arg(i + 1)
                           .arg(QString::fromLatin1(a[i].toHex(' ')), QString::fromLatin1(e[i].toHex(' ')))));
  QCOMPARE(a.size(), e.size());
  QCOMPARE(actual, expected);
}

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
      pagamento(p, "1.290,40", "1.300,00", "9,60");
    }
    if (caso == "cartao") {
      p.formaPagamento = QStringLiteral("Cartão Visa");
      pagamento(p, "59,90", "59,90", "R$ 0,00");
    }
    if (caso == "taxa_entrega") {
      // The fee row wrote the total last: it carries "R$ ".
      p.itens = {item("TAXA DE ENTREGA", "TAXA CENTRO", "1", "R$ 5,00", "R$ 5,00"),
                 item("PIZZAS", "CALABRESA", "1", "R$ 47,90", "R$ 47,90")};
      pagamento(p, "R$ 52,90", "60,00", "7,10");
    }
    if (caso == "mensagem")
      p.mensagem = QStringLiteral(
          "SEM CEBOLA NA PIZZA DE CALABRESA, TROCO PARA CEM REAIS, ENTREGAR NO PORTÃO DE TRÁS, "
          "NÃO TOCAR O SINO");
    if (caso == "controles") {
      p.nome = QStringLiteral("José\x1b@ da Silva");
      p.observacao = QStringLiteral("INTERFONE\r\nQUEBRADO\a TOCAR");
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
    const QString d48(48, u'-');
    const QString cabeca =
        linhas({QString(36, u'='), "Frumento System - Frumento v3.2.0", QString(36, u'='), "PEDIDO: 125"});
    const QList<ItemPedido> dois = pedidoExemplo().itens;
    QTest::newRow("sem mensagem") << QStringLiteral("José da Silva") << dois << QString()
                                  << cabeca + linhas({"CLIente: JOSÉ DA SILVA", "  ", d48, "QTD.....:1",
                                                      "PRODUTO.: CALABRESA", d48, "QTD.....:2",
                                                      "PRODUTO.: REFRIGERANTE LATA", d48,
                                                      "Gerado às 12/05/2016 : 19:45:10"});
    QTest::newRow("mensagem de 60") << QStringLiteral("ana") << QList<ItemPedido>{dois[0]}
                                    << QStringLiteral("SEM CEBOLA NA PIZZA DE CALABRESA E TROCO PARA CEM REAIS, OBR")
                                    << cabeca +
                                           linhas({"CLIente: ANA", "  ", d48, "QTD.....:1", "PRODUTO.: CALABRESA", d48,
                                                   "MENSAGEM", "SEM CEBOLA NA PIZZA DE CALABRESA E TROCO PARA CE",
                                                   "M REAIS, OBR", d48, "Gerado às 12/05/2016 : 19:45:10"});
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
    const QString e = QString::fromUtf8("\xF0\x9F\x8D\x95");
    PedidoDados p = pedidoExemplo();
    p.itens = {p.itens[0]};
    p.mensagem = e.repeated(100);
    const QString m = MensagemEntregador(p, kAgora);
    QVERIFY2(m.contains(linhas({"MENSAGEM", e.repeated(48), e.repeated(48), e.repeated(4), QString(48, u'-')})),
             qPrintable(m));
  }

  // Windows-1252 has no such character: each prints as one "?", and the
  // slices of 48 characters stay lines of 48.
  void ticketOutsideTheBasicPlane() {
    const QString e = QString::fromUtf8("\xF0\x9F\x8D\x95");
    PedidoDados p = pedidoExemplo();
    p.observacao = e.repeated(50);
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
    Clock::setFixed(kAgora);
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
    Clock::setFixed({});
  }
};

FRUMENTO_TEST_MAIN(TstCupom)
#include "tst_cupom.moc"
