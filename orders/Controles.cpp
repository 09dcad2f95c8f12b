/*
 * Reads and writes the text of a window's controls found by object name, choosing the accessor by
 * widget kind. Any other kind falls back to its "text" property. Also builds a window's bold title
 * label and its title row.
 */
#include "orders/Controles.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "shell/TrataErro.h"

// findChild searches the whole child tree and returns the first match; a null window gives
// nullptr.
QWidget* controleDe(QWidget* janela, const QString& nome) {
  return janela ? janela->findChild<QWidget*>(nome) : nullptr;
}

QString textoDe(const QWidget* c) {
  if (!c) return {};
  if (auto* e = qobject_cast<const QLineEdit*>(c)) return e->text();
  if (auto* e = qobject_cast<const QPlainTextEdit*>(c)) return e->toPlainText();
  if (auto* e = qobject_cast<const QTextEdit*>(c)) return e->toPlainText();
  if (auto* e = qobject_cast<const QComboBox*>(c)) return e->currentText();
  if (auto* e = qobject_cast<const QLabel*>(c)) return e->text();
  // A widget without a "text" property gives an empty string.
  return c->property("text").toString();
}

void defineTexto(QWidget* c, const QString& texto) {
  if (!c) return;
  if (auto* e = qobject_cast<QLineEdit*>(c))
    e->setText(texto);
  else if (auto* e = qobject_cast<QPlainTextEdit*>(c))
    e->setPlainText(texto);
  else if (auto* e = qobject_cast<QTextEdit*>(c))
    e->setPlainText(texto);
  else if (auto* e = qobject_cast<QComboBox*>(c))
    defineTextoLista(e, texto);
  else if (auto* e = qobject_cast<QLabel*>(c))
    e->setText(texto);
  else
    c->setProperty("text", texto);
}

// Linear scan where the first case-insensitive match wins: "rua" selects an entry "RUA". With no
// match, the throw carries code 383 and the list's object name.
void defineTextoLista(QComboBox* lista, const QString& texto) {
  for (int i = 0; i < lista->count(); ++i) {
    if (lista->itemText(i).compare(texto, Qt::CaseInsensitive) == 0) {
      lista->setCurrentIndex(i);
      return;
    }
  }
  throw AppError(383, QStringLiteral("O texto \"%1\" não é uma entrada da lista %2.").arg(texto, lista->objectName()),
                 QStringLiteral("Frumento"));
}

QLabel* rotuloTitulo(QWidget* janela, const QString& texto) {
  auto* l = new QLabel(texto, janela);
  l->setObjectName(QStringLiteral("lblTitulo"));
  QFont f = l->font();
  f.setBold(true);
  // The title is bold and 4 points larger than the label's default font.
  f.setPointSize(f.pointSize() + 4);
  l->setFont(f);
  return l;
}

QHBoxLayout* linhaTitulo(QWidget* janela, const QIcon& figura, const QString& texto) {
  auto* linha = new QHBoxLayout;
  auto* icone = new QLabel(janela);
  // The picture is drawn at 22 by 22 pixels.
  icone->setPixmap(figura.pixmap(22, 22));
  linha->addWidget(icone);
  linha->addWidget(rotuloTitulo(janela, texto), 1);
  linha->addSpacing(80);  // the chrome's picture buttons
  return linha;
}
