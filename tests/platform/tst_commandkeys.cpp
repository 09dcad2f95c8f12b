#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "tests/common/TestBase.h"

// Any program that links the windows (the plug-ins too, none of whose boxes
// has a key filter of its own) keeps command keys out of its boxes: plain
// Qt boxes, without the main program.

class TstCommandKeys : public QObject {
  Q_OBJECT
 private slots:
  void plainBoxes_data() {
    QTest::addColumn<bool>("varias");
    QTest::newRow("line edit") << false;
    QTest::newRow("box of several lines") << true;
  }
  void plainBoxes() {
    QFETCH(bool, varias);
    QWidget janela;
    auto* l = new QVBoxLayout(&janela);
    QWidget* caixa = varias ? static_cast<QWidget*>(new QPlainTextEdit) : new QLineEdit;
    l->addWidget(caixa);
    janela.show();
    QVERIFY(QTest::qWaitForWindowActive(&janela));
    caixa->setFocus();
    const auto texto = [&] {
      return varias ? static_cast<QPlainTextEdit*>(caixa)->toPlainText() : static_cast<QLineEdit*>(caixa)->text();
    };
    typeText(caixa, QStringLiteral("ab"));
    QTest::keyClick(caixa, Qt::Key_Z, Qt::AltModifier);
    QTest::keyClick(caixa, Qt::Key_Y, Qt::MetaModifier);
    QTest::keyClick(caixa, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    // AltGr reported as Ctrl+Alt types its character.
    QTest::sendKeyEvent(QTest::Click, caixa, Qt::Key_At, QStringLiteral("@"), Qt::ControlModifier | Qt::AltModifier);
    typeText(caixa, QStringLiteral("c"));
    QCOMPARE(texto(), QStringLiteral("ab@c"));
  }
};

FRUMENTO_TEST_MAIN(TstCommandKeys)
#include "tst_commandkeys.moc"
