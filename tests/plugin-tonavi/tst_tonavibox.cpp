#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <thread>

#include "audio/AudioSource.h"
#include "core/Dados.h"
#include "orders/FrmPedido.h"
#include "platform/InstanceLock.h"
#include "platform/LocalMessages.h"
#include "platform/MessageBox.h"
#include "platform/TonaviMessages.h"
#include "plugin-tonavi/DtmfSynth.h"
#include "shell/IdentificacaoChamadas.h"
#include "shell/MdiPrincipal.h"
#include "shell/TonaviBoxX.h"
#include "tests/common/TestSupport.h"
#include "tests/plugin-tonavi/ChamadaPeloSom.h"
#include "ui/Formularios.h"

namespace {
// This test program doubles as a stand-in plug-in when started with
// TST_TONAVI_FAKE set: it announces itself, and after the first keep-alive
// sends the records of the script; every message it gets goes to
// TST_TONAVI_LOG. "orphan" holds the plug-in's lock and waits.
int runFakePlugIn(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString script = qEnvironmentVariable("TST_TONAVI_FAKE");
  {
    // Each run is counted beside the log, however soon it is ended.
    QFile runs(qEnvironmentVariable("TST_TONAVI_LOG") + QStringLiteral(".runs"));
    if (runs.open(QIODevice::WriteOnly | QIODevice::Append)) runs.write("run\n");
  }
  InstanceLock lock(Tonavi::plugInLockPath());
  if (!lock.acquire()) return 2;
  if (script == QLatin1String("orphan")) {
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    return app.exec();
  }
  QFile log(qEnvironmentVariable("TST_TONAVI_LOG"));
  log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
  MessageChannel* channel = MessageChannel::connectTo(Tonavi::managerSocketPath(), &app);
  QObject::connect(channel, &MessageChannel::connected,
                   [channel] { channel->send(LocalMessage::registered(Tonavi::kStart, ::getpid(), 0)); });
  QObject::connect(channel, &MessageChannel::disconnected, &app, &QCoreApplication::quit);
  // "DIE": ends at its first keep-alive; "DIE_ONCE <script>": only the first
  // time (a marker beside the log), then runs the script; "MUTE": never sends;
  // "OPERATOR": ends at its first keep-alive as the operator's "&Desativar
  // PlugIn" ends the plug-in.
  QString rest = script;
  bool die = script == QLatin1String("DIE");
  if (script.startsWith(QLatin1String("DIE_ONCE"))) {
    rest = script.mid(8);
    QFile marker(log.fileName() + QStringLiteral(".died"));
    die = !marker.exists();
    if (die) marker.open(QIODevice::WriteOnly);
  }
  bool sent = false;
  QObject::connect(channel, &MessageChannel::received, [&](const LocalMessage& m) {
    log.write(m.kind == LocalMessage::Registered ? m.name + ' ' + QByteArray::number(m.lParam) + '\n'
                                                 : QByteArray("keep-alive\n"));
    if (m.name == Tonavi::kClose) QCoreApplication::quit();
    if (m.kind != LocalMessage::Data || sent) return;
    if (die) ::_exit(1);
    if (script == QLatin1String("OPERATOR")) ::_exit(Tonavi::kEndedByOperator);
    if (script == QLatin1String("MUTE")) return;
    sent = true;
    for (const QString& t : rest.split(u' ', Qt::SkipEmptyParts)) {
      if (t == QLatin1String("CLEAR"))
        channel->send(Tonavi::clearRecord());
      else if (t == QLatin1String("LEVEL"))
        channel->send(Tonavi::levelRecord(QStringLiteral("42")));
      else
        channel->send(Tonavi::digitRecord(t[0].toLatin1()));
    }
    channel->send(Tonavi::heartbeatRecord(7));
  });
  return app.exec();
}

QStringList logLines(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
}  // namespace

class TstTonaviBox : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_runtime;
  QTemporaryDir m_dir;
  QString logFile() const { return m_dir.filePath(QStringLiteral("fake.log")); }

  // The control running this program as its plug-in with the given script.
  void runFake(TonaviBoxX& box, const QString& script, bool activate = true) {
    QFile::remove(logFile());
    qputenv("TST_TONAVI_FAKE", script.toUtf8());
    qputenv("TST_TONAVI_LOG", logFile().toUtf8());
    box.setA3RootPlugIn(QCoreApplication::applicationFilePath());
    box.RunPlugIn();
    if (activate) box.ActivatePlugIn();
    qunsetenv("TST_TONAVI_FAKE");
    QTRY_VERIFY(box.plugInConnected());
  }

 private slots:
  void initTestCase() { qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8()); }

  void designValue() { QCOMPARE(TonaviBoxX().a3RootPlugIn(), QStringLiteral("Não informado")); }

  void numbers_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("firstInfo");
    QTest::newRow("caller ID") << "CLEAR A 1 1 3 3 3 3 4 4 4 4 C" << QStringList{"A1133334444C"}
                               << QStringList{"A1133334444C", "1133334444", "A", "C"};
    QTest::newRow("# throws the digits away")
        << "CLEAR A 1 2 # CLEAR B 4 5 D" << QStringList{"B45D"} << QStringList{"B45D", "45", "B", "D"};
    QTest::newRow("two calls") << "CLEAR A 1 2 3 C LEVEL CLEAR B 9 D" << QStringList{"A123C", "B9D"}
                               << QStringList{"A123C", "123", "A", "C"};
    QTest::newRow("no opening mark") << "5 5 C" << QStringList{"55C"} << QStringList{"55C", "55", "", "C"};
    QTest::newRow("endless digits are dropped") << QStringLiteral("1 ").repeated(70) + QStringLiteral("C CLEAR A 7 C")
                                                << QStringList{"A7C"} << QStringList{"A7C", "7", "A", "C"};
  }
  void numbers() {
    QFETCH(QString, script);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, firstInfo);
    TonaviBoxX box;
    QSignalSpy number(&box, &TonaviBoxX::OnCallerNumber);
    QSignalSpy info(&box, &TonaviBoxX::OnCallInfo);
    runFake(box, script);
    QTRY_COMPARE(box.lastHeartbeat(), 7);
    QStringList got;
    for (const auto& args : number) got << args[0].toString();
    QCOMPARE(got, numbers);
    QCOMPARE(info.size(), numbers.size());
    QStringList parts;
    for (const QVariant& v : info[0]) parts << v.toString();
    QCOMPARE(parts, firstInfo);
    QCOMPARE(box.lastLevel(), script.contains(QStringLiteral("LEVEL")) ? QStringLiteral("42") : QString());
    box.ClosePlugIn();
  }

  void keepAlivesOnlyOnceActivated() {
    TonaviBoxX box;
    box.setKeepAliveInterval(40);
    runFake(box, QString(), false);
    QTRY_VERIFY(logLines(logFile()).size() == 1);  // the answer
    const QString answer = logLines(logFile()).first();
    QVERIFY(answer.startsWith(QStringLiteral("tonavi_QUELT_START %1").arg(::getpid())));
    // Keep-alive ticks before the activation send nothing: the settings
    // request sent after them is the next message the plug-in gets.
    for (int tick = 0; tick < 3; ++tick) box.sendKeepAlive();
    box.ShowPlugInConfig();
    QTRY_VERIFY(logLines(logFile()).contains(QStringLiteral("tonavi_QUELT_CONFIG 0")));
    QCOMPARE(logLines(logFile()), (QStringList{answer, QStringLiteral("tonavi_QUELT_CONFIG 0")}));
    box.ActivatePlugIn();
    QTRY_VERIFY(logLines(logFile()).count(QStringLiteral("keep-alive")) >= 4);
    const qint64 pid = box.plugInProcessId();
    QVERIFY(pid > 0);
    box.ClosePlugIn();
    QVERIFY(logLines(logFile()).contains(QStringLiteral("tonavi_QUELT_CLOSE 0")));
    QCOMPARE(box.plugInProcessId(), 0);
    QVERIFY(::kill(pid_t(pid), 0) != 0);
  }

  // The settings asked for while the plug-in is still starting show once
  // it has announced itself, after its first keep-alive; a plug-in that
  // does not run is asked nothing.
  void settingsAskedWhileStartingComeOnceAnnounced() {
    TonaviBoxX box;
    box.ShowPlugInConfig();  // nothing runs: nothing is kept for later
    QFile::remove(logFile());
    qputenv("TST_TONAVI_FAKE", "");
    qputenv("TST_TONAVI_LOG", logFile().toUtf8());
    box.setA3RootPlugIn(QCoreApplication::applicationFilePath());
    box.RunPlugIn();
    box.ActivatePlugIn();
    qunsetenv("TST_TONAVI_FAKE");
    QVERIFY(box.plugInRunning());
    QVERIFY(!box.plugInConnected());
    box.ShowPlugInConfig();
    QTRY_VERIFY(logLines(logFile()).contains(QStringLiteral("tonavi_QUELT_CONFIG 0")));
    const QStringList log = logLines(logFile());
    QCOMPARE(log.mid(1, 2), (QStringList{QStringLiteral("keep-alive"), QStringLiteral("tonavi_QUELT_CONFIG 0")}));
    QVERIFY(log[0].startsWith(QStringLiteral("tonavi_QUELT_START %1").arg(::getpid())));
    box.ClosePlugIn();
    QVERIFY(!box.plugInRunning());
  }

  // A process of this user that the control did not start gets no answer.
  void strangerIsNotAnswered() {
    TonaviBoxX box;
    runFake(box, QString());
    MessageChannel* stranger = MessageChannel::connectTo(Tonavi::managerSocketPath(), this);
    QSignalSpy closed(stranger, &MessageChannel::disconnected);
    QSignalSpy answers(stranger, &MessageChannel::received);
    connect(stranger, &MessageChannel::connected, stranger,
            [stranger] { stranger->send(LocalMessage::registered(Tonavi::kStart, 1, 0)); });
    QVERIFY(closed.wait(kTestWaitMs));
    QCOMPARE(answers.size(), 0);
    QVERIFY(box.plugInConnected());
    box.ClosePlugIn();
    delete stranger;
  }

  // A plug-in left from an earlier run holds the lock: it is ended. A
  // process that merely bears the plug-in's name is left alone.
  void closesTheLockHolderOnly() {
    QProcess orphan;
    orphan.setProcessEnvironment([] {
      auto env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("TST_TONAVI_FAKE"), QStringLiteral("orphan"));
      return env;
    }());
    orphan.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(orphan.waitForReadyRead(5000));
    QCOMPARE(orphan.readLine(), QByteArray("locked\n"));
    const QString decoyPath = m_dir.filePath(QStringLiteral("PlugInTonavi"));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), decoyPath));
    QProcess decoy;
    decoy.start(decoyPath, {QStringLiteral("30")});
    QVERIFY(decoy.waitForStarted());

    TonaviBoxX box;
    box.ClosePlugIn();
    QVERIFY(processEnds(orphan));
    QCOMPARE(InstanceLock::holder(Tonavi::plugInLockPath()), 0);
    QCOMPARE(decoy.state(), QProcess::Running);
    decoy.kill();
    decoy.waitForFinished();
  }

  // A plug-in that ends is started again, and goes on relaying calls.
  void plugInThatEndsIsStartedAgain() {
    MessageBox::clear();
    QFile::remove(logFile() + QStringLiteral(".died"));
    TonaviBoxX box;
    box.setRestartPolicy(3, 50);
    QSignalSpy number(&box, &TonaviBoxX::OnCallerNumber);
    QFile::remove(logFile());
    qputenv("TST_TONAVI_FAKE", "DIE_ONCE CLEAR A 1 2 C");
    qputenv("TST_TONAVI_LOG", logFile().toUtf8());
    box.setA3RootPlugIn(QCoreApplication::applicationFilePath());
    box.RunPlugIn();
    box.ActivatePlugIn();
    QTRY_COMPARE_WITH_TIMEOUT(number.size(), 1, 10000);
    qunsetenv("TST_TONAVI_FAKE");
    QCOMPARE(number[0][0].toString(), QStringLiteral("A12C"));
    QCOMPARE(box.restarts(), 1);
    QCOMPARE(logLines(logFile()).filter(QStringLiteral("tonavi_QUELT_START")).size(), 2);
    QVERIFY(MessageBox::shown().isEmpty());
    box.ClosePlugIn();
  }

  // A plug-in the operator ended from its window is not started again, and
  // no box says anything; starting caller ID again brings it back.
  void plugInTheOperatorEndedStaysEnded() {
    MessageBox::clear();
    TonaviBoxX box;
    box.setRestartPolicy(3, 0);
    QFile::remove(logFile());
    QFile::remove(logFile() + QStringLiteral(".runs"));
    qputenv("TST_TONAVI_FAKE", "OPERATOR");
    qputenv("TST_TONAVI_LOG", logFile().toUtf8());
    box.setA3RootPlugIn(QCoreApplication::applicationFilePath());
    box.RunPlugIn();
    box.ActivatePlugIn();
    qunsetenv("TST_TONAVI_FAKE");
    QTRY_VERIFY_WITH_TIMEOUT(logLines(logFile()).contains(QStringLiteral("keep-alive")), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(box.plugInProcessId(), 0, 10000);
    QCOMPARE(box.restarts(), 0);
    QVERIFY(box.endedByOperator());
    QVERIFY(!box.gaveUp());
    QCOMPARE(logLines(logFile() + QStringLiteral(".runs")).size(), 1);
    QCOMPARE(textos(MessageBox::takeShown()), QStringList());

    QSignalSpy number(&box, &TonaviBoxX::OnCallerNumber);
    runFake(box, QStringLiteral("CLEAR A 1 2 C"));
    QTRY_COMPARE_WITH_TIMEOUT(number.size(), 1, 10000);
    QCOMPARE(number[0][0].toString(), QStringLiteral("A12C"));
    QVERIFY(!box.endedByOperator());
    box.ClosePlugIn();
  }

  // A plug-in that keeps ending, or hangs without a word, is started again a
  // bounded number of times; then the operator is told that caller
  // identification is off.
  void plugInThatKeepsFailingIsGivenUp_data() {
    QTest::addColumn<QString>("script");
    QTest::newRow("ends") << "DIE";
    QTest::newRow("hangs") << "MUTE";
  }
  void plugInThatKeepsFailingIsGivenUp() {
    QFETCH(QString, script);
    MessageBox::clear();
    TonaviBoxX box;
    box.setRestartPolicy(2, 50);
    // Long enough for a start on a busy machine, which is silent too.
    box.setSilenceLimit(5000);
    QFile::remove(logFile());
    QFile::remove(logFile() + QStringLiteral(".runs"));
    qputenv("TST_TONAVI_FAKE", script.toUtf8());
    qputenv("TST_TONAVI_LOG", logFile().toUtf8());
    box.setA3RootPlugIn(QCoreApplication::applicationFilePath());
    box.RunPlugIn();
    box.ActivatePlugIn();
    QTRY_VERIFY_WITH_TIMEOUT(box.gaveUp(), 60000);
    qunsetenv("TST_TONAVI_FAKE");
    // Three runs, whether each got as far as announcing itself or was ended
    // first (a slow start on a busy machine looks hung too).
    QCOMPARE(logLines(logFile() + QStringLiteral(".runs")).size(), 3);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(QStringLiteral("PlugInTonavi parou 3 vezes")), qPrintable(boxes[0].text));
    QCOMPARE(boxes[0].style, int(MessageBox::Exclamation));
    QCOMPARE(InstanceLock::holder(Tonavi::plugInLockPath()), 0);  // none left running
    box.ClosePlugIn();
  }

  // A runtime folder that is refused (open to others, another owner) turns
  // caller identification off with a word naming the folder.
  void refusedRuntimeFolderIsShown() {
    MessageBox::clear();
    const QString folder = m_runtime.filePath(QStringLiteral("frumento"));
    QVERIFY(!privateRuntimeFolder().isEmpty());
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther));
    TonaviBoxX box;
    box.setA3RootPlugIn(QCoreApplication::applicationFilePath());
    box.RunPlugIn();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(box.plugInProcessId(), 0);
    const auto boxes = MessageBox::takeShown();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(folder), qPrintable(boxes[0].text));
    QVERIFY2(boxes[0].text.contains(QString::fromUtf8("aberta a outros usuários")), qPrintable(boxes[0].text));
    box.ClosePlugIn();
  }

  void missingProgramStartsNothing() {
    TonaviBoxX box;
    box.setA3RootPlugIn(m_dir.filePath(QStringLiteral("nada/PlugInTonavi")));
    box.RunPlugIn();
    box.ActivatePlugIn();
    box.ShowPlugInConfig();
    QCOMPARE(box.plugInProcessId(), 0);
    box.ClosePlugIn();
  }

  // A caller-ID burst played into the sound server reaches the real
  // plug-in's capture and comes out as the caller's number.
  void callerNumberThroughTheSoundServer() {
    const QString fifo = ChamadaPeloSom::fifo();
    if (fifo.isEmpty()) QFAIL("no sound server: run the tests through `make test`");
    const QString program = testBinaryDir() + QStringLiteral("/Frumento/TonaviPlugIn/PlugInTonavi");
    TonaviBoxX box;
    QSignalSpy number(&box, &TonaviBoxX::OnCallerNumber);
    box.ClosePlugIn();
    box.setA3RootPlugIn(program);
    box.RunPlugIn();
    box.ActivatePlugIn();
    QTRY_VERIFY_WITH_TIMEOUT(box.plugInConnected(), 10000);
    const int played =
        ChamadaPeloSom::playWhile(fifo, QStringLiteral("A1133334444C"), [&] { return number.isEmpty(); });
    QVERIFY2(!number.isEmpty(), qPrintable(QStringLiteral("%1 samples played, no number").arg(played)));
    QCOMPARE(number[0][0].toString(), QStringLiteral("A1133334444C"));
    box.ClosePlugIn();
    QCOMPARE(InstanceLock::holder(Tonavi::plugInLockPath()), 0);
  }

  // The whole road in the main program: the main window starts the plug-in
  // at load, the call is heard, and the order window opens with the client.
  void callerReachesTheOrderWindow() {
    const QString fifo = ChamadaPeloSom::fifo();
    if (fifo.isEmpty()) QFAIL("no sound server: run the tests through `make test`");
    TestProgram p({{"13", "S"}});
    QVERIFY(ChamadaPeloSom::iniciaComBina(p));

    MdiPrincipal* principal = MDIPrincipal();
    QTRY_VERIFY_WITH_TIMEOUT(principal->tonaviBoxX1->plugInConnected(), 10000);
    QCOMPARE(RetornaFormulario(WindowName::frmPedido), nullptr);
    auto nameShown = [] {
      auto* pedido = qobject_cast<FrmPedido*>(RetornaFormulario(WindowName::frmPedido));
      return pedido && pedido->txtNome->text() == QStringLiteral("ANA");
    };
    ChamadaPeloSom::playWhile(fifo, QStringLiteral("A1133334444C"), [&] { return !nameShown(); });
    QVERIFY(nameShown());
    auto* pedido = qobject_cast<FrmPedido*>(RetornaFormulario(WindowName::frmPedido));
    QCOMPARE(pedido->mskTelefone->text(), QStringLiteral("3333-4444"));
    QVERIFY(pedido->isVisible());
    principal->tonaviBoxX1->ClosePlugIn();
    setEntradaDeSom(nullptr);
  }
};

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsSet("TST_TONAVI_FAKE")) return runFakePlugIn(argc, argv);
  initTestEnvironment();
  QApplication app(argc, argv);
  TstTonaviBox tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&tc, argc, argv);
}
#include "tst_tonavibox.moc"
