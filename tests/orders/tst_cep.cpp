/*
 * Tests the postal-code lookup. It checks parsing of the service's XML reply, conversion of each
 * field's text, the request URL, the default settings, and the full path from the registration
 * window's CEP button through the modal dialog to the filled fields. ServicoCepTeste is a local
 * TCP server that records every request line and then either answers with a fixed body or stays
 * silent. usa() saves its address as the service before the window asks. The dialog steps are
 * queued in zero-delay timers, because clicking btnCep opens a modal dialog that must be operated
 * from inside its own event loop.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

#include "core/ConsultaCep.h"
#include "core/Dados.h"
#include "orders/FrmCad_Cli_Ped.h"
#include "orders/FrmCep_Ped_Cad_Cli.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "tests/common/TestSupport.h"
#include "ui/Formularios.h"

namespace {

// A postal-code service on 127.0.0.1: answers every GET with one body, or
// keeps the connection open without a word.
class ServicoCepTeste : public QObject {
 public:
  // The body sent for every request. The Content-Length header is taken from its size.
  QByteArray corpo;
  // When set, requests are recorded but never answered. This drives the time-limit and cancelling
  // tests.
  bool mudo = false;
  QList<QByteArray> pedidos;  // request lines received
  int fechadas = 0;           // connections the program closed

  // Listens on a system-chosen port of localhost. Each accepted socket is parented to this object,
  // so it is freed along with the object.
  ServicoCepTeste() {
    QVERIFY(m_srv.listen(QHostAddress::LocalHost, 0));
    connect(&m_srv, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = m_srv.nextPendingConnection()) {
        s->setParent(this);
        connect(s, &QTcpSocket::disconnected, this, [this] { ++fechadas; });
        // Bytes are collected per socket until the blank line that ends the headers arrives,
        // because a request can come in several reads. Only then is the request handled.
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
          QByteArray& buf = m_buf[s];
          buf += s->readAll();
          if (!buf.contains("\r\n\r\n")) return;
          // Keeps only the request line, for example GET /web_cep.php?cep=01310100&formato=xml
          // HTTP/1.1, which lookupFillsTheRegistration compares against.
          pedidos << buf.left(buf.indexOf("\r\n"));
          if (mudo) return;
          // Connection: close, followed by disconnectFromHost, ends each exchange after a single
          // reply.
          s->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                   QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo);
          s->disconnectFromHost();
        });
      }
    });
  }
  quint16 porta() const { return m_srv.serverPort(); }
  void usa(int tempoLimiteMs = 3000) const {
    ConsultaCep::Servico s;
    s.servidor = QStringLiteral("127.0.0.1:%1").arg(porta());
    s.tempoLimiteMs = tempoLimiteMs;
    s.grava();
  }

 private:
  QTcpServer m_srv;
  QHash<QTcpSocket*, QByteArray> m_buf;
};

// Wraps the given elements in an XML declaration and a webservicecep root element.
QByteArray resposta(const QByteArray& elementos) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<webservicecep>\n" + elementos + "\n</webservicecep>\n";
}

// A complete reply. The parse test expects only the six elements from resultado_txt on, so
// quantidade and resultado never appear among the read fields.
const QByteArray kCompleta = resposta(
    "<quantidade>1</quantidade><resultado>1</resultado>"
    "<resultado_txt>sucesso - cep completo</resultado_txt><uf>sp</uf><cidade>SÃO PAULO</cidade>"
    "<bairro>bela vista</bairro><tipo_logradouro>Avenida</tipo_logradouro><logradouro>PAULISTA</logradouro>");

}  // namespace

class TstCep : public QObject {
  Q_OBJECT
 private slots:
  // An empty or blank bairro or cidade stops reading at that element but keeps the fields read
  // before it, while an empty cep passes. A malformed reply, an empty reply, an HTML page or any
  // DTD yields no fields.
  void readsTheReplyInDocumentOrder_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("lidos");  // name=text;... in order
    QTest::addColumn<bool>("falhou");
    QTest::addColumn<QString>("motivo");  // part of the failure's description

    QTest::newRow("six elements") << kCompleta
                                  << QString::fromUtf8(
                                         "resultado_txt=sucesso - cep completo;uf=sp;cidade=SÃO PAULO;"
                                         "bairro=bela vista;tipo_logradouro=Avenida;logradouro=PAULISTA")
                                  << false << "";
    // Inside logradouro only the nested b element's text is taken, so the result is Rua and not
    // Rua X. The cidade two levels down, inside extra, is not read.
    QTest::newRow("text trimmed, nested child read, deeper ones ignored")
        << resposta("<uf>\n  rj \n</uf><logradouro><b>Rua</b> X</logradouro><extra><cidade>Nada</cidade></extra>")
        << "uf=rj;logradouro=Rua" << false << "";
    QTest::newRow("empty element stops there")
        << resposta("<uf>SP</uf><bairro></bairro><cidade>Campinas</cidade>") << "uf=SP" << true << "bairro";
    QTest::newRow("blank element stops there")
        << resposta("<uf>SP</uf><cidade>  </cidade>") << "uf=SP" << true << "cidade";
    QTest::newRow("other empty elements pass") << resposta("<cep/><uf>SP</uf>") << "uf=SP" << false << "";
    QTest::newRow("not well formed, nothing read")
        << QByteArray("<webservicecep><uf>SP</uf><cidade>x</webservicecep>") << "" << true << "";
    QTest::newRow("no reply at all") << QByteArray() << "" << true << "";
    QTest::newRow("html page") << QByteArray("<html><body><p>Not found</p></body>") << "" << true << "";
    QTest::newRow("dtd refused") << QByteArray(
                                        "<?xml version=\"1.0\"?><!DOCTYPE webservicecep [<!ELEMENT uf (#PCDATA)>]>"
                                        "<webservicecep><uf>SP</uf></webservicecep>")
                                 << "" << true << "DTD";
    QTest::newRow("external entity refused")
        << QByteArray(
               "<?xml version=\"1.0\"?><!DOCTYPE webservicecep [<!ENTITY segredo SYSTEM \"file:///etc/passwd\">]>"
               "<webservicecep><uf>SP</uf><logradouro>&segredo;</logradouro></webservicecep>")
        << "" << true << "DTD";
    QTest::newRow("undeclared entity refused")
        << resposta("<uf>SP</uf><logradouro>&segredo;</logradouro>") << "" << true << "segredo";
    // Five hundred a characters come back as exactly kTamanhoMaximoCampoCep of them.
    QTest::newRow("long text capped") << resposta("<logradouro>" + QByteArray(500, 'a') + "</logradouro>")
                                      << "logradouro=" + QString(kTamanhoMaximoCampoCep, u'a') << false << "";
  }
  void readsTheReplyInDocumentOrder() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, lidos);
    QFETCH(bool, falhou);
    QFETCH(QString, motivo);
    // Parses the bytes without any network. A failed parse must still fill both descricao and
    // origem.
    const RespostaCep r = interpretaRespostaCep(xml);
    QStringList l;
    for (const CampoCep& c : r.campos) l << c.nome + u'=' + c.texto;
    QCOMPARE(l.join(u';'), lidos);
    QCOMPARE(r.falhou, falhou);
    if (falhou) QVERIFY2(!r.descricao.isEmpty() && !r.origem.isEmpty(), qPrintable(r.descricao));
    if (!motivo.isEmpty()) QVERIFY2(r.descricao.contains(motivo), qPrintable(r.descricao));
  }

  // Street, city, district and street type become title case, with linking words such as das and
  // dos kept in lower case. State and result text become upper case.
  void convertsTheTexts_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("valor");
    QTest::newRow("street in capitals") << "logradouro"
                                        << "DOS BANDEIRANTES"
                                        << "Dos Bandeirantes";
    QTest::newRow("city in lower case") << "cidade" << QString::fromUtf8("são josé dos campos")
                                        << QString::fromUtf8("São José dos Campos");
    QTest::newRow("district") << "bairro"
                              << "JARDIM DAS FLORES"
                              << "Jardim das Flores";
    QTest::newRow("street type") << "tipo_logradouro"
                                 << "avenida"
                                 << "Avenida";
    QTest::newRow("state") << "uf"
                           << "rj"
                           << "RJ";
    QTest::newRow("result") << "resultado_txt" << QString::fromUtf8("sucesso - cep único")
                            << QString::fromUtf8("SUCESSO - CEP ÚNICO");
  }
  void convertsTheTexts() {
    QFETCH(QString, nome);
    QFETCH(QString, texto);
    QFETCH(QString, valor);
    QCOMPARE(valorCampoCep({nome, texto}), valor);
  }

  // Only http or https, a host without a user part and exactly eight digits produce a URL.
  // Anything else gives an invalid QUrl, which the test turns into an empty string. A leading zero
  // in the code is kept.
  void requestAddress_data() {
    QTest::addColumn<QString>("esquema");
    QTest::addColumn<QString>("servidor");
    QTest::addColumn<QString>("digitos");
    QTest::addColumn<QString>("url");  // empty: refused
    QTest::newRow("leading zero kept") << "http"
                                       << "cep.example.com"
                                       << "01310100"
                                       << "http://cep.example.com/web_cep.php?cep=01310100&formato=xml";
    QTest::newRow("https and port") << "https"
                                    << "127.0.0.1:8443"
                                    << "13010000"
                                    << "https://127.0.0.1:8443/web_cep.php?cep=13010000&formato=xml";
    QTest::newRow("other scheme") << "file"
                                  << "cep.example.com"
                                  << "13010000"
                                  << "";
    QTest::newRow("no host") << "http"
                             << ""
                             << "13010000"
                             << "";
    QTest::newRow("user in host") << "http"
                                  << "x@cep.example.com"
                                  << "13010000"
                                  << "";
    QTest::newRow("seven digits") << "http"
                                  << "cep.example.com"
                                  << "1301000"
                                  << "";
    QTest::newRow("not digits") << "http"
                                << "cep.example.com"
                                << "1301000&"
                                << "";
  }
  void requestAddress() {
    QFETCH(QString, esquema);
    QFETCH(QString, servidor);
    QFETCH(QString, digitos);
    QFETCH(QString, url);
    ConsultaCep::Servico s;
    s.esquema = esquema;
    s.servidor = servidor;
    const QUrl u = ConsultaCep::endereco(s, digitos);
    QCOMPARE(u.isValid() ? u.toString() : QString(), url);
  }

  // Removing the Cep group from QSettings makes carrega fall back to http, a non-empty server and
  // 10000 ms.
  void settingsHaveDefaults() {
    QSettings().remove(QStringLiteral("Cep"));
    const ConsultaCep::Servico s = ConsultaCep::Servico::carrega();
    QCOMPARE(s.esquema, QStringLiteral("http"));
    QVERIFY(!s.servidor.isEmpty());
    QCOMPARE(s.tempoLimiteMs, 10000);
  }

  // The button of the registration window, the dialog, the service and what
  // lands in the registration window.
  void lookupFillsTheRegistration_data() {
    QTest::addColumn<QByteArray>("corpo");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<int>("servico");         // 0 answers, 1 mute, 2 nobody listening
    QTest::addColumn<QStringList>("campos");  // street, type, district, city, state, postal code
    QTest::addColumn<QString>("cor");         // postal code text colour: "", "black", "red"
    QTest::addColumn<QString>("caixa");       // title of the box shown, "" for none
    QTest::addColumn<QString>("naCaixa");     // part of its text
    QTest::addColumn<int>("pedidos");

    // The registration window untouched: empty texts, the defaults RUA and SP, and an empty masked
    // CEP shown as a lone hyphen.
    const QStringList nada = {"", "RUA", "", "", "SP", "-"};
    QTest::newRow("complete") << kCompleta << "01310100" << 0
                              << QStringList{"Paulista", "AVENIDA",  "Bela Vista", QString::fromUtf8("São Paulo"),
                                             "SP",       "01310-100"}
                              << "black"
                              << ""
                              << "" << 1;
    // With this result text the CEP turns red and is not written. Yet cidade, which comes after
    // the result text, still lands, and no box is shown.
    QTest::newRow("incomplete in red, later elements still written")
        << resposta("<uf>MG</uf><resultado_txt>sucesso - cep único</resultado_txt><cidade>UBERLANDIA</cidade>")
        << "38400000" << 0 << QStringList{"", "RUA", "", QString::fromUtf8("Uberlandia"), "MG", "-"} << "red"
        << ""
        << "" << 1;
    // The empty bairro stops the lookup there. uf and cidade, which come before it, are already
    // written, logradouro and the result text are not, and the error box names bairro.
    QTest::newRow("element without content")
        << resposta(
               "<uf>RJ</uf><cidade>NITEROI</cidade><bairro></bairro><logradouro>X</logradouro>"
               "<resultado_txt>SUCESSO - CEP COMPLETO</resultado_txt>")
        << "24020000" << 0 << QStringList{"", "RUA", "", "Niteroi", "RJ", "-"} << ""
        << "ERRO - Localizar CEP ON-Line"
        << "bairro" << 1;
    // Beco is not in the street-type list. cidade, which comes before it, is written, bairro,
    // which comes after it, is not, and the box names Beco.
    QTest::newRow("street type not in the list")
        << resposta("<cidade>OSASCO</cidade><tipo_logradouro>Beco</tipo_logradouro><bairro>CENTRO</bairro>")
        << "06010000" << 0 << QStringList{"", "RUA", "", "Osasco", "SP", "-"} << ""
        << "ERRO - Localizar CEP ON-Line"
        << "Beco" << 1;
    QTest::newRow("external entity refused")
        << QByteArray(
               "<?xml version=\"1.0\"?><!DOCTYPE webservicecep [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>"
               "<webservicecep><uf>RJ</uf><logradouro>&e;</logradouro></webservicecep>")
        << "13010000" << 0 << nada << ""
        << "ERRO - Localizar CEP ON-Line"
        << "DTD" << 1;
    // The mute server with a 300 ms limit receives one request. Nothing is written, and the box
    // says the service did not answer.
    QTest::newRow("service does not answer in time") << kCompleta << "13010000" << 1 << nada << ""
                                                     << "ERRO - Localizar CEP ON-Line"
                                                     << "não respondeu" << 1;
    // The saved port was freed, so nobody listens there. The recording server gets no request, and
    // the box asks the user to check the Internet connection.
    QTest::newRow("no service") << kCompleta << "13010000" << 2 << nada << ""
                                << "ERRO - Localizar CEP ON-Line"
                                << "Verifique se existe Conexao com a Internet" << 0;
    // Fewer than eight digits are refused before any request is made, in a box whose title has no
    // ERRO prefix.
    QTest::newRow("short code asks nothing") << kCompleta << "1301" << 0 << nada << ""
                                             << "Localizar CEP ON-Line"
                                             << "Digite o CEP com 8 Digitos e apenas Numeros" << 0;
  }
  void lookupFillsTheRegistration() {
    QFETCH(QByteArray, corpo);
    QFETCH(QString, digitado);
    QFETCH(int, servico);
    QFETCH(QStringList, campos);
    QFETCH(QString, cor);
    QFETCH(QString, caixa);
    QFETCH(QString, naCaixa);
    QFETCH(int, pedidos);

    TestProgram p;
    QVERIFY(p.runMain());
    ServicoCepTeste srv;
    srv.corpo = corpo;
    srv.mudo = servico == 1;
    // The mute case gets a 300 ms limit, so its time-out arrives long before the 5 s safety close
    // below.
    srv.usa(servico == 1 ? 300 : 3000);
    // Overwrites the settings just saved with a port that was freed by closing its server. srv
    // keeps running but is never asked.
    if (servico == 2) {
      QTcpServer fechado;
      QVERIFY(fechado.listen(QHostAddress::LocalHost, 0));
      ConsultaCep::Servico s;
      s.servidor = QStringLiteral("127.0.0.1:%1").arg(fechado.serverPort());
      fechado.close();
      s.grava();
    }

    FrmCad_Cli_Ped* cad = frmCad_Cli_Ped();
    cad->show();
    QVERIFY(QTest::qWaitForWindowActive(cad));
    // Clears any box shown while the window opened, so only the lookup's box is counted.
    MessageBox::clear();

    QPointer<FrmCep_Ped_Cad_Cli> dlg;
    bool ocupadaDuranteAConsulta = false;
    // The button opens the dialog modally, so these steps are queued before the click and run once
    // the dialog's event loop is turning.
    QTimer::singleShot(0, this, [&] {
      dlg = qobject_cast<FrmCep_Ped_Cad_Cli*>(RetornaFormulario(WindowName::frmCep_Ped_Cad_Cli));
      QVERIFY(dlg);
      QVERIFY(dlg->isModal());
      QVERIFY(dlg->LblStatusCEP_1->isHidden());
      QTest::keyClicks(dlg->mskCEP, digitado);
      QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
      // The window keeps running while the service is asked; OK is off.
      ocupadaDuranteAConsulta = dlg && dlg->ocupada() && !dlg->btnOk->isEnabled();
      // Closes the dialog after 5 s if it is still open, so a stuck lookup fails its checks
      // instead of hanging. Because dlg is the timer's context, the timer is dropped if the dialog
      // is destroyed first.
      QTimer::singleShot(5000, dlg, [&] {
        if (dlg) dlg->close();
      });
    });
    QTest::mouseClick(cad->btnCep, Qt::LeftButton);
    // A QPointer becomes null once the dialog has been destroyed.
    QTRY_VERIFY(dlg.isNull());

    if (pedidos > 0) QCOMPARE(ocupadaDuranteAConsulta, true);
    QCOMPARE(srv.pedidos.size(), pedidos);
    // The request path carries the typed digits unchanged, followed by formato=xml.
    if (pedidos) QCOMPARE(srv.pedidos[0], "GET /web_cep.php?cep=" + digitado.toLatin1() + "&formato=xml HTTP/1.1");
    // Read in the same order as the campos column: street, type, district, city, state and CEP.
    const QStringList tela = {cad->txtLogradouro->text(), cad->cboTipo->currentText(), cad->txtBairro->text(),
                              cad->txtCidade->text(),     cad->cboUF->currentText(),   cad->mskCEP->text()};
    QCOMPARE(tela, campos);
    // The colour is checked only for rows that name one; an empty cor skips the check.
    const QColor texto = cad->mskCEP->palette().color(QPalette::Text);
    if (cor == QStringLiteral("red")) QCOMPARE(texto, QColor(Qt::red));
    if (cor == QStringLiteral("black")) QCOMPARE(texto, QColor(Qt::black));
    const auto boxes = MessageBox::takeShown();
    if (caixa.isEmpty()) {
      QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
    } else {
      QCOMPARE(boxes.size(), 1);
      QCOMPARE(boxes[0].title, caixa);
      QCOMPARE(boxes[0].style, int(MessageBox::Exclamation));
      QVERIFY2(boxes[0].text.contains(naCaixa), qPrintable(boxes[0].text));
    }
    // After the dialog closes, focus is expected on txtNome whatever the outcome.
    QCOMPARE(cad->focusWidget(), cad->txtNome);
    cad->unload();
  }

  // The dialog is closed while a silent server holds the request. The request must be given up:
  // its socket closes, nothing is written and no box appears.
  void closingTheDialogWhileAskingWritesNothing() {
    TestProgram p;
    QVERIFY(p.runMain());
    ServicoCepTeste srv;
    srv.mudo = true;
    srv.usa(3000);
    FrmCad_Cli_Ped* cad = frmCad_Cli_Ped();
    cad->show();
    QVERIFY(QTest::qWaitForWindowActive(cad));
    QPointer<FrmCep_Ped_Cad_Cli> dlg;
    QTimer::singleShot(0, this, [&] {
      dlg = qobject_cast<FrmCep_Ped_Cad_Cli*>(RetornaFormulario(WindowName::frmCep_Ped_Cad_Cli));
      QTest::keyClicks(dlg->mskCEP, QStringLiteral("13010000"));
      QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
      // Waits, inside the dialog's loop, until the server has the request, so the second press
      // happens while the request is in flight.
      QTRY_COMPARE(srv.pedidos.size(), 1);
      // A second press while the service is asked starts nothing.
      QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
      dlg->close();
    });
    QTest::mouseClick(cad->btnCep, Qt::LeftButton);
    QTRY_VERIFY(dlg.isNull());
    // The question was given up: its connection is gone, no answer can come.
    QTRY_COMPARE(srv.fechadas, 1);
    // One more pass of the event loop gives a late answer, if one came, the chance to show up
    // before the checks.
    QCoreApplication::processEvents();
    QCOMPARE(srv.pedidos.size(), 1);
    // The registration fields keep their empty state, with the masked CEP showing only its hyphen.
    QCOMPARE(cad->txtLogradouro->text(), QString());
    QCOMPARE(cad->mskCEP->text(), QStringLiteral("-"));
    QVERIFY(MessageBox::takeShown().isEmpty());
    cad->unload();
  }
};

FRUMENTO_TEST_MAIN(TstCep)
#include "tst_cep.moc"
