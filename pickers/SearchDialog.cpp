#include "pickers/SearchDialog.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Dados.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "ui/Controles.h"
#include "ui/ListaView.h"
#include "ui/RowReadTarget.h"
#include "ui/TrataErro.h"

namespace {
// Points: the smallest size a list is set in to show its rows whole.
constexpr double kMenorFonteLista = 7.0;
}  // namespace

SearchDialog::SearchDialog(const Definition& definition) : Form(definition.name), m_def(definition) {
  Chrome c;
  c.radius = 20;
  c.cancelButton = false;  // Esc does nothing
  setChrome(c);
  // The hidden button cancels, reached by the Tab key only.
  Command1->setEnabled(true);
  Command1->setFocusPolicy(Qt::TabFocus);
  Command1->setText(QStringLiteral("Command1"));
  setWindowTitle(m_def.title);
  montaTela();
  addRoundedFrame(fraFiltro);
}

void SearchDialog::montaTela() {
  lblTitulo = rotuloTitulo(this, m_def.title);
  lblTitulo->setObjectName(m_def.titleLabel);

  fraFiltro = new QGroupBox(this);
  fraFiltro->setObjectName(m_def.frame);
  txtFiltro = caixaTexto(fraFiltro, m_def.filterBox.toLatin1().constData());
  txtFiltro->setToolTip(m_def.filterTip);
  installFocusColours(txtFiltro, m_def.filterBackground);
  if (m_def.filterKeys) KeyFilter::install(txtFiltro, *m_def.filterKeys);
  Label1 = rotulo(fraFiltro, m_def.filterLabel, txtFiltro);
  Label1->setObjectName(QStringLiteral("Label1"));
  m_frame = new QHBoxLayout(fraFiltro);
  m_frame->addWidget(Label1);
  m_frame->addWidget(txtFiltro, 1);

  btnProcurar1 = botaoFigura(this, "btnProcurar1", QStringLiteral("&Procurar"), "edit-find");
  btnProcurar1->setToolTip(QStringLiteral("Procurar"));
  btnProcurar1->setDefault(true);

  QList<ListaSql::Coluna> colunas;
  for (const Column& c : m_def.columns) colunas.append({c.header, c.align});
  lstLista = new ListaView(colunas, this);
  lstLista->setObjectName(m_def.list);
  for (int i = 0; i < m_def.columns.size(); ++i)
    lstLista->header()->resizeSection(i, twips(m_def.columns[i].widthTwips));
  lstLista->lista()->setCell([this](const LinhaLista& l, int c, int role) { return celula(l, c, role); });
  lstLista->lista()->setErrorSource(fonte("CarregaLista"));
  lstLista->installEventFilter(this);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(14, 32, 14, 14);
  raiz->addWidget(lblTitulo);
  auto* topo = new QHBoxLayout;
  topo->addWidget(fraFiltro, 1);
  topo->addWidget(btnProcurar1, 0, Qt::AlignBottom);
  raiz->addLayout(topo);
  raiz->addWidget(lstLista, 1);

  connect(txtFiltro, &QLineEdit::textChanged, this, [this] { refill(); });
  connect(btnProcurar1, &QPushButton::clicked, this, [this] { btnProcurar1_Click(); });
  connect(lstLista, &QAbstractItemView::doubleClicked, this, [this] { lst_DblClick(); });
  // Also when a search's rows come from away from the screen.
  connect(lstLista->lista(), &ListaSql::reloaded, this, [this] {
    lstLista->setCurrentRow(0);
    fitColumns();
  });

  setTabOrder(txtFiltro, btnProcurar1);
  setTabOrder(btnProcurar1, lstLista);
  setTabOrder(lstLista, Command1);
  setFixedSize(twips(m_def.sizeTwips.width()), twips(m_def.sizeTwips.height()));
  // Placed once, in the middle of the screen; later activations leave it.
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
  txtFiltro->setFocus();
}

QString SearchDialog::fonte(const char* handler) const { return objectName() + u'.' + QString::fromLatin1(handler); }

void SearchDialog::Form_Load() {
  trapErrors(fonte("Form_Load"), [this] {
    AbreConexao();
    refill();
  });
}

Localizar::Sql SearchDialog::listQuery() const { return Localizar::filtro(m_def.query, txtFiltro->text()); }

QStringList SearchDialog::listOrder() const {
  QStringList l;
  for (const QString& c : m_def.query.ordem.split(u',', Qt::SkipEmptyParts)) l << c.trimmed();
  return l;
}

void SearchDialog::refill() {
  trapErrors(fonte("CarregaLista"), [this] {
    AbreConexao();
    lstLista->lista()->reload(
        ListaSql::Abertura([sql = listQuery(), ordem = listOrder(), chave = leChave()](const QString& conexao) {
          chave(conexao);
          return ListaSql::openByKey(sql, ordem, conexao);
        }));
  });
}

std::function<void(const QString&)> SearchDialog::leChave() const {
  if (m_def.query.tabela.isEmpty() || m_def.query.chave.isEmpty()) return [](const QString&) {};
  return [digitos = m_digitosChave,
          sql = QStringLiteral("SELECT max(%1) FROM %2").arg(m_def.query.chave, m_def.query.tabela)](
             const QString& conexao) {
    try {
      digitos->store(int(QString::number(ValorUnico(sql, {}, conexao).toLongLong()).size()));
    } catch (const AppError&) {
      // The rows shown give the width.
    }
  };
}

void SearchDialog::escolhe() {
  // Typed right after the search or a move, it waits for the rows and the
  // move, in the order typed; never the screen for the disk.
  lstLista->whenSettled(this, [this] { CarregaRegistro(); });
}

void SearchDialog::fitColumns() {
  // Sized once the window is laid out.
  if (!isVisible()) return;
  QHeaderView* h = lstLista->header();
  const int n = int(m_def.columns.size());
  // Room for the columns with the vertical scroll bar shown, whether it is
  // or not: a list that grows keeps its widths.
  const int room = lstLista->maximumViewportSize().width() - lstLista->verticalScrollBar()->sizeHint().width();
  QVector<int> width(n), least(n);
  int total = 0;
  const auto measure = [&] {
    total = 0;
    for (int i = 0; i < n; ++i) {
      least[i] = h->sectionSizeHint(i);
      width[i] = std::max(least[i], lstLista->contentWidth(i));
      total += width[i];
    }
  };
  measure();
  // The key column holds every code the table has, not only those of the
  // first page: as wide as the largest key, written in any digits.
  QVector<int> digitos(n);
  for (int i = 0; i < n; ++i)
    if (m_def.columns[i].column.compare(m_def.query.chave, Qt::CaseInsensitive) == 0 && !m_def.query.tabela.isEmpty())
      digitos[i] = m_digitosChave->load();
  const auto comChave = [&] {
    total = 0;
    for (int i = 0; i < n; ++i) {
      for (char d = '0'; d <= '9' && digitos[i] > 0; ++d)
        least[i] = std::max(least[i], lstLista->textWidth(QString(digitos[i], QChar(d)), i));
      width[i] = std::max(width[i], least[i]);
      total += width[i];
    }
  };
  comChave();
  // The system's font may be wider than the one the window was drawn for:
  // a list whose rows do not fit is set smaller, down to a size still read
  // with ease.
  for (int round = 0; round < 6 && total > room; ++round) {
    QFont f = lstLista->font();
    // Margins keep their size: a little less than in proportion.
    const double size = std::max(kMenorFonteLista, f.pointSizeF() * room / total * 0.98);
    if (size >= f.pointSizeF()) break;
    f.setPointSizeF(size);
    lstLista->setFont(f);
    measure();
    comChave();
  }
  int stretching = 0, give = 0;
  for (int i = 0; i < n; ++i)
    if (m_def.columns[i].stretches) {
      ++stretching;
      give += width[i] - least[i];
    }
  if (total > room) {
    // Names give up room, down to their heading, in proportion to what
    // they can spare.
    int left = std::min(total - room, give);
    int spare = give;
    for (int i = 0; i < n && spare > 0; ++i) {
      if (!m_def.columns[i].stretches) continue;
      const int own = width[i] - least[i];
      const int cut = int(qint64(left) * own / spare);
      width[i] -= cut;
      left -= cut;
      spare -= own;
    }
  } else {
    // What is left goes to the names, or to every column of a list without.
    int left = room - total;
    int takers = stretching > 0 ? stretching : n;
    for (int i = 0; i < n && takers > 0; ++i) {
      if (stretching > 0 && !m_def.columns[i].stretches) continue;
      const int share = left / takers--;
      width[i] += share;
      left -= share;
    }
  }
  for (int i = 0; i < n; ++i) h->resizeSection(i, width[i]);
}

void SearchDialog::showEvent(QShowEvent* e) {
  Form::showEvent(e);
  fitColumns();
}

QVariant SearchDialog::celula(const LinhaLista& linha, int coluna, int role) const {
  if (role != Qt::DisplayRole) return {};
  const Column& c = m_def.columns[coluna];
  return Registro::textoDoValor(c.type, linha.value(c.column));
}

void SearchDialog::naoEncontrado() {
  MessageBox::show(m_def.notFound, MessageBox::Information, m_def.notFoundTitle, this);
  txtFiltro->clear();
  txtFiltro->setFocus();
}

void SearchDialog::CarregaRegistro() {
  trapErrors(fonte("CarregaRegistro"), [this] {
    const int linha = lstLista->currentRow();
    if (lstLista->lista()->rowCount() == 0 || linha < 0) {
      naoEncontrado();
      return;
    }
    // Read again by its key, never by its name: names may repeat.
    const Localizar::Sql sql = Localizar::porChave(m_def.query, lstLista->text(linha, 0).toLongLong());
    AbreConexao();
    Recordset rs(sql.texto, sql.valores);
    if (rs.RecordCount() == 0) {
      naoEncontrado();
      return;
    }
    if (QWidget* registro = FormRegistry::instance(m_def.target)) {
      // The register compares its save with this same read; a write that
      // fails halfway leaves it none.
      entregaLinhaLida(registro, {});
      writeRecord(registro, rs);
      entregaLinhaLida(registro, Registro::linhaDe(rs));
      if (m_def.showsTarget && !isModal()) {
        unload();
        FormRegistry::show(registro, false);
        return;
      }
    }
    unload();
  });
}

void SearchDialog::writeRecord(QWidget* target, const Recordset& rs) {
  for (const Write& w : m_def.writes) {
    const QVariant v = rs.value(w.column);
    defineTexto(controleDe(target, w.control), v.isNull() ? w.ifNull : Registro::textoDoValor(w.type, v));
  }
}

void SearchDialog::cancel(bool byPicture) {
  unload();
  if (!m_def.pick) return;
  QWidget* registro = FormRegistry::find(m_def.target);
  if (!registro) return;
  auto botao = [registro](const char* nome) { return registro->findChild<QPushButton*>(QString::fromLatin1(nome)); };
  if (byPicture)
    if (QPushButton* b = botao("btnProcurar1")) b->setEnabled(true);
  for (const char* nome : {"btnIncluir", "btnEditar", "btnDeletar", "btnSair"})
    if (QPushButton* b = botao(nome)) b->setEnabled(true);
  if (QPushButton* b = botao("btnSalvar")) b->setEnabled(false);
  if (QPushButton* incluir = botao("btnIncluir")) {
    // The register may live in the main frame, out of reach of the dialog's
    // own default-button bookkeeping: the others are cleared here.
    for (QPushButton* b : registro->findChildren<QPushButton*>()) b->setDefault(b == incluir);
    incluir->setFocus();
  }
  for (const QString& nome : m_def.closeOnCancel)
    if (QWidget* w = controleDe(registro, nome)) w->setEnabled(false);
}

void SearchDialog::closeEvent(QCloseEvent* e) {
  Form::closeEvent(e);
  if (e->isAccepted()) FechaRecordset();
}

bool SearchDialog::eventFilter(QObject* watched, QEvent* e) {
  if (watched == lstLista && e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      escolhe();
      return true;
    }
  }
  return Form::eventFilter(watched, e);
}
