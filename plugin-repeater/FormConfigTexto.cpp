/*
 * A small fixed-size dialog for the two caller text file names of a pair. Each Pastas button opens
 * a save-file chooser for its own line, adds ".txt" when the chosen name has no suffix, and writes
 * the name at once under IniSection; Ok writes both edit fields through CallerTextFile::storeNames
 * and closes. setSettings and IniSection must be set before use, since both writes go to m_global
 * under that section.
 */
#include "plugin-repeater/FormConfigTexto.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/FileDialog.h"
#include "plugin-repeater/CallerTextFile.h"
#include "plugin-repeater/Named.h"

TFormConfigTexto::TFormConfigTexto(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormConfigTexto"));
  setWindowTitle(QStringLiteral("FormConfigTexto"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* g = new QGridLayout(this);
  // The dialog takes its layout's size and cannot be resized.
  g->setSizeConstraint(QLayout::SetFixedSize);
  Label1 = named(new QLabel(QStringLiteral("Nome do arquivo a ser gerado (para LINHA 1)")), QStringLiteral("Label1"));
  Edit1 = named(new QLineEdit, QStringLiteral("Edit1"));
  Edit1->setMinimumWidth(320);
  Button1 = named(new QPushButton(QStringLiteral("Pastas...")), QStringLiteral("Button1"));
  Label2 = named(new QLabel(QStringLiteral("Nome do arquivo a ser gerado (para LINHA 2)")), QStringLiteral("Label2"));
  Edit2 = named(new QLineEdit, QStringLiteral("Edit2"));
  Button2 = named(new QPushButton(QStringLiteral("Pastas...")), QStringLiteral("Button2"));
  Button3 = named(new QPushButton(QStringLiteral("Ok")), QStringLiteral("Button3"));
  for (QPushButton* b : {Button1, Button2, Button3}) b->setAutoDefault(false);
  g->addWidget(Label1, 0, 0, 1, 2);
  g->addWidget(Edit1, 1, 0);
  g->addWidget(Button1, 1, 1);
  g->addWidget(Label2, 2, 0, 1, 2);
  g->addWidget(Edit2, 3, 0);
  g->addWidget(Button2, 3, 1);
  g->addWidget(Button3, 4, 1);
  connect(Button1, &QPushButton::clicked, this, [this] { choose(1); });
  connect(Button2, &QPushButton::clicked, this, [this] { choose(2); });
  connect(Button3, &QPushButton::clicked, this, &TFormConfigTexto::Button3Click);
}

void TFormConfigTexto::choose(int lineInPair) {
  QLineEdit* edit = lineInPair == 1 ? Edit1 : Edit2;
  QString name = FileDialog::getSaveFileName(this, windowTitle(), edit->text(),
                                             QStringLiteral("Arquivos texto (*.txt);;Todos (*)"));
  // A cancelled chooser leaves the field and the stored name unchanged.
  if (name.isEmpty()) return;
  // "calls" becomes "calls.txt", while "calls.log" is kept as it is.
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".txt");
  edit->setText(name);
  // Stored at once: the name holds even when the dialog is closed without "Ok".
  m_global.writeString(IniSection, CallerTextFile::key(lineInPair), name);
}

void TFormConfigTexto::Button3Click() {
  CallerTextFile::storeNames(m_global, IniSection, Edit1->text(), Edit2->text());
  accept();
}
