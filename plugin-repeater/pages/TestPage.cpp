/*
 * Builds the tests page. The top rows hold one box per line for the manual recording's name. Below
 * them, a group has four edits pre-filled with a sample type, area code, number and line, plus a
 * Testar button. Testar joins the first three values and passes them to LineStatus::FormatBina as
 * a DTMF identification on the chosen line. showCommands copies the manual names from
 * RepeaterCommands into the two boxes.
 */
#include "plugin-repeater/pages/TestPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "plugin-repeater/LineStatus.h"
#include "plugin-repeater/Named.h"
#include "plugin-repeater/RepeaterCommands.h"
#include "plugin-repeater/pages/PairPage.h"

TestPage::TestPage(TestControls& controls, LineTestControls& line1, LineTestControls& line2, LinePair* pair)
    : PairPageOf(controls, line1, line2), m_pair(pair) {
  TestControls& c = m_c;
  setObjectName(QStringLiteral("TabSheet1"));
  auto* g = new QGridLayout(this);
  for (int n = 1; n <= 2; ++n) {
    g->addWidget(label(QStringLiteral("Nome do arquivo gravação manual Linha %1").arg(n)), n - 1, 0);
    // The suffix is n + 4, so the two boxes are named "Edit5" and "Edit6". This keeps them apart
    // from the test edits "Edit1" to "Edit4".
    m_lines[n - 1]->EditManual = named(new QLineEdit, QStringLiteral("Edit") + QString::number(n + 4));
    g->addWidget(m_lines[n - 1]->EditManual, n - 1, 1);
  }
  auto* test = new QGroupBox;
  auto* tg = new QGridLayout(test);
  tg->addWidget(
      label(QStringLiteral(
          "Teste usado apenas para verificar o funcionamento da comunicação entre o PlugIn e seu aplicativo.")),
      0, 0, 1, 4);
  tg->addWidget(
      label(QStringLiteral("Pressione em \"Testar\" e verifique se os dados foram enviados para o seu aplicativo")), 1,
      0, 1, 4);
  const QStringList captions{QStringLiteral("Tipo"), QStringLiteral("DDD"), QStringLiteral("Fone"),
                             QStringLiteral("Linha")};
  // The sample values let Testar run without any typing.
  const QStringList samples{QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("33334444"), QStringLiteral("1")};
  // These are pointers to the members, so the loop can create each edit and store it straight into
  // TestControls.
  QLineEdit** boxes[] = {&c.Edit1, &c.Edit2, &c.Edit3, &c.Edit4};
  for (int i = 0; i < 4; ++i) {
    *boxes[i] = named(new QLineEdit(samples[i]), QStringLiteral("Edit") + QString::number(i + 1));
    tg->addWidget(label(captions[i]), 2, i);
    tg->addWidget(*boxes[i], 3, i);
  }
  c.Button4 = named(new QPushButton(QStringLiteral("Testar")), QStringLiteral("Button4"));
  c.Button4->setAutoDefault(false);
  tg->addWidget(c.Button4, 4, 3);
  connect(c.Button4, &QPushButton::clicked, this, &TestPage::Button4Click);
  g->addWidget(test, 2, 0, 1, 2);
  // The empty stretching row 3 keeps the content at the top of the page.
  g->setRowStretch(3, 1);
}

void TestPage::Button4Click() {
  bool ok = false;
  int lineNumber = m_c.Edit4->text().trimmed().toInt(&ok);
  if (!ok) lineNumber = 1;
  // The three fields are joined with no separator. With the sample values this gives "1" + "11" +
  // "33334444" = "11133334444".
  LineStatus::FormatBina(m_pair, m_c.Edit1->text() + m_c.Edit2->text() + m_c.Edit3->text(), QStringLiteral("Dtmf"),
                         lineNumber);
}

void TestPage::showCommands(const RepeaterCommands& c) {
  // Both lines are refreshed on every call.
  for (int n = 0; n < 2; ++n) m_lines[n]->EditManual->setText(c.lines[n].manualName);
}
