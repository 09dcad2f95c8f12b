#pragma once

// The client's fields as both client windows show them: the register
// (frmCliente) and the registration from an order (frmCad_Cli_Ped). One
// group of controls with the same names, keys, lengths, masks and lists,
// into which a postal-code reply is written.

#include <QList>
#include <QObject>
#include <QString>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
struct CampoCep;

class CamposCliente : public QObject {
  Q_OBJECT
 public:
  // listasEditaveis: the street-type and state lists also take typed text
  // (the register); otherwise they are drop-down lists.
  CamposCliente(QWidget* janela, bool listasEditaveis);

  // The group of a window, or nullptr.
  static CamposCliente* de(QWidget* janela);

  QGroupBox* fraTelefone;
  QLabel* Label1;
  QLineEdit* mskTelefone;
  QLineEdit* txtNome;
  QLineEdit* txtRG;
  QLineEdit* mskCEP;
  QPushButton* btnCep;
  QComboBox* cboTipo;
  QLineEdit* txtLogradouro;
  QLineEdit* txtNumero;
  QLineEdit* txtComplemento;
  QLineEdit* txtBairro;
  QLineEdit* txtCidade;
  QComboBox* cboUF;
  QLineEdit* mskData_Nasc;
  QLineEdit* txtEmail;
  QPlainTextEdit* txtObservacao;
  // Labels beside the boxes, by box.
  QLabel* rotuloDe(const QWidget* caixa) const;

  // The data boxes in the order they open and close (the telephone frame
  // not included).
  QList<QWidget*> dados() const;
  // Places the labels and boxes in g from row linha on (four columns); the
  // telephone frame is left to the window. Returns the next free row.
  int dispoe(QGridLayout* g, int linha) const;

  // Empties every box; the masks show their prompt characters again.
  void limpa();
  void limpaTelefone();
  // The street-type list (favela: with the order entry's extra type) and
  // the state list, each emptied first; with text, that entry shown.
  void carregaTipo(bool favela);
  void carregaUF();
  void defineTipo(const QString& texto);
  // The configured state of new clients, SP when none is configured.
  void defineUFPadrao();
  void defineUF(const QString& texto);

  // The telephone as stored and looked up: nnnn-nnnn or nnnnn-nnnn.
  void formataTelefone();
  // The postal-code box's text as stored: as shown, prompt characters and
  // hyphen included ("_____-___" when nothing was typed).
  QString cepComoMostrado() const;
  // The eight digits of a complete code; empty otherwise.
  QString digitosCep() const;

  // Writes one element of a postal-code reply (digitos: the code asked).
  // Throws AppError when a drop-down list has no such entry.
  void aplicaCep(const CampoCep& campo, const QString& digitos);

 private:
  QWidget* m_janela;
  bool m_editaveis;
  QList<QPair<QWidget*, QLabel*>> m_rotulos;
};
