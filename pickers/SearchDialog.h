#pragma once

#include <atomic>
#include <functional>
#include <memory>

// The base of every find dialog (frmLocalizar_...) and pick dialog
// (frmSelecionar_...). A dialog is a table:
//
//   const SearchDialog::Definition& definicao() {
//     static const SearchDialog::Definition d{ .name = "frmLocalizar_X", .pick = false, ... };
//     return d;
//   }
//   class FrmLocalizar_X : public SearchDialog {
//    public:
//     FrmLocalizar_X() : SearchDialog(definicao()) { Form_Load(); }
//   };
//
// From the table the base builds the title, the frame with the filter label
// and box (and its key filter), the list with its columns, Procurar (the
// default button: Enter chooses) and the hidden Command1 (reached by Tab;
// Esc does nothing). It lists the table on loading, narrows the list on
// every change of the filter box (bound, wildcards escaped, any letter case
// and accents), and chooses: the selected row is read again by its key and
// its columns written into the register window's controls by name (the
// register is loaded when it is not); the register keeps that same read as
// the row its save compares with. Then the dialog unloads. A choose
// with no row, or a row gone meanwhile, shows the not-found box, empties the
// filter and puts the focus there. A pick dialog's cancel (Command1 or the
// close picture) puts the register back to idle: Incluir, Editar, Deletar,
// Sair enabled, Salvar disabled, Incluir default with the focus, the listed
// controls closed; the close picture also enables Procurar.
//
// A dialog with more (several filter boxes, a category list, statistics per
// row, another target) adds its controls to frame() and overrides the hooks.

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/Localizar.h"
#include "core/Registro.h"
#include "platform/Form.h"
#include "platform/KeyFilter.h"
#include "platform/WindowNames.h"

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class ListaView;
class LinhaLista;
class Recordset;

class SearchDialog : public Form {
  Q_OBJECT
  // The window that opened the dialog (the order window sets "frmPedido");
  // empty by default and forgotten when the dialog unloads.
  Q_PROPERTY(QString Origem READ Origem WRITE setOrigem)

 public:
  // A column of the list: its header, the query column it shows, its width.
  struct Column {
    QString header = {};
    QString column = {};
    int widthTwips = 1200;
    Registro::Tipo type = Registro::Tipo::Texto;
    Qt::Alignment align = Qt::AlignLeft;
    // A column of names: it gives up room, down to its heading, so that the
    // other columns show their whole text inside the list, and takes what
    // they leave. The other columns are at least as wide as their text.
    bool stretches = false;
  };

  // A column of the chosen row written into a control of the register.
  struct Write {
    QString column = {};
    QString control = {};
    Registro::Tipo type = Registro::Tipo::Texto;
    QString ifNull = {};  // the text written for Null
  };

  struct Definition {
    QString name = {};   // "frmLocalizar_Categoria"
    bool pick = false;   // a pick dialog: its cancel puts the register back to idle
    QString title = {};  // "Localizar Categoria"
    QString titleLabel = QStringLiteral("Label7");
    QString frame = {};        // "fraUsuario"
    QString filterLabel = {};  // Label1's text, "Filtro por Categoria"
    QString filterBox = {};    // "txtCategoria"
    QString filterTip = {};
    std::optional<KeyFilter::Family> filterKeys = {};  // none: typed as it comes
    unsigned filterBackground = 0xFFFFFF;              // 0xBBGGRR
    QString list = {};                                 // "lstSelecionar_Categoria"
    QList<Column> columns = {};                        // the first one is the key
    Localizar::Consulta query = {};
    QString notFound = {};       // "Categoria não cadastrada!!!"
    QString notFoundTitle = {};  // "Categoria"
    WindowName target = {};      // the register written, frmCategoria
    QList<Write> writes = {};
    // Opened beside the other windows (from the main menu), the register
    // written comes to the front with the record.
    bool showsTarget = false;
    QStringList closeOnCancel = {};  // register controls a cancelled pick closes, in order
    QSize sizeTwips = QSize(6360, 4440);
  };

  const Definition& definition() const { return m_def; }
  QString Origem() const { return m_origem; }
  void setOrigem(const QString& origem) { m_origem = origem; }

  QLabel* lblTitulo = nullptr;
  QGroupBox* fraFiltro = nullptr;  // named after the table's frame
  QLabel* Label1 = nullptr;
  QLineEdit* txtFiltro = nullptr;  // named after the table's filter box
  ListaView* lstLista = nullptr;   // named after the table's list
  QPushButton* btnProcurar1 = nullptr;

  // The choose (Procurar, Enter).
  void btnProcurar1_Click() { escolhe(); }

 protected:
  explicit SearchDialog(const Definition& definition);

  // The frame's layout, for more filter controls.
  QHBoxLayout* frame() const { return m_frame; }
  // Loads the dialog (lists the table): the concrete dialog's constructor
  // calls it last.
  void Form_Load();
  // Lists the rows of listQuery() again; the first row becomes the selected
  // one. The list reads its rows a page at a time, as they are scrolled to.
  virtual void refill();
  // Widths of the list's columns for the rows it shows (see Column).
  void fitColumns();
  // What a list of the dialog reads with its first page, over the
  // connection given: how many digits the table's largest key has, for
  // fitColumns.
  std::function<void(const QString& conexao)> leChave() const;

  // The query for the list as the filter stands.
  virtual Localizar::Sql listQuery() const;
  // The result columns listQuery() sorts by, its key the last: the list
  // reads its pages by them.
  virtual QStringList listOrder() const;
  // A cell of a list row for a role (the display text by default).
  virtual QVariant celula(const LinhaLista& linha, int coluna, int role) const;
  // The choose, once the keys typed before it have chosen the row.
  void escolhe();
  // The choose; the default re-reads the row by key and writes it.
  virtual void CarregaRegistro();
  // Writes the chosen row into the register (loaded if it was not).
  virtual void writeRecord(QWidget* target, const Recordset& rs);
  // The cancel; byPicture: by the close picture (it also enables Procurar).
  virtual void cancel(bool byPicture);
  // A double click only selects; a dialog that chooses by it overrides.
  virtual void lst_DblClick() {}
  // The not-found box, then the filter emptied and focused.
  void naoEncontrado();

  void Command1_Click() override { cancel(false); }
  void imgClose_Click() override { cancel(true); }
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void montaTela();
  QString fonte(const char* handler) const;

  Definition m_def;
  QHBoxLayout* m_frame = nullptr;
  QString m_origem;
  // Set away from the screen's thread with a list's first page.
  std::shared_ptr<std::atomic<int>> m_digitosChave = std::make_shared<std::atomic<int>>(0);
};
