/*
 * Checks LockKeys::ledState, which reads a lock key's state from LED folders under a given root,
 * each with a brightness file.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/LockKeys.h"
#include "tests/common/TestBase.h"

class TstLockKeys : public QObject {
  Q_OBJECT
 private slots:
  void lockKeyLeds() {
    QTemporaryDir root;
    const auto led = [&](const QString& nome, const QByteArray& valor) {
      QDir().mkpath(root.path() + u'/' + nome);
      QFile f(root.path() + u'/' + nome + QStringLiteral("/brightness"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(valor);
    };
    // With no LED of that name the state is unknown rather than off.
    QCOMPARE(LockKeys::ledState(QStringLiteral("capslock"), root.path()), std::nullopt);
    led(QStringLiteral("input3::capslock"), "0\n");
    led(QStringLiteral("input3::scrolllock"), "1\n");
    QCOMPARE(LockKeys::ledState(QStringLiteral("capslock"), root.path()), std::optional<bool>(false));
    QCOMPARE(LockKeys::ledState(QStringLiteral("scrolllock"), root.path()), std::optional<bool>(true));
    // With input3 at 0 and input9 at 1, capslock reads as true.
    led(QStringLiteral("input9::capslock"), "1\n");  // a second keyboard
    QCOMPARE(LockKeys::ledState(QStringLiteral("capslock"), root.path()), std::optional<bool>(true));
  }
};

FRUMENTO_TEST_MAIN(TstLockKeys)
#include "tst_lockkeys.moc"
