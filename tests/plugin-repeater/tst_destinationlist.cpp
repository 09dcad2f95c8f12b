// The destination list of a line ("ConfigIP.ini") edited through its window:
// loading with the first entry ticked, insertion with its checks, removal,
// "Aplicar", "Ok" and "Cancelar".

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "platform/MessageBox.h"
#include "plugin-repeater/DestinationList.h"
#include "plugin-repeater/EditAlinh.h"
#include "plugin-repeater/FormAvancIP.h"
#include "tests/common/TestBase.h"
#include "tests/plugin-repeater/LinePairFixture.h"
#include "tests/plugin-repeater/RepeaterPeer.h"

namespace {

struct ListRig {
  QTemporaryDir dir;
  // Declared after dir because its initialiser uses dir's path, and members are initialised in
  // declaration order.
  SettingsFile ip{dir.filePath(QStringLiteral("ConfigIP.ini"))};
  TFormAvancIP form;
  ListRig() {
    form.list().setFile(ip);
    form.list().line = 1;
  }
  void fileHolds(const QByteArray& bytes) const { writeFile(ip.fileName(), bytes); }
  // Renders each row as "[x] " or "[ ] " plus its text, so a whole list, ticks included, is
  // checked in one comparison.
  QStringList shown() const {
    QStringList out;
    for (int i = 0; i < form.ListBox1->count(); ++i) {
      const QListWidgetItem* item = form.ListBox1->item(i);
      out << (item->checkState() == Qt::Checked ? "[x] " : "[ ] ") + item->text();
    }
    return out;
  }
};

}  // namespace

class TstDestinationList : public QObject {
  Q_OBJECT
 private slots:
  // Empties the recorded message boxes, so takeShown in insertionRefused sees only the boxes of
  // its own test.
  void init() { MessageBox::clear(); }

  void destinationChecks_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "192.168.0.20:3000" << true;
    QTest::newRow("edges") << "1.0.0.0:65535" << true;
    QTest::newRow("last before multicast") << "223.255.255.254:1" << true;
    QTest::newRow("unspecified") << "0.0.0.0:3000" << false;
    QTest::newRow("this network") << "0.1.2.3:3000" << false;
    QTest::newRow("broadcast") << "255.255.255.255:3000" << false;
    QTest::newRow("multicast") << "224.0.0.1:3000" << false;
    QTest::newRow("last multicast") << "239.255.255.255:3000" << false;
    QTest::newRow("reserved") << "240.0.0.1:3000" << false;
    QTest::newRow("octet too large") << "192.168.0.256:3000" << false;
    QTest::newRow("three octets") << "192.168.0:3000" << false;
    QTest::newRow("five octets") << "1.2.3.4.5:3000" << false;
    QTest::newRow("empty octet") << "1..3.4:3000" << false;
    QTest::newRow("name") << "caixa:3000" << false;
    QTest::newRow("blank inside") << "1.2. 3.4:3000" << false;
    QTest::newRow("port zero") << "1.2.3.4:0" << false;
    QTest::newRow("port too large") << "1.2.3.4:65536" << false;
    QTest::newRow("port with sign") << "1.2.3.4:+80" << false;
    QTest::newRow("no port") << "1.2.3.4" << false;
    QTest::newRow("second colon") << "1.2.3.4:80:90" << false;
  }
  // For valid keys, the split parts rebuilt as address:port must give back the key unchanged, so
  // split neither trims nor reformats.
  void destinationChecks() {
    QFETCH(QString, key);
    QFETCH(bool, valid);
    QString address;
    int port = 0;
    QCOMPARE(destination::split(key, &address, &port), valid);
    if (valid) QCOMPARE(address + u':' + QString::number(port), key);
  }

  // A list of destinations all switched off shows its first one ticked, and
  // "Ok" writes that tick.
  void firstEntryShownTicked() {
    ListRig rig;
    rig.fileHolds("[LISTAGEM_IP_LINHA_1]\r\n192.168.0.20:3000=0\r\n192.168.0.21:3001=0\r\n");
    rig.form.show();
    QCOMPARE(rig.shown(), (QStringList{"[x] 192.168.0.20:3000", "[ ] 192.168.0.21:3001"}));
    // Nothing has been changed yet, so Aplicar is off even though the shown tick differs from the
    // file.
    QVERIFY(!rig.form.btAplicar->isEnabled());
    rig.form.btOk->click();
    // Ok writes the shown ticks: the first entry goes from 0 to 1, the second stays 0, and the
    // order and CRLF endings are kept.
    QCOMPARE(bytesOf(rig.ip.fileName()),
             QByteArray("[LISTAGEM_IP_LINHA_1]\r\n192.168.0.20:3000=1\r\n192.168.0.21:3001=0\r\n"));
    // After Ok the window is hidden and its boxes are reset: the port box to "0" and the list to
    // empty.
    QVERIFY(!rig.form.isVisible());
    QCOMPARE(rig.form.EditPorta->text(), QStringLiteral("0"));
    QCOMPARE(rig.form.ListBox1->count(), 0);
  }

  // An empty list of line 1 or 2 offers the line window's first destination;
  // lines 3 to 6 stay empty.
  void emptyListOffersTheFirstDestination_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("line 2") << 2 << QStringList{"[x] 10.0.0.5:6512"};
    QTest::newRow("line 4") << 4 << QStringList{};
  }
  void emptyListOffersTheFirstDestination() {
    QFETCH(int, line);
    QFETCH(QStringList, expected);
    ListRig rig;
    // The section exists but has no keys, so the list is empty when shown.
    rig.fileHolds(QStringLiteral("[LISTAGEM_IP_LINHA_%1]\r\n").arg(line).toLatin1());
    rig.form.list().firstDestination = [](int, QString* address, QString* port) {
      *address = "10.0.0.5";
      *port = "6512";
      return true;
    };
    // Set after the callback and before show, so show reads the list of this row's line.
    rig.form.list().line = line;
    rig.form.show();
    QCOMPARE(rig.shown(), expected);
  }

  // "Inserir" stores a new destination at once, unticked; a duplicate and a
  // wrong address or port are refused.
  void insertion() {
    ListRig rig;
    rig.form.show();
    // Inserir stays off until the address box has text.
    QVERIFY(!rig.form.btInserir->isEnabled());
    QTest::keyClicks(rig.form.EditInsereIP, "192.168.0.20");
    QVERIFY(rig.form.btInserir->isEnabled());
    // The box may already hold a value, and keyClicks appends to it, so it is cleared first.
    rig.form.EditPorta->clear();
    QTest::keyClicks(rig.form.EditPorta, "3000");
    rig.form.btInserir->click();
    QCOMPARE(rig.form.lbExist->text(), QStringLiteral("IP inserido"));
    QCOMPARE(bytesOf(rig.ip.fileName()), QByteArray("[LISTAGEM_IP_LINHA_1]\r\n192.168.0.20:3000=0\r\n"));
    QVERIFY(rig.form.btAplicar->isEnabled());
    // Clicking again with the same boxes is refused as a duplicate, and the file still holds one
    // key.
    rig.form.btInserir->click();
    QCOMPARE(rig.form.lbExist->text(), QStringLiteral("IP Já existe na listagem"));
    QCOMPARE(rig.ip.keys("LISTAGEM_IP_LINHA_1").size(), 1);
    // A changed address clears the result.
    QTest::keyClicks(rig.form.EditInsereIP, "1");
    QCOMPARE(rig.form.lbExist->text(), QString());
    // InsereIp called directly follows the same rule: true the first time, false for the
    // duplicate.
    QVERIFY(rig.form.list().InsereIp("10.0.0.1:80", true));
    QVERIFY(!rig.form.list().InsereIp("10.0.0.1:80", true));
  }

  void insertionRefused_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::newRow("no address") << ""
                                << "3000";
    QTest::newRow("no port") << "192.168.0.20"
                             << "";
    QTest::newRow("port zero") << "192.168.0.20"
                               << "0";
    QTest::newRow("port too large") << "192.168.0.20"
                                    << "70000";
    QTest::newRow("octet too large") << "192.168.0.300"
                                     << "3000";
    QTest::newRow("three octets") << "192.168.0"
                                  << "3000";
    // A send to a network's broadcast is refused by the system.
    QTest::newRow("loopback broadcast") << "127.255.255.255"
                                        << "3000";
    // Adds the broadcast of each local network, skipping the loopback one already added, so no row
    // name appears twice.
    for (const QString& b : peer::localBroadcasts())
      if (b != QLatin1String("127.255.255.255"))
        QTest::newRow(qPrintable("broadcast of this network " + b)) << b << "3000";
  }
  void insertionRefused() {
    QFETCH(QString, address);
    QFETCH(QString, port);
    ListRig rig;
    rig.form.show();
    rig.form.EditInsereIP->setText(address);
    rig.form.EditPorta->setText(port);
    rig.form.list().address = address;
    QCOMPARE(rig.form.list().btInserirClick(), DestinationList::InsertResult::Invalid);
    // An empty address leaves Inserir disabled, so the button is clicked only when there is an
    // address. It must show exactly one "Erro" box.
    if (!address.isEmpty()) {
      rig.form.btInserir->click();
      const QList<MessageBox::Shown> boxes = MessageBox::takeShown();
      QCOMPARE(boxes.size(), 1);
      QCOMPARE(boxes[0].text, QStringLiteral("Verifique o numero do IP ou da porta !"));
      QCOMPARE(boxes[0].title, QStringLiteral("Erro"));
    }
    // Whatever the refusal path, nothing reaches the file.
    QVERIFY(rig.ip.keys("LISTAGEM_IP_LINHA_1").isEmpty());
  }

  // Destinations written into the file by hand that "Inserir" would refuse
  // are left out of the list and of the line's sending, and written down
  // once however often the list is read; the others still get every word.
  void handWrittenDestinationsRefused_data() {
    // Rows with %1 get the test client's port, so only their address is wrong. The others are
    // wrong in the port or hold a name.
    QTest::addColumn<QString>("refused");
    QTest::newRow("loopback broadcast") << "127.255.255.255:%1";
    for (const QString& b : peer::localBroadcasts())
      if (b != QLatin1String("127.255.255.255"))
        QTest::newRow(qPrintable("broadcast of this network " + b)) << b + ":%1";
    QTest::newRow("limited broadcast") << "255.255.255.255:%1";
    QTest::newRow("multicast") << "224.0.0.1:%1";
    QTest::newRow("port zero") << "127.0.0.1:0";
    QTest::newRow("a name") << "caixa:%1";
  }
  void handWrittenDestinationsRefused() {
    QFETCH(QString, refused);
    LinePairRig rig;
    // Points the program file into the temporary directory, so the log is written there. The guard
    // clears it again even when a check fails.
    lineMonitor().programFile = rig.dir.filePath(QStringLiteral("PlugInZeltoRepeater"));
    const auto forget = qScopeGuard([] { lineMonitor().programFile.clear(); });
    const QString key = refused.contains(QLatin1String("%1")) ? refused.arg(rig.client.port()) : refused;
    const QString kept = QStringLiteral("127.0.0.1:%1").arg(rig.client.port());
    const QString section = QStringLiteral("LISTAGEM_IP_LINHA_1");
    // Both entries are written ticked, the refused one beside the one that is kept.
    rig.files->IniConfigIP.writeBool(section, key, true);
    rig.files->IniConfigIP.writeBool(section, kept, true);

    TFormAvancIP form;
    form.list().setFile(rig.files->IniConfigIP);
    form.list().line = 1;
    // The list is shown twice, so the log can be checked to hold the refusal only once.
    for (int shown = 0; shown < 2; ++shown) {
      form.show();
      // Only the kept destination is listed.
      QCOMPARE(form.ListBox1->count(), 1);
      QCOMPARE(form.ListBox1->item(0)->text(), kept);
      form.hide();
    }

    LinePair& p = *rig.pair;
    p.lines[0].sending = true;
    p.lines[0].sameIp = false;
    QVERIFY(p.ChBoxTCPClick(1));
    const QByteArray connected = peer::frame("L1_ZELTO_CONNECTED_WITH_SUCESS->");
    QVERIFY(rig.takeUntil(connected).endsWith(connected));
    p.SendDataIP(1, QStringLiteral("L1_RING_COUNT->1"));
    p.SendDataIP(1, QStringLiteral("L1_RING_COUNT->2"));
    // The kept destination receives both words, in order, and nothing between them.
    QCOMPARE(rig.takeUntil(peer::frame("L1_RING_COUNT->2")),
             (QList<QByteArray>{peer::frame("L1_RING_COUNT->1"), peer::frame("L1_RING_COUNT->2")}));
    const QByteArray log = bytesOf(rig.dir.filePath(QStringLiteral("PlugInZeltoRepeater.log")));
    // One logged message in total, even though the list was read twice and two words were sent.
    QCOMPARE(log.count("Mensagem: "), 1);
    QVERIFY2(log.contains("Mensagem: Linha 1: destino recusado") && log.contains(key.toLatin1() + "\r\n"),
             log.constData());
    // The file is left as it was written.
    QVERIFY(rig.files->IniConfigIP.readBool(section, key, false));
  }

  // The address box takes digits and '.' only, the port box digits only.
  void boxesTakeOnlyTheirCharacters() {
    ListRig rig;
    rig.form.show();
    // Letters, the space and the colon are dropped; digits and dots stay.
    QTest::keyClicks(rig.form.EditInsereIP, "19a2. 168:x.0");
    QCOMPARE(rig.form.EditInsereIP->text(), QStringLiteral("192.168.0"));
    rig.form.EditPorta->clear();
    // The minus sign, letters and the dot are dropped from the port box.
    QTest::keyClicks(rig.form.EditPorta, "3-0a0.0");
    QCOMPARE(rig.form.EditPorta->text(), QStringLiteral("3000"));
  }

  // Selecting fills the boxes; a removal reaches the file at once and
  // "Cancelar" keeps it; ticks wait for "Aplicar".
  void removalAndTicks() {
    ListRig rig;
    rig.fileHolds("[LISTAGEM_IP_LINHA_1]\r\n192.168.0.20:3000=1\r\n192.168.0.21:3001=0\r\n10.1.1.1:80=1\r\n");
    rig.form.show();
    QVERIFY(!rig.form.btRemover->isEnabled());
    QListWidget* box = rig.form.ListBox1;
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(1)).center());
    QCOMPARE(rig.form.EditInsereIP->text(), QStringLiteral("192.168.0.21"));
    QCOMPARE(rig.form.EditPorta->text(), QStringLiteral("3001"));
    QVERIFY(rig.form.btRemover->isEnabled());
    rig.form.btRemover->click();
    QVERIFY(!rig.form.btRemover->isEnabled());
    QVERIFY(rig.form.btAplicar->isEnabled());
    // The removal is already in the file before any Aplicar, Ok or Cancelar.
    QCOMPARE(rig.ip.keys("LISTAGEM_IP_LINHA_1"), (QStringList{"192.168.0.20:3000", "10.1.1.1:80"}));
    rig.form.ListBox1->item(1)->setCheckState(Qt::Unchecked);
    rig.form.btCancelar->click();
    QCOMPARE(bytesOf(rig.ip.fileName()),
             QByteArray("[LISTAGEM_IP_LINHA_1]\r\n192.168.0.20:3000=1\r\n10.1.1.1:80=1\r\n"));

    rig.form.show();
    // The window opens again with nothing pending, so Aplicar starts off.
    QVERIFY(!rig.form.btAplicar->isEnabled());
    rig.form.ListBox1->item(1)->setCheckState(Qt::Unchecked);
    QVERIFY(rig.form.btAplicar->isEnabled());
    rig.form.btAplicar->click();
    QVERIFY(!rig.form.btAplicar->isEnabled());
    // Only Aplicar writes the untick, as 0.
    QCOMPARE(rig.ip.readString("LISTAGEM_IP_LINHA_1", "10.1.1.1:80"), QStringLiteral("0"));
  }

  // Opened for a line: its caption and panel, shown modally.
  void openedForALine() {
    ListRig rig;
    QString caption, panel;
    bool modal = false;
    // openFor shows the window modally and does not return until it closes. This zero-delay call
    // runs inside that wait, reads the caption, panel and modality, then clicks Cancelar so
    // openFor can return.
    QTimer::singleShot(0, &rig.form, [&] {
      caption = rig.form.windowTitle();
      panel = rig.form.PanelLinha->text();
      modal = rig.form.isModal();
      rig.form.btCancelar->click();
    });
    rig.form.openFor(2);
    QCOMPARE(caption, QStringLiteral("Configurações de IP's Linha 2"));
    QCOMPARE(panel, QStringLiteral("Linha 2"));
    QVERIFY(modal);
    QCOMPARE(rig.form.list().line, 2);
  }
};

FRUMENTO_TEST_MAIN(TstDestinationList)
#include "tst_destinationlist.moc"
