/*
 * Helpers that build and tune controls: named line edits, buttons and labels, bold title rows, a
 * window's single default button, and minimum widths measured from sample letters. Text is read
 * and written by widget kind, and a combo box only takes one of its own entries. Character limits
 * are kept in three ways: a validator on line edits and editable lists, a correction on each
 * textChanged for plain-text boxes, and in CaixaMaiusculas a check before each key, input-method
 * commit or paste goes in. Control characters are dropped through semControles, and text that does
 * not fit is cut by tiraUltimo, which drops a surrogate pair whole.
 */
#include "ui/Controles.h"

#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTextCursor>
#include <QTextEdit>
#include <QValidator>
#include <QWidget>

#include "core/Globals.h"
#include "core/Texto.h"
#include "platform/KeyFilter.h"
#include "ui/TrataErro.h"

QWidget* controleDe(QWidget* janela, const QString& nome) {
  return janela ? janela->findChild<QWidget*>(nome) : nullptr;
}

// Casts are tried from the most specific kinds; any other widget answers through its text
// property, and null gives an empty string.
QString textoDe(const QWidget* c) {
  if (!c) return {};
  if (auto* e = qobject_cast<const QLineEdit*>(c)) return e->text();
  if (auto* e = qobject_cast<const QPlainTextEdit*>(c)) return e->toPlainText();
  if (auto* e = qobject_cast<const QTextEdit*>(c)) return e->toPlainText();
  if (auto* e = qobject_cast<const QComboBox*>(c)) return e->currentText();
  if (auto* e = qobject_cast<const QLabel*>(c)) return e->text();
  return c->property("text").toString();
}

void defineTexto(QWidget* c, const QString& texto) {
  if (!c) return;
  // A combo box always goes through defineTextoLista, editable or not, so text that is not an
  // entry throws.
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
  f.setPointSize(f.pointSize() + 4);
  l->setFont(f);
  return l;
}

QHBoxLayout* linhaTitulo(QWidget* janela, const QIcon& figura, const QString& texto) {
  auto* linha = new QHBoxLayout;
  auto* icone = new QLabel(janela);
  icone->setPixmap(figura.pixmap(22, 22));
  linha->addWidget(icone);
  linha->addWidget(rotuloTitulo(janela, texto), 1);
  linha->addSpacing(80);  // the chrome's picture buttons
  return linha;
}

namespace {

// A key's text that is one printable character (one outside the basic plane
// arrives as two UTF-16 units).
bool imprimivel(const QString& t) {
  if (t.isEmpty() || contaCaracteres(t) != 1) return false;
  return QChar::isPrint(t.toUcs4().value(0));
}

// Drops the last character, both halves of one outside the basic plane.
void tiraUltimo(QString& t) {
  // A surrogate pair is dropped whole only when both halves are in place; a lone half goes one
  // unit at a time.
  const bool par = t.size() >= 2 && t.back().isLowSurrogate() && t[t.size() - 2].isHighSurrogate();
  t.chop(par ? 2 : 1);
}

// Leaves out of the characters just inserted before pos those that pass
// the maximum.
class LimiteCaracteres : public QValidator {
 public:
  LimiteCaracteres(int maximo, QObject* parent) : QValidator(parent), m_maximo(maximo) {}
  // Always Acceptable, because the text is cut to fit right here. Example with a maximum of 5:
  // pasting XYZ between AB and CD gives ABXYZCD with pos 5; Z and then Y go from before the
  // cursor, leaving ABXCD with pos 3.
  State validate(QString& texto, int& pos) const override {
    const QString limpo = semControles(texto, false);
    if (limpo.size() != texto.size()) {
      pos = int(semControles(texto.left(pos), false).size());
      texto = limpo;
    }
    while (contaCaracteres(texto) > m_maximo && pos > 0) {
      QString antes = texto.left(pos);
      tiraUltimo(antes);
      texto = antes + texto.mid(pos);
      pos = int(antes.size());
    }
    while (contaCaracteres(texto) > m_maximo) tiraUltimo(texto);
    return Acceptable;
  }

 private:
  int m_maximo;
};

// Whenever the box's text changes, corrige gets the text before and after
// the cursor and may only leave characters out; the box then shows what it
// kept, the cursor after what was kept before it.
void corrigeAoMudar(QPlainTextEdit* box, std::function<void(QString& antes, QString& depois)> corrige) {
  QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, corrige = std::move(corrige)] {
    const QString t = box->toPlainText();
    const int pos = box->textCursor().position();
    QString antes = t.left(pos);
    QString depois = t.mid(pos);
    corrige(antes, depois);
    // Returning when nothing was dropped also ends the second textChanged that setPlainText below
    // raises.
    if (antes.size() + depois.size() == t.size()) return;
    box->setPlainText(antes + depois);
    QTextCursor c = box->textCursor();
    c.setPosition(int(antes.size()));
    box->setTextCursor(c);
  });
}

}  // namespace

QString semControles(const QString& texto, bool linhas) {
  QString t;
  t.reserve(texto.size());
  // Only the Other_Control category is dropped; with linhas, line feed and tab stay, while a
  // carriage return still goes.
  for (const QChar c : texto)
    if (c.category() != QChar::Other_Control || (linhas && (c == u'\n' || c == u'\t'))) t += c;
  return t;
}

void limitaCaracteres(QLineEdit* box, int maximo) { box->setValidator(new LimiteCaracteres(maximo, box)); }

void botaoPadrao(QPushButton* botao) {
  QWidget* janela = botao->parentWidget();
  while (janela && !janela->isWindow() && !qobject_cast<QDialog*>(janela)) janela = janela->parentWidget();
  if (janela)
    for (QPushButton* b : janela->findChildren<QPushButton*>())
      if (b != botao) b->setDefault(false);
  botao->setDefault(true);
}

void larguraPara(QLineEdit* box, const QString& amostra) {
  // As the box measures its own hint: the text, its margins, the frame.
  const QMargins m = box->textMargins();
  const int texto = box->fontMetrics().horizontalAdvance(amostra) + 1 + 2 * 2 + m.left() + m.right();
  QStyleOptionFrame opt;
  opt.initFrom(box);
  opt.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box);
  box->setMinimumWidth(
      box->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(texto, box->sizeHint().height()), box).width());
}

void larguraParaLetras(QLineEdit* box, int letras) { larguraPara(box, QString(letras, u'E')); }

void larguraParaLetras(QComboBox* box, int letras) {
  QStyleOptionComboBox opt;
  opt.initFrom(box);
  opt.editable = box->isEditable();
  const int texto = box->fontMetrics().horizontalAdvance(QString(letras, u'E')) + 1;
  box->setMinimumWidth(
      box->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(texto, box->sizeHint().height()), box).width());
}

void limitaCaracteres(QComboBox* box, int maximo) {
  if (QLineEdit* e = box->lineEdit()) limitaCaracteres(e, maximo);
}

void limitaCaracteres(QPlainTextEdit* box, int maximo) {
  corrigeAoMudar(box, [maximo](QString& antes, QString& depois) {
    antes = semControles(antes, true);
    depois = semControles(depois, true);
    // The characters just inserted stand before the cursor.
    while (contaCaracteres(antes) + contaCaracteres(depois) > maximo && !antes.isEmpty()) tiraUltimo(antes);
    while (contaCaracteres(antes) + contaCaracteres(depois) > maximo) tiraUltimo(depois);
  });
}

CaixaMaiusculas::CaixaMaiusculas(QWidget* parent, int maximo, bool quebras)
    : QPlainTextEdit(parent), m_maximo(maximo), m_quebras(quebras) {
  // Text written by the program (a stored row) is cleaned as typed text is.
  corrigeAoMudar(this, [quebras](QString& antes, QString& depois) {
    antes = semControles(antes, quebras);
    depois = semControles(depois, quebras);
  });
}

// Each '\n' is added once more on top of contaCaracteres.
int CaixaMaiusculas::comprimento(const QString& texto) { return contaCaracteres(texto) + int(texto.count(u'\n')); }

bool CaixaMaiusculas::cabe(const QString& t) const {
  QString selecionado = textCursor().selectedText();
  selecionado.replace(QChar(0x2029), u'\n');  // a line break inside a selection's text
  // The selection is replaced, so its length comes off. Example with a maximum of 10: a text of 9
  // with 2 selected plus 3 inserted gives 10, which fits.
  return comprimento(toPlainText()) - comprimento(selecionado) + comprimento(t) <= m_maximo;
}

void CaixaMaiusculas::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Plain Enter, or any Enter when breaks are off, is ignored so it reaches the window;
    // Ctrl+Enter adds a break only if it fits.
    if (!m_quebras || !(e->modifiers() & Qt::ControlModifier)) {
      e->ignore();  // the window presses its default button
      return;
    }
    if (cabe(QStringLiteral("\n"))) textCursor().insertText(QStringLiteral("\n"));
    return;
  }
  const QString t = e->text();
  if (imprimivel(t) && !KeyFilter::isCommandKey(*e)) {
    // The converted key is also kept in the global strTecla; a key that does not fit is swallowed,
    // not passed on.
    strTecla = KeyFilter::apply(KeyFilter::Family::Upper, t);
    if (cabe(strTecla)) textCursor().insertText(strTecla);
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}

QString CaixaMaiusculas::chegado(QString t) const {
  // CR LF is joined before lone CRs are replaced, so a Windows break becomes one line feed, not
  // two.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(u'\r', u'\n');
  if (!m_quebras) t.replace(u'\n', u' ');
  return semControles(t, m_quebras);
}

void CaixaMaiusculas::inputMethodEvent(QInputMethodEvent* e) {
  QString t = chegado(KeyFilter::apply(KeyFilter::Family::Upper, e->commitString()));
  while (!t.isEmpty() && !cabe(t)) tiraUltimo(t);
  // The original event passes through untouched only when key conversion, cleaning and fitting
  // left the commit string as it came; otherwise it is rebuilt.
  if (t == e->commitString()) {
    QPlainTextEdit::inputMethodEvent(e);
    return;
  }
  // The rebuilt event keeps the preedit text, the attributes and the replacement range, with the
  // shortened commit.
  QInputMethodEvent cabido(e->preeditString(), e->attributes());
  cabido.setCommitString(t, e->replacementStart(), e->replacementLength());
  QPlainTextEdit::inputMethodEvent(&cabido);
}

void CaixaMaiusculas::insertFromMimeData(const QMimeData* source) {
  // Pasted text is upper-cased with toUpper rather than through KeyFilter, then shortened from its
  // end until it fits; when nothing fits, nothing is inserted.
  QString t = chegado(source->text().toUpper());
  while (!t.isEmpty() && !cabe(t)) tiraUltimo(t);
  if (!t.isEmpty()) textCursor().insertText(t);
}

namespace {
class AoSairDoFoco : public QObject {
 public:
  AoSairDoFoco(QWidget* box, std::function<void()> f) : QObject(box), m_f(std::move(f)) {
    box->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusOut) {
      const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
      // Focus lost to window activation or to a popup does not count; the filter never consumes
      // the event.
      if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason) m_f();
    }
    return false;
  }

 private:
  std::function<void()> m_f;
};
}  // namespace

void aoSairDoFoco(QWidget* box, std::function<void()> f) { new AoSairDoFoco(box, std::move(f)); }

QPushButton* botaoFigura(QWidget* parent, const char* nome, const QString& legenda, const char* icone) {
  auto* b = new QPushButton(QIcon::fromTheme(QString::fromLatin1(icone)), legenda, parent);
  b->setObjectName(QString::fromLatin1(nome));
  b->setIconSize(QSize(24, 24));
  return b;
}

QLineEdit* caixaTexto(QWidget* parent, const char* nome) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(nome));
  return e;
}

QLabel* rotulo(QWidget* parent, const QString& texto, QWidget* buddy) {
  auto* l = new QLabel(texto, parent);
  l->setBuddy(buddy);
  return l;
}
