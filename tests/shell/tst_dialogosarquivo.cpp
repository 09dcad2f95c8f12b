// The file choosers of the report preview's "Exportar" and of the restore
// speak Portuguese, as every other window does, also where the session's
// language is not: Qt's own texts come from its Brazilian translations,
// which the programs install at start.

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "platform/FileDialog.h"
#include "platform/FormRegistry.h"
#include "platform/QtTranslations.h"
#include "reports/engine/ReportPreview.h"
#include "shell/FrmBackup.h"
#include "tests/common/TestSupport.h"

namespace {
// What the chooser on top shows: its title, the labels of the folder and
// of the file name, and its buttons.
QStringList textosDoSeletor(QFileDialog* d) {
  QStringList out{d->windowTitle()};
  for (const char* nome : {"lookInLabel", "fileNameLabel"}) {
    auto* l = d->findChild<QLabel*>(QString::fromLatin1(nome));
    out << (l ? l->text() : QStringLiteral("(no %1)").arg(QString::fromLatin1(nome)));
  }
  if (auto* caixa = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
    for (QAbstractButton* b : caixa->buttons()) out << b->text();
  return out;
}
}  // namespace

class TstDialogosArquivo : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // The session may speak another language: the programs do not follow it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY2(installQtTranslations(), "Qt's translations are missing (Debian package qt6-translations-l10n)");
  }
  void init() { FileDialog::setScripted(false); }
  void cleanup() {
    FileDialog::setScripted(true);
    for (QWidget* w : FormRegistry::openForms()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void choosersSpeakPortuguese_data() {
    QTest::addColumn<QString>("janela");
    QTest::addColumn<QStringList>("textos");
    // The texts of Qt's Brazilian translation (qtbase_pt_BR).
    QTest::newRow("report export") << "export"
                                   << QStringList{"Exportar", "Procurar em:", "&Nome do arquivo:", "&Salvar",
                                                  "Cancelar"};
    QTest::newRow("restore") << "restore"
                             << QStringList{"Restaurar", "Procurar em:", "&Nome do arquivo:", "&Abrir", "Cancelar"};
  }
  void choosersSpeakPortuguese() {
    QFETCH(QString, janela);
    QFETCH(QStringList, textos);
    TestProgram p;
    QVERIFY(p.runMain());
    p.openDatabase();
    QStringList vistos;
    QTimer passo;
    connect(&passo, &QTimer::timeout, this, [&] {
      auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible()) return;
      passo.stop();
      vistos = textosDoSeletor(d);
      d->reject();
    });
    passo.start(10);
    if (janela == QLatin1String("export")) {
      ReportLayout r(QStringLiteral("drpTeste"));
      r.caption = QStringLiteral("Teste");
      r.width = 7000;
      ReportPreview* v = ReportPreview::showReport(r);
      auto* exportar = v->findChild<QToolButton*>(QStringLiteral("exportPdf"));
      QVERIFY(exportar);
      QTest::mouseClick(exportar, Qt::LeftButton);
    } else {
      auto* f = qobject_cast<FrmBackup*>(FormRegistry::instance(WindowName::frmBackup));
      f->show();
      QTest::mouseClick(f->btnRestaurar, Qt::LeftButton);
    }
    QCOMPARE(vistos, textos);
  }
};

FRUMENTO_TEST_MAIN(TstDialogosArquivo)
#include "tst_dialogosarquivo.moc"
