#pragma once

#include <QList>
#include <functional>
#include <optional>

#include "core/Relatorios.h"
#include "platform/Form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ReportLayout;
class ReportPreview;

// What every report window shares: the heading, the instruction and the
// picture, the criterion options with the period boxes and their check,
// the ordering options that ask before printing, closing (which closes the
// shared connection and recordset) and handing a report to its preview.
class FrmRelatorio : public Form {
  Q_OBJECT
 public:
  FrmRelatorio(const QString& nome, const QString& titulo, const QSize& tamanho);

  QLabel* Label7 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Image1 = nullptr;

  // The windows that offer a period.
  QGroupBox* fraPeriodo = nullptr;
  QRadioButton* optTodos = nullptr;
  QRadioButton* optPeriodo = nullptr;
  QLineEdit* mskData_Inicio = nullptr;
  QLineEdit* mskData_Fim = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label2 = nullptr;

  // The ordering options, in the order they stand; the column each sorts by.
  QList<QRadioButton*> opcoesOrdem;
  QString strOrdem;

  // The period criteria, connected by criaPeriodo: "Todos" disables the
  // date boxes, "Por Período" enables them empty and focuses the first.
  virtual void optTodos_Click();
  virtual void optPeriodo_Click();

  // A date box back to its empty mask, "__/__/____".
  static void ResetaData(QLineEdit* caixa);
  // The date a box holds (dd/MM/yyyy), invalid when it holds none.
  static QDate dataDa(const QLineEdit* caixa);

 protected:
  // The period frame with "Todos", "Por Período", the two boxes and their
  // captions; the boxes start disabled.
  void criaPeriodo(const QRect& onde, bool criaTodosPrimeiro = false);
  // One ordering option: clicking it asks and prints sorted by coluna.
  QRadioButton* criaOpcaoOrdem(const char* nome, const QString& legenda, const QString& coluna, const QRect& onde);
  // "Por Período" chosen: the date boxes enabled and empty.
  void habilitaPeriodo();
  // The criterion option chosen: selected, the other criterion options cleared.
  void marcaCriterio(QRadioButton* escolhida);
  QList<QRadioButton*> criterios;

  // The check of the period boxes: empty or impossible dates, and a start
  // after the end. Each failure shows its box, focuses the box and gives
  // nothing.
  std::optional<Periodo> ConferePeriodo();

  // Clearing every ordering option (none stays selected).
  void limpaOrdem();
  // The ordering option click: select it, keep its column, ask, print.
  void opcaoOrdem_Click(QRadioButton* opcao, const QString& coluna);

  // Validates the criteria, reads the data and shows the report.
  virtual void GeraRelatorio() {}

  // Runs the report procedure with the program's error trap, under the
  // wait cursor until it ends or fimEspera is called.
  bool executa(const std::function<void()>& procedimento);
  // The ordinary cursor back, before a box that waits for the user.
  void fimEspera();
  // The report's title (today's long date), its data, then the preview;
  // the window unloads itself unless told to stay.
  ReportPreview* mostraRelatorio(ReportLayout relatorio, const TabelaRelatorio& dados, bool descarrega = true);

  void Command1_Click() override;
  void imgClose_Click() override;

  // A combo box of the window's criteria.
  QComboBox* criaLista(QWidget* pai, const char* nome, const QString& dica, const QRect& onde);
  // The frame under the heading holding one criterion list: its caption,
  // larguraRotulo wide, and the list filling the rest of the line.
  QComboBox* criaQuadroLista(QGroupBox*& quadro, const char* nomeQuadro, QLabel*& rotulo, const QString& textoRotulo,
                             int larguraRotulo, const char* nomeLista, const QString& dica);
  // Fills a criterion list with "TODOS" and then the values, the first
  // chosen. With no value it says semValores and leaves the list empty.
  void carregaLista(const char* rotina, QComboBox* lista, const std::function<QStringList()>& valores,
                    const QString& semValores);
  // The "Gerar Relatório" button beside the period frame; it runs GeraRelatorio.
  QPushButton* criaBotaoGerar();
  // The report of a list criterion and the period frame: the period
  // checked when chosen, the rows read, and either the box titled
  // tituloVazio (given whether a period was chosen) when there are none or
  // the portrait report with its period line.
  void geraComPeriodo(const std::function<TabelaRelatorio(const std::optional<Periodo>&)>& dados,
                      const std::function<QString(bool porPeriodo)>& tituloVazio, ReportLayout (*layout)());

 private:
  void fecha();
  bool m_espera = false;
};

// The title of every printed report: the date in the long format of the
// program's locale ("sábado, 12 de dezembro de 2026").
QString dataLonga(const QDate& data);
