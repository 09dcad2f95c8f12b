/*
 * Builds the network page for a pair of lines. Each of the two lines gets a group box with a send
 * switch, a local-host switch, port and address boxes, a ping button and status fields, and a
 * shared grid below holds the event options. Clicks and edits write into the pair's line state or
 * its commands, or call the host's setChanged, settingsFromControls or refresh.
 * controlsFromSettings and settingsFromControls run the base class's part and also copy each
 * line's ports, addresses and flags between the boxes and m_pair->lines. refresh and showCommands
 * only push the pair's current state into the widgets.
 */
#include "plugin-repeater/pages/RepeaterPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/MessageBox.h"
#include "plugin-repeater/EditAlinh.h"
#include "plugin-repeater/LinePair.h"
#include "plugin-repeater/Named.h"
#include "plugin-repeater/RepeaterCommands.h"
#include "plugin-repeater/pages/PairPage.h"

RepeaterPage::RepeaterPage(RepeaterControls& controls, LineNetworkControls& line1, LineNetworkControls& line2,
                           LinePair* pair, PairPageHost& host)
    : SettingsPageOf(controls, line1, line2, pair, host) {
  RepeaterControls& c = m_c;
  // Handlers that only mark the settings as modified share this lambda. Capturing the reference
  // parameter by reference binds the host object itself, so connections made here still reach it
  // after the constructor returns.
  const auto changed = [&host] { host.setChanged(); };
  setObjectName(QStringLiteral("TabREPEATER"));
  auto* v = new QVBoxLayout(this);
  auto* pairBox = new QHBoxLayout;
  v->addLayout(pairBox);
  // n runs 1 to 2. It is the displayed line number, and n - 1 indexes m_lines and m_pair->lines. s
  // is appended to every object name so the two lines' widgets get distinct names, such as
  // "ChBoxTCP1" and "ChBoxTCP2".
  for (int n = 1; n <= 2; ++n) {
    LineNetworkControls& l = *m_lines[n - 1];
    const QString s = QString::number(n);
    auto* box = named(new QGroupBox(QStringLiteral(" Linha %1 ").arg(n)), QStringLiteral("GBLinha") + s);
    auto* g = new QGridLayout(box);
    l.ChBoxTCP = named(new QCheckBox(QStringLiteral("Ativar o envio por TCP/IP ")), QStringLiteral("ChBoxTCP") + s);
    l.chkSameIP =
        named(new QCheckBox(QStringLiteral("Usar somente o host local (127.0.0.1)")), QStringLiteral("chkSameIP") + s);
    // This is only the initial state; controlsFromSettings later sets the box from the line's
    // sameIp.
    l.chkSameIP->setChecked(true);
    // Port and address of each direction on one row, so that the page is
    // short enough for a 768-pixel screen.
    g->addWidget(l.ChBoxTCP, 0, 0, 1, 4);
    g->addWidget(l.chkSameIP, 1, 0, 1, 4);
    g->addWidget(label(QStringLiteral("Recebe")), 2, 0, 1, 4);
    g->addWidget(label(QStringLiteral("Receber pela porta local:")), 3, 0);
    // The port boxes hold numbers: right-justified.
    const auto portEdit = [&g, &s](const QString& name, int row) {
      auto* edit = named(new TEditAlinh, name + s);
      edit->setAlinhamento(TEditAlinh::taRightJustify);
      g->addWidget(edit, row, 1);
      return edit;
    };
    l.edPortLocal = portEdit(QStringLiteral("edPortLocal"), 3);
    g->addWidget(label(QStringLiteral("IP Local:")), 3, 2);
    l.EditIPLocal = named(new QLineEdit, QStringLiteral("EditIPLocal") + s);
    // The local address is display only. controlsFromSettings and showCommands fill it from the
    // line's localIp, and settingsFromControls never reads it back.
    l.EditIPLocal->setEnabled(false);
    g->addWidget(l.EditIPLocal, 3, 3);
    g->addWidget(label(QStringLiteral("Enviar para: ")), 4, 0, 1, 4);
    g->addWidget(label(QStringLiteral("Porta remota")), 5, 0);
    l.edPortReceive = portEdit(QStringLiteral("edPortReceive"), 5);
    g->addWidget(label(QStringLiteral("IP remoto")), 5, 2);
    l.edIPRemote = named(new QLineEdit, QStringLiteral("edIPRemote") + s);
    g->addWidget(l.edIPRemote, 5, 3);
    // Each port box is as wide as six zeros plus 16 pixels, which is room for a five-digit port.
    for (QLineEdit* port : {static_cast<QLineEdit*>(l.edPortLocal), static_cast<QLineEdit*>(l.edPortReceive)})
      port->setMaximumWidth(port->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    l.btPing = named(new QPushButton(QStringLiteral("Ping")), QStringLiteral("btPing") + s);
    l.btPing->setAutoDefault(false);
    l.edPing = named(new QLineEdit, QStringLiteral("edPing") + s);
    l.edPing->setReadOnly(true);
    g->addWidget(l.btPing, 6, 0);
    g->addWidget(l.edPing, 6, 1, 1, 3);
    l.chkPermiteReceive = named(new QCheckBox(QStringLiteral("Permitir receber comandos do Repeater")),
                                QStringLiteral("chkPermiteReceive") + s);
    g->addWidget(l.chkPermiteReceive, 7, 0, 1, 4);
    g->addWidget(label(QStringLiteral("Recebido:")), 8, 0);
    l.EditReceived = named(new QLineEdit, QStringLiteral("EditReceived") + s);
    l.EditReceived->setReadOnly(true);
    g->addWidget(l.EditReceived, 8, 1, 1, 3);
    l.btIPAvanc = named(new QPushButton(QStringLiteral("Enviar para mais IP's (modo avançado)")),
                        QStringLiteral("btIPAvanc") + s);
    l.btIPAvanc->setAutoDefault(false);
    g->addWidget(l.btIPAvanc, 9, 0, 1, 4);
    l.PanelGerenciador = named(label(QStringLiteral("Desconectado")), QStringLiteral("PanelGerenciador") + s);
    l.PanelGerenciador->setFrameShape(QFrame::Panel);
    g->addWidget(l.PanelGerenciador, 10, 0, 1, 4);
    g->setColumnStretch(3, 1);
    pairBox->addWidget(box);

    // The clicked signal fires only on user action, so the setChecked calls in refresh and
    // controlsFromSettings do not re-enter this handler. The order of steps matters: set the
    // sending flag, clear portTaken, copy the typed ports into the pair, then let ChBoxTCPClick
    // check them.
    connect(l.ChBoxTCP, &QCheckBox::clicked, this, [this, n, &host](bool on) {
      m_pair->lines[n - 1].sending = on;
      // Asked by hand: a port found taken before is tried, and told, again.
      if (on) m_pair->lines[n - 1].portTaken = false;
      // The typed ports and addresses must reach m_pair before ChBoxTCPClick looks at them,
      // otherwise it would check the previous values.
      host.settingsFromControls();
      // ChBoxTCPClick takes the 1-based line number. When it returns false, the tick is undone
      // here and the zero-port error is shown.
      if (!m_pair->ChBoxTCPClick(n)) {
        m_lines[n - 1]->ChBoxTCP->setChecked(false);
        MessageBox::show(QStringLiteral("A portas de envio e recebimento não podem ser \"Zero\".\r\nReveja suas "
                                        "configurações na tela \" Serviço Externo via IP\""),
                         MessageBox::Critical, QStringLiteral("Erro na configuração"), window());
      }
      // This runs after both outcomes, so the address boxes are enabled or disabled to match the
      // line's sending flag.
      host.refresh();
    });
    connect(l.chkSameIP, &QCheckBox::clicked, this, [this, n, changed](bool on) {
      LineNetworkControls& c = *m_lines[n - 1];
      LinePair::Line& line = m_pair->lines[n - 1];
      line.sameIp = on;
      if (on) {
        c.EditIPLocal->setText(QStringLiteral("127.0.0.1"));
        c.edIPRemote->setText(QStringLiteral("127.0.0.1"));
        line.localIp = QStringLiteral("127.0.0.1");
        line.remoteIp = QStringLiteral("127.0.0.1");
      }
      changed();
    });
    // Typing here only marks the settings changed. The values reach the pair when
    // settingsFromControls runs.
    for (QLineEdit* e :
         {static_cast<QLineEdit*>(l.edPortLocal), static_cast<QLineEdit*>(l.edPortReceive), l.edIPRemote})
      connect(e, &QLineEdit::textChanged, this, changed);
    // The permission is written to the pair's commands at once, so it takes effect before any
    // save.
    connect(l.chkPermiteReceive, &QCheckBox::clicked, this, [this, n, changed](bool on) {
      m_pair->commands()->lines[n - 1].permitReceive = on;
      changed();
    });
    // The settings are copied first so the ping uses the addresses currently typed in. The refresh
    // afterwards mirrors any change to the sending state.
    connect(l.btPing, &QPushButton::clicked, this, [this, n, &host] {
      host.settingsFromControls();
      m_pair->commands()->btPingClick(n);
      host.refresh();
    });
  }

  auto* events =
      new QGroupBox(QStringLiteral(" Eventos a serem enviados aos Repeaters - válidos para ambas as linhas  "));
  // Two columns of options.
  auto* ev = new QGridLayout(events);
  c.chkSendDTMF = named(new QCheckBox(QStringLiteral("Teclas DTMF, digitadas e recebidas, em tempo real")),
                        QStringLiteral("chkSendDTMF"));
  c.chkSendFormatado =
      named(new QCheckBox(QStringLiteral("Número identificado formatado -> tipo+ddd+fone: x(xx)xxxx-xxxx ")),
            QStringLiteral("chkSendFormatado"));
  c.chkNumeroDiscado =
      named(new QCheckBox(QStringLiteral("Número chamado (chamadas efetuadas)")), QStringLiteral("chkNumeroDiscado"));
  c.chkIndexPhone = named(new QCheckBox(QStringLiteral("DDD+Fone sem formatação (para pesquisa em base de dados)")),
                          QStringLiteral("chkIndexPhone"));
  c.chkRing = named(new QCheckBox(QStringLiteral("RING (toque da campainha) e DIALTONE (tom de discar) ")),
                    QStringLiteral("chkRing"));
  c.chkNameFile =
      named(new QCheckBox(QStringLiteral("Nome do arquivo da gravação em curso (não será enviado o arquivo !)")),
            QStringLiteral("chkNameFile"));
  c.CheckTexto =
      named(new QCheckBox(QStringLiteral("Gerar arquivo texto com o nº  identificado")), QStringLiteral("CheckTexto"));
  int at = 0;
  for (QCheckBox* box : {c.chkSendDTMF, c.chkSendFormatado, c.chkIndexPhone, c.chkNameFile, c.chkNumeroDiscado,
                         c.chkRing, c.CheckTexto}) {
    // The row is at % 4 and the column is at / 4. With seven boxes, the first four fill rows 0 to
    // 3 of column 0 and the last three fill rows 0 to 2 of column 1. That leaves row 3 of column 1
    // free for btGeraTexto.
    ev->addWidget(box, at % 4, at / 4);
    ++at;
    connect(box, &QCheckBox::clicked, this, changed);
  }
  c.btGeraTexto = named(new QPushButton(QStringLiteral("Clique aquí para especificar o nome do arquivo")),
                        QStringLiteral("btGeraTexto"));
  c.btGeraTexto->setAutoDefault(false);
  // The button stays disabled until CheckTexto is on; the toggled handler below enables it.
  c.btGeraTexto->setEnabled(false);
  ev->addWidget(c.btGeraTexto, 3, 1);
  // Unlike clicked, toggled also fires when a setting is loaded into the box. This keeps the
  // button's state and m_pair->settings.CheckTexto in step with programmatic changes too.
  connect(c.CheckTexto, &QCheckBox::toggled, this, [this](bool on) {
    m_c.btGeraTexto->setEnabled(on);
    // The option takes effect at the next identification.
    m_pair->settings.CheckTexto = on;
  });
  v->addWidget(events);
  v->addStretch();

  // Each binding pairs a checkbox with one field of LinePairSettings. Values are copied in the
  // order the bindings are made here.
  m_settings.bind(c.CheckTexto, &LinePairSettings::CheckTexto);
  m_settings.bind(m_lines[0]->chkPermiteReceive, &LinePairSettings::chkPermiteReceive1);
  m_settings.bind(m_lines[1]->chkPermiteReceive, &LinePairSettings::chkPermiteReceive2);
  m_settings.bind(c.chkSendDTMF, &LinePairSettings::chkSendDTMF);
  m_settings.bind(c.chkSendFormatado, &LinePairSettings::chkSendFormatado);
  m_settings.bind(c.chkIndexPhone, &LinePairSettings::chkIndexPhone);
  m_settings.bind(c.chkRing, &LinePairSettings::chkRing);
  m_settings.bind(c.chkNumeroDiscado, &LinePairSettings::chkNumeroDiscado);
  m_settings.bind(c.chkNameFile, &LinePairSettings::chkNameFile);
}

// The base class's part runs first. The network fields then come from m_pair->lines rather than
// from s.
void RepeaterPage::controlsFromSettings(const LinePairSettings& s) {
  SettingsPageOf::controlsFromSettings(s);
  // The lines' network ends are the pair's, not settings of the page.
  for (int n = 0; n < 2; ++n) {
    const LinePair::Line& l = m_pair->lines[n];
    LineNetworkControls& boxes = *m_lines[n];
    boxes.EditIPLocal->setText(l.localIp);
    boxes.edIPRemote->setText(l.remoteIp);
    boxes.edPortLocal->setText(l.localPort);
    boxes.edPortReceive->setText(l.remotePort);
    // setChecked does not emit clicked, so the chkSameIP handler does not run here. The loaded
    // addresses are therefore not replaced by 127.0.0.1.
    boxes.chkSameIP->setChecked(l.sameIp);
    boxes.ChBoxTCP->setChecked(l.sending);
  }
  // The commands keep their own copy of each permission. The checkbox handler only runs on clicks,
  // so loaded values are copied here, and refreshPeers is called afterwards.
  m_pair->commands()->lines[0].permitReceive = s.chkPermiteReceive1;
  m_pair->commands()->lines[1].permitReceive = s.chkPermiteReceive2;
  m_pair->commands()->refreshPeers();
}

// The method is const on the page, yet it writes through m_pair into the pair's lines. localIp is
// never taken from the boxes.
void RepeaterPage::settingsFromControls(LinePairSettings& s) const {
  SettingsPageOf::settingsFromControls(s);
  for (int n = 0; n < 2; ++n) {
    LinePair::Line& l = m_pair->lines[n];
    const LineNetworkControls& boxes = *m_lines[n];
    l.localPort = boxes.edPortLocal->text();
    l.remotePort = boxes.edPortReceive->text();
    l.remoteIp = boxes.edIPRemote->text();
    l.sameIp = boxes.chkSameIP->isChecked();
    l.sending = boxes.ChBoxTCP->isChecked();
  }
}

// A line's ports and remote address can be edited only while it is not sending. For example,
// sending true gives off false, which disables the three boxes.
void RepeaterPage::refresh() {
  const LinePair& p = *m_pair;
  for (int n = 0; n < 2; ++n) {
    m_lines[n]->ChBoxTCP->setChecked(p.lines[n].sending);
    const bool off = !p.lines[n].sending;
    m_lines[n]->edPortLocal->setEnabled(off);
    m_lines[n]->edPortReceive->setEnabled(off);
    m_lines[n]->edIPRemote->setEnabled(off);
  }
}

// pingEnabled is a single flag shared by both lines' ping buttons.
void RepeaterPage::showCommands(const RepeaterCommands& c) {
  for (int n = 0; n < 2; ++n) {
    LineNetworkControls& l = *m_lines[n];
    const RepeaterCommands::Line& cl = c.lines[n];
    l.EditReceived->setText(cl.received);
    // The manager panel is only rewritten when its text differs from the new value. When it is,
    // repaint draws it immediately instead of waiting for the event loop.
    if (l.PanelGerenciador->text() != cl.manager) {
      l.PanelGerenciador->setText(cl.manager);
      l.PanelGerenciador->repaint();
    }
    l.edPing->setText(cl.ping);
    l.btPing->setEnabled(c.pingEnabled);
    // The address watch may have changed the line's own address.
    l.EditIPLocal->setText(m_pair->lines[n].localIp);
  }
}
