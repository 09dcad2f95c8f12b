#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QKeyEvent;
class QMimeData;
class QIcon;
class QInputMethodEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Text of the controls of a window reached by name, whatever their kind:
// the order window is written by other windows that do not know its class.

// The control of the window with that object name, or nullptr.
QWidget* controleDe(QWidget* janela, const QString& nome);
// The text a box shows (line, text and plain-text edits, labels, lists).
QString textoDe(const QWidget* controle);
void defineTexto(QWidget* controle, const QString& texto);

// A drop-down list's text: selects the entry equal to the text without
// regard to case (accented letters included). Throws AppError when no
// entry equals it.
void defineTextoLista(QComboBox* lista, const QString& texto);

// Runs f when the box loses the focus to another control of its window
// (not when the window itself loses it, as when a box pops up).
void aoSairDoFoco(QWidget* box, std::function<void()> f);
// A push button with a theme picture and a caption.
QPushButton* botaoFigura(QWidget* parent, const char* nome, const QString& legenda, const char* icone);
// Makes the button the only default button of its window, so that Enter in
// a box presses it. Qt clears the other buttons' flag itself only in a
// dialog that is a window of its own, not in a child window of the frame.
void botaoPadrao(QPushButton* botao);
// A one-line text box with its object name.
QLineEdit* caixaTexto(QWidget* parent, const char* nome);
// A label for a box (its buddy: Alt with the underlined letter focuses it).
QLabel* rotulo(QWidget* parent, const QString& texto, QWidget* buddy);

// The box takes at most maximo characters as they are stored and printed
// (one outside the basic plane counts as one), however they arrive: typed,
// pasted, committed by an input method or written by the program. What does
// not fit is left out of the insertion.
// Control characters (a NUL or an escape pasted from elsewhere) never get
// in: they would be stored and reach the receipt printer as commands.
void limitaCaracteres(QLineEdit* box, int maximo);
// The same for an editable list's text.
void limitaCaracteres(QComboBox* box, int maximo);
// The same for a box of several lines, which keeps its line breaks and tabs;
// a line break counts as one.
void limitaCaracteres(QPlainTextEdit* box, int maximo);
// What a line edit takes when nothing else limits it.
constexpr int kMaximoCaixa = 32767;
// The text without control characters; with linhas, line breaks and tabs
// stay.
QString semControles(const QString& texto, bool linhas);
// At least wide enough to show the sample text whole in the box's font.
void larguraPara(QLineEdit* box, const QString& amostra);
// The longest values a shop meets, in letters: a client's name, street,
// complement and district, a product's name. The boxes showing them leave
// room for so many.
constexpr int kLetrasNome = 30, kLetrasLogradouro = 84, kLetrasComplemento = 43, kLetrasBairro = 36,
              kLetrasProduto = 70;
// Room for that many capitals of an ordinary text: an E is about as wide
// as a capital and its share of the blanks between words.
void larguraParaLetras(QLineEdit* box, int letras);
// The same for a list: room for so many capitals beside its arrow.
void larguraParaLetras(QComboBox* box, int letras);
// A category's name and a product's name in its register take up to so many.
constexpr int kLetrasCategoria = 50, kLetrasProdutoCadastro = 100;

// The window's title label at its top left.
QLabel* rotuloTitulo(QWidget* janela, const QString& texto);
// The top row of a dialog: its picture, the title, and room for the
// chrome's picture buttons.
QHBoxLayout* linhaTitulo(QWidget* janela, const QIcon& figura, const QString& texto);

// A box of several lines whose typed, committed and pasted letters become
// capitals and whose text never passes maximo characters, a line break
// counting as two (it is stored as CR LF) and a character outside the basic
// plane as one. Enter is left to the window's default button; with line
// breaks allowed Ctrl+Enter starts a new line, otherwise pasted line breaks
// become blanks. Control characters are dropped: the text is printed on
// the ticket.
class CaixaMaiusculas : public QPlainTextEdit {
 public:
  CaixaMaiusculas(QWidget* parent, int maximo, bool quebras);
  static int comprimento(const QString& texto);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // Pasted or committed text with the box's line breaks and no control
  // characters.
  QString chegado(QString t) const;
  // Inserting t in place of the selection keeps the text within the maximum.
  bool cabe(const QString& t) const;
  int m_maximo;
  bool m_quebras;
};
