#pragma once

// What the report window tests share: the rows of a fixture, reading what
// a report printed from its pages, closing previews, typing a period.

#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

#include "core/Dados.h"
#include "core/Money.h"
#include "platform/FormRegistry.h"
#include "platform/MessageBox.h"
#include "reports/engine/ReportPreview.h"
#include "tests/common/Linhas.h"

namespace relatorio_teste {

struct Pedido {
  int ono;
  const char* data;  // yyyy-MM-dd
  double total;
  const char* forma;
  const char* status;
  const char* entregador;  // nullptr: Null
};

inline void inserePedidos(std::initializer_list<Pedido> pedidos) {
  for (const Pedido& p : pedidos) {
    Linha l = linhaPedido(p.ono, QStringLiteral("3333-0000"));
    l.com("ped_Data", QString::fromLatin1(p.data))
        .com("ped_Total", p.total)
        .com("ped_Forma_Pagamento", QString::fromUtf8(p.forma))
        .com("ped_Status", QString::fromLatin1(p.status));
    if (p.entregador)
      l.com("ped_Entregador", QString::fromUtf8(p.entregador));
    else
      l.com("ped_Entregador", QVariant());
    l.insere();
  }
}

// Every item the report printed, page after page.
inline QList<PlacedItem> itens(const ReportPages& paginas) {
  QList<PlacedItem> r;
  for (int i = 0; i < paginas.count(); ++i) r += paginas.page(i);
  return r;
}

// The texts one element printed, in printing order.
inline QStringList textos(const ReportPages& paginas, const QString& banda, const QString& nome) {
  QStringList r;
  for (const PlacedItem& it : itens(paginas))
    if (it.kind == PlacedItem::Kind::Text && it.band == banda && it.name == nome) r << it.text;
  return r;
}

inline QString texto(const ReportPages& paginas, const QString& banda, const QString& nome) {
  const QStringList t = textos(paginas, banda, nome);
  return t.size() == 1 ? t.first() : QStringLiteral("<%1 vezes>").arg(t.size());
}

// The lines of a caption of several lines.
inline QStringList linhas(const QString& texto) {
  return texto.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
}

inline ReportPreview* previa(const QString& nome) { return ReportPreview::find(nome); }

// Closes every open preview, answering its question with Yes.
inline void fechaPrevias() {
  for (const char* nome : {"drpRel_Pedidos", "drpRel_Produtos", "drpRel_Clientes", "drpRel_Forma_Pagamento",
                           "drpRel_Entregador", "drpRel_Venda_Categoria"})
    if (ReportPreview* p = ReportPreview::find(QString::fromLatin1(nome))) {
      MessageBox::setNextAnswer(MessageBox::Yes);
      p->unload();
    }
  MessageBox::clear();
}

// The window nome, shown.
template <class T>
T* abre(WindowName nome) {
  auto* f = qobject_cast<T*>(FormRegistry::instance(nome));
  if (f) f->show();
  return f;
}

// Opens the window janela, answers Yes to its question and clicks the
// option opcao; the window then closes and leaves the preview relatorio.
// Nothing when the window stays open or no such preview opens.
inline ReportPreview* imprimePelaOpcao(WindowName janela, const QString& opcao, const QString& relatorio) {
  QPointer<Form> f = abre<Form>(janela);
  if (!f) return nullptr;
  auto* o = f->findChild<QRadioButton*>(opcao);
  if (!o) return nullptr;
  MessageBox::setNextAnswer(MessageBox::Yes);
  QTest::mouseClick(o, Qt::LeftButton);
  if (!QTest::qWaitFor([&] { return !f; }, kTestWaitMs)) return nullptr;
  return previa(relatorio);
}

inline void digita(QLineEdit* caixa, const QString& texto) {
  caixa->setFocus();
  caixa->selectAll();
  QTest::keyClick(caixa, Qt::Key_Delete);
  caixa->home(false);
  QTest::keyClicks(caixa, texto);
}

// An amount computed by the database alone, as the reports print money.
inline QString reaisSql(const QString& sql, const QVariantList& params = {}) {
  QSqlQuery q(cnBanco());
  q.prepare(sql);
  for (const QVariant& v : params) q.addBindValue(v);
  if (!q.exec() || !q.next()) return QStringLiteral("<sem valor>");
  return Money::fromDouble(q.value(0).toDouble()).formatReais();
}

inline qint64 inteiroSql(const QString& sql, const QVariantList& params = {}) {
  QSqlQuery q(cnBanco());
  q.prepare(sql);
  for (const QVariant& v : params) q.addBindValue(v);
  if (!q.exec() || !q.next()) return -1;
  return q.value(0).toLongLong();
}

}  // namespace relatorio_teste
