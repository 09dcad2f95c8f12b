/*
 * A dialog that is a view over a DestinationList: each edit or click is passed to m_list, and
 * show_ then copies the list's entries, ticks, selection, address, port, label and button states
 * back into the widgets. showEvent reloads the list and hideEvent tells it the dialog was hidden,
 * both followed by show_. m_filling marks the refill so that tick changes made by show_ are not
 * sent back to the list. openFor sets the line before the modal run, so the caption and panel show
 * that line.
 */
#include "plugin-repeater/FormAvancIP.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "platform/MessageBox.h"
#include "plugin-repeater/EditAlinh.h"
#include "plugin-repeater/Named.h"

TFormAvancIP::TFormAvancIP(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormAvancIP"));
  setWindowTitle(QStringLiteral("Listagem de IP's para envio"));
  auto* g = new QGridLayout(this);
  PanelLinha = named(new QLabel, QStringLiteral("PanelLinha"));
  PanelLinha->setFrameShape(QFrame::Panel);
  g->addWidget(PanelLinha, 0, 0, 1, 4);
  ListBox1 = named(new QListWidget, QStringLiteral("ListBox1"));
  g->addWidget(ListBox1, 1, 0, 1, 4);
  g->addWidget(new QLabel(QStringLiteral("IP:")), 2, 0);
  EditInsereIP = named(new QLineEdit, QStringLiteral("EditInsereIP"));
  // Digits and '.' only: entries made here never hold blanks or letters.
  EditInsereIP->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), EditInsereIP));
  g->addWidget(EditInsereIP, 2, 1);
  g->addWidget(new QLabel(QStringLiteral("Porta:")), 2, 2);
  EditPorta = named(new TEditAlinh, QStringLiteral("EditPorta"));
  EditPorta->setAlinhamento(TEditAlinh::taRightJustify);
  EditPorta->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditPorta));
  EditPorta->setText(QStringLiteral("0"));
  g->addWidget(EditPorta, 2, 3);
  lbExist = named(new QLabel, QStringLiteral("lbExist"));
  g->addWidget(lbExist, 3, 0, 1, 4);
  auto* buttons = new QHBoxLayout;
  auto button = [&](const QString& caption, const QString& name) {
    auto* b = named(new QPushButton(caption), name);
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  btInserir = button(QStringLiteral("Inserir"), QStringLiteral("btInserir"));
  btRemover = button(QStringLiteral("Remover"), QStringLiteral("btRemover"));
  btAplicar = button(QStringLiteral("Aplicar"), QStringLiteral("btAplicar"));
  btOk = button(QStringLiteral("Ok"), QStringLiteral("btOk"));
  btCancelar = button(QStringLiteral("Cancelar"), QStringLiteral("btCancelar"));
  btAjuda = button(QStringLiteral("Ajuda"), QStringLiteral("btAjuda"));
  g->addLayout(buttons, 4, 0, 1, 4);
  // These three start disabled until show_ takes their state from the list.
  btInserir->setEnabled(false);
  btRemover->setEnabled(false);
  btAplicar->setEnabled(false);

  // show_ rewrites the address only when it differs, so its own setText does not start this
  // handler again.
  connect(EditInsereIP, &QLineEdit::textChanged, this, [this](const QString& text) {
    m_list.addressChanged(text);
    show_();
  });
  // The port is only stored here, with no refresh.
  connect(EditPorta, &QLineEdit::textChanged, this, [this](const QString& text) { m_list.port = text; });
  connect(btInserir, &QPushButton::clicked, this, &TFormAvancIP::btInserirClick);
  connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    m_list.select(ListBox1->row(item));
    show_();
  });
  connect(ListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // Setting check states inside show_ emits itemChanged, and this flag drops those signals.
    if (m_filling) return;
    m_list.setTicked(ListBox1->row(item), item->checkState() == Qt::Checked);
    btAplicar->setEnabled(m_list.applyEnabled);
  });
  connect(btRemover, &QPushButton::clicked, this, [this] {
    m_list.btRemoverClick();
    show_();
  });
  connect(btAplicar, &QPushButton::clicked, this, [this] {
    m_list.btAplicarClick();
    show_();
  });
  // The list takes the OK first and the widgets are refreshed, then the dialog closes as accepted.
  connect(btOk, &QPushButton::clicked, this, [this] {
    m_list.btOkClick();
    show_();
    accept();
  });
  connect(btCancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(btAjuda, &QPushButton::clicked, this, [this] { emit helpRequested(QStringLiteral("Private.htm")); });
}

int TFormAvancIP::openFor(int line) {
  m_list.line = line;
  setWindowTitle(m_list.caption());
  PanelLinha->setText(m_list.panelText());
  return exec();
}

void TFormAvancIP::LoadListagenIP() {
  m_list.LoadListagenIP();
  show_();
}

void TFormAvancIP::show_() {
  m_filling = true;
  // The items are rebuilt only when the count differs; otherwise each row's text and tick are
  // updated in place by index.
  if (ListBox1->count() != m_list.entries.size()) {
    ListBox1->clear();
    for (const DestinationList::Entry& e : std::as_const(m_list.entries)) {
      auto* item = new QListWidgetItem(e.text, ListBox1);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
  }
  for (int i = 0; i < ListBox1->count(); ++i) {
    QListWidgetItem* item = ListBox1->item(i);
    item->setText(m_list.entries[i].text);
    item->setCheckState(m_list.entries[i].ticked ? Qt::Checked : Qt::Unchecked);
  }
  // The list's selected index becomes the current row.
  ListBox1->setCurrentRow(m_list.selected);
  m_filling = false;
  if (EditInsereIP->text() != m_list.address) EditInsereIP->setText(m_list.address);
  if (EditPorta->text() != m_list.port) EditPorta->setText(m_list.port);
  lbExist->setText(m_list.lbExist);
  btInserir->setEnabled(m_list.insertEnabled());
  btRemover->setEnabled(m_list.removeEnabled);
  btAplicar->setEnabled(m_list.applyEnabled);
}

void TFormAvancIP::btInserirClick() {
  // The list gets the typed address and port at the moment of insertion.
  m_list.address = EditInsereIP->text();
  m_list.port = EditPorta->text();
  if (m_list.btInserirClick() == DestinationList::InsertResult::Invalid)
    MessageBox::show(QStringLiteral("Verifique o numero do IP ou da porta !"), MessageBox::Critical,
                     QStringLiteral("Erro"), this);
  show_();
}

void TFormAvancIP::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs after the base show, so each opening reloads the list from its source.
  LoadListagenIP();
}

void TFormAvancIP::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  m_list.hidden();
  show_();
}
