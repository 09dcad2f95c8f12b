#pragma once

#include <QDialog>

#include "plugin-repeater/DestinationList.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TEditAlinh;

// "Listagem de IP's para envio": the destinations of one line, each ticked
// to send or not. Made once; the line-pair windows open it for a line.
class TFormAvancIP : public QDialog {
  Q_OBJECT
 public:
  explicit TFormAvancIP(QWidget* parent = nullptr);

  DestinationList& list() { return m_list; }
  // Caption, panel and line number for `line`; shown modally.
  int openFor(int line);
  void LoadListagenIP();

  QListWidget* ListBox1 = nullptr;
  QLineEdit* EditInsereIP = nullptr;
  TEditAlinh* EditPorta = nullptr;
  QLabel *lbExist = nullptr, *PanelLinha = nullptr;
  QPushButton *btInserir = nullptr, *btRemover = nullptr, *btAplicar = nullptr, *btOk = nullptr, *btCancelar = nullptr,
              *btAjuda = nullptr;

 signals:
  void helpRequested(const QString& topic);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void show_();
  void btInserirClick();

  DestinationList m_list;
  bool m_filling = false;
};
